"""One seeded headless match played by the bot, and what its events file says about it.

Kept free of anything but the standard library: a Dask worker on another machine receives this
module with each task and needs only the game's binary there.
"""
import json
import os
import shutil
import subprocess
import tempfile

# Match seconds between two samples of the player's points curve.
CURVE_STEP = 2.0
# Lines without any of these are skipped unparsed: most of a match's lines are other kinds.
_WANTED_KINDS = ('"rank"', '"kill"', '"bus"', '"result"')


def summarise(lines):
    """The match record of one events file (an iterable of its lines).

    Places, points, kills and level are the result screen's; revives count the videos that let
    the player go on, deaths the times an AI shark ate the player. The first eater is whoever
    first ate a shark ("player" or "ai"), with the match time of that kill. The longest time
    without gain is the longest stretch of match time, start and end included, in which the
    player's points did not rise. A match that ended before its result screen has no outcome.
    """
    player = None
    points = 0
    gains = []  # match times at which the player's points rose
    curve = [0]
    last_rows = []
    first_eater = None
    first_kill_t = None
    first_death_t = None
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
            for row in last_rows:
                if row["ai"]:
                    continue
                player = row["name"]
                if row["points"] > points:
                    while len(curve) * CURVE_STEP <= t:
                        curve.append(points)
                    points = row["points"]
                    gains.append(t)
        elif kind == "kill":
            if first_eater is None:
                first_eater = "ai" if event["eater"] != player else "player"
                first_kill_t = round(t, 2)
            if event["eaten"] == player:
                deaths += 1
                if first_death_t is None:
                    first_death_t = round(t, 2)
        elif kind == "bus" and event["msg"] == "Continue":
            revives += 1
        elif kind == "result":
            result = event
            break
    if result is None:
        return {"outcome": None, "error": "the match did not reach its result screen"}
    end_t = result["match_t"]
    while len(curve) * CURVE_STEP <= end_t:
        curve.append(points)
    marks = [0.0] + gains + [end_t]
    return {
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
        "ai_points": {row["name"]: row["points"] for row in last_rows if row["ai"]},
        "points_curve": curve,
    }


def run_match(task):
    """Plays task["seed"] with the bot at task["skill"] and returns its record.

    task: binary, seed, skill and flags (more game flags). Every match gets a fresh data folder,
    so none inherits another's song progress; the folder is removed afterwards.
    """
    record = {"seed": task["seed"], "skill": task["skill"]}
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
