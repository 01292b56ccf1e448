"""One seeded headless match played by the bot, and what its events file says about it.

Kept free of anything but the standard library: a Dask worker on another machine receives this
module with each task and needs only the game's binary there.
"""
import hashlib
import json
import os
import shutil
import subprocess
import tempfile

# Match seconds between two samples of the player's points curve.
CURVE_STEP = 2.0
# Lines without any of these are skipped unparsed: most of a match's lines are other kinds.
_WANTED_KINDS = ('"rank"', '"kill"', '"bus"', '"result"')


def _player_row(rows):
    # The player is slot 0; files from before slots were written know it only as the one row
    # that is not an AI.
    for row in rows:
        if row.get("slot") == 0 or ("slot" not in row and not row["ai"]):
            return row
    return None


def _place_of_player(rows):
    for place, row in enumerate(rows, start=1):
        if row is _player_row(rows):
            return place
    return None


def _sample(curve, value, t):
    """Extends a curve sampled every CURVE_STEP up to match time t with the value held so far."""
    while len(curve) * CURVE_STEP <= t:
        curve.append(value)


def summarise(lines):
    """The match record of one events file (an iterable of its lines).

    Places, points, kills and level are the result screen's; `place` is the player's place when
    play ended (the clock for a win, the last death for a loss). A lost match also keeps `loss`:
    the match time of the death that ended it and the place at that moment. Revives count the
    videos that let the player go on, deaths the times an AI shark ate the player. The first
    eater is whoever first ate a shark ("player" or "ai"), with the match time of that kill;
    `first_death_t` is when the player was first eaten. The longest time without gain is the
    longest stretch of match time, start and end included, in which the player's points did not
    rise. AI sharks are listed by slot (1 to 6, names may repeat) with their final points, and
    the best AI's points are sampled like the player's. A match that ended before its result
    screen has no outcome.
    """
    points = 0
    best_ai = 0
    gains = []  # match times at which the player's points rose
    curve = [0]
    best_ai_curve = [0]
    last_rows = []
    first_eater = None
    first_kill_t = None
    first_death_t = None
    last_death = None
    revives = deaths = 0
    result = None
    for line in lines:
        if not any(kind in line for kind in _WANTED_KINDS):
            continue
        event = json.loads(line)
        kind = event.get("kind")
        t = event["match_t"]
        if kind == "rank":
            last_rows = event["rows"]
            row = _player_row(last_rows)
            if row is not None and row["points"] > points:
                _sample(curve, points, t)
                points = row["points"]
                gains.append(t)
            top_ai = max((r["points"] for r in last_rows if r["ai"]), default=0)
            if top_ai > best_ai:
                _sample(best_ai_curve, best_ai, t)
                best_ai = top_ai
        elif kind == "kill":
            player = _player_row(last_rows)
            if "eater_slot" in event:
                player_ate = event["eater_slot"] == 0
                player_eaten = event["eaten_slot"] == 0
            else:
                name = player["name"] if player else None
                player_ate, player_eaten = event["eater"] == name, event["eaten"] == name
            if first_eater is None:
                first_eater = "player" if player_ate else "ai"
                first_kill_t = round(t, 2)
            if player_eaten:
                deaths += 1
                if first_death_t is None:
                    first_death_t = round(t, 2)
                last_death = {"t": round(t, 2), "place": _place_of_player(last_rows)}
        elif kind == "bus" and event["msg"] == "Continue":
            revives += 1
        elif kind == "result":
            result = event
            break
    if result is None:
        return {"outcome": None, "error": "the match did not reach its result screen"}
    end_t = result["match_t"]
    _sample(curve, points, end_t)
    _sample(best_ai_curve, best_ai, end_t)
    marks = [0.0] + gains + [end_t]
    record = {
        "outcome": result["outcome"],
        "place": result["place"],
        "points": result["points"],
        "kills": result["kills"],
        "level": result["level"],
        "revives": revives,
        "deaths": deaths,
        "first_eater": first_eater,
        "first_kill_t": first_kill_t,
        "first_death_t": first_death_t,
        "margin": result["points"] - max((row["points"] for row in last_rows if row["ai"]), default=0),
        "longest_no_gain": round(max(b - a for a, b in zip(marks, marks[1:])), 2),
        "end_t": round(end_t, 2),
        "ai": sorted(({"slot": r.get("slot", i), "name": r["name"], "points": r["points"]}
                      for i, r in enumerate(last_rows) if r["ai"]), key=lambda a: a["slot"]),
        "points_curve": curve,
        "best_ai_curve": best_ai_curve,
    }
    if result["outcome"] != "win":
        record["loss"] = last_death or {"t": round(end_t, 2), "place": result["place"]}
    return record


# The game's data folder, relative to the binary's folder: a build tree's, then an installed
# tree's (the game looks in the same places, after SHARKARENA_ASSETS_DIR).
_DATA_PLACES = (("share", "sharkarena"), ("..", "share", "sharkarena"))
# Pictures and window layouts do not change how a match plays: edits to them leave the hash alone.
_NOT_TUNING_DIRS = ("UI", "Atlas", "Textures")
# Nor do the labels' words: a new button's label leaves the balance page standing.
_NOT_TUNING_FILES = ("refdata/language.txt",)
_identity_cache = {}


def file_hash(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def resources_dir(binary):
    """The packaged resources folder the game at `binary` plays with, or None."""
    here = os.path.dirname(os.path.abspath(binary))
    places = [os.environ["SHARKARENA_ASSETS_DIR"]] if os.environ.get("SHARKARENA_ASSETS_DIR") else []
    places += [os.path.join(here, *parts) for parts in _DATA_PLACES]
    for place in places:
        folder = os.path.join(place, "Resources")
        if os.path.isdir(folder):
            return folder
    return None


def tuning_hash(folders):
    """A hash of every file that shapes play in the resources folders (in search order): all but
    pictures and window layouts. The same tuning gives the same hash on any machine."""
    digest = hashlib.sha256()
    for i, folder in enumerate(folders):
        digest.update(f"folder {i}\n".encode())
        for top, dirs, files in os.walk(folder):
            rel_top = os.path.relpath(top, folder)
            dirs[:] = sorted(d for d in dirs if not (rel_top == "." and d in _NOT_TUNING_DIRS))
            for name in sorted(files):
                if name.endswith(".png"):
                    continue
                rel = os.path.normpath(os.path.join(rel_top, name)).replace(os.sep, "/")
                if rel in _NOT_TUNING_FILES:
                    continue
                digest.update(f"{rel}\n{file_hash(os.path.join(top, name))}\n".encode())
    return digest.hexdigest()


def identity(binary, flags=()):
    """The build and the tuning a match plays with: the binary's hash and the resources' hash
    (the packaged folder, then any --resources folder in `flags`). Worked out once per process."""
    extra = [flags[i + 1] for i, f in enumerate(flags[:-1]) if f == "--resources"]
    extra += [f.split("=", 1)[1] for f in flags if f.startswith("--resources=")]
    key = (binary, os.path.getmtime(binary) if os.path.exists(binary) else None, tuple(extra))
    if key not in _identity_cache:
        if not os.path.exists(binary):
            _identity_cache[key] = {"build": None, "resources": None}
        else:
            packaged = resources_dir(binary)
            _identity_cache[key] = {"build": file_hash(binary)[:16],
                                    "resources": tuning_hash(([packaged] if packaged else []) + extra)[:16]}
    return dict(_identity_cache[key])


def check_worker(binary, flags=()):
    """What a worker has: its address is added by the caller. Runs on the worker itself."""
    found = {"binary": binary, "exists": os.access(binary, os.X_OK)}
    if found["exists"]:
        found.update(identity(binary, list(flags)))
    return found


def run_match(task):
    """Plays task["seed"] with the bot at task["skill"] and returns its record.

    task: binary, seed, skill and flags (more game flags). Every match gets a fresh data folder,
    so none inherits another's song progress; the folder is removed afterwards.
    """
    record = {"seed": task["seed"], "skill": task["skill"]}
    record.update(identity(task["binary"], list(task["flags"])))
    work = tempfile.mkdtemp(prefix="balance-")
    try:
        events = os.path.join(work, "events.jsonl")
        command = [task["binary"], "--headless", "--autoplay", "--seed", str(task["seed"]),
                   "--bot-skill", task["skill"], "--data-dir", os.path.join(work, "data"),
                   "--events", events] + list(task["flags"])
        try:
            run = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                 timeout=task.get("timeout", 600))
        except (OSError, subprocess.TimeoutExpired) as e:
            record.update(outcome=None, error=str(e))
            return record
        if run.returncode != 0:
            tail = run.stderr.decode(errors="replace").strip().splitlines()[-3:]
            record.update(outcome=None, error=f"exit code {run.returncode}: " + " | ".join(tail))
            return record
        with open(events, encoding="utf-8") as f:
            record.update(summarise(f))
        return record
    finally:
        shutil.rmtree(work, ignore_errors=True)


def run_batch(tasks):
    """Plays a batch of match tasks one after the other and returns their records: one unit of
    work for a cluster, so that a sweep is a few hundred submissions rather than one a match."""
    return [run_match(t) for t in tasks]
