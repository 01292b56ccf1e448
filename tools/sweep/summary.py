"""Rates with 95% intervals and the Markdown summary of a sweep."""
import math
import random
import statistics

Z95 = 1.959964


def wilson(hits, n):
    """The 95% Wilson score interval of a rate of hits in n trials, as (low, high) in [0, 1]."""
    if n == 0:
        return (0.0, 1.0)
    p = hits / n
    centre = (p + Z95 * Z95 / (2 * n)) / (1 + Z95 * Z95 / n)
    half = Z95 * math.sqrt(p * (1 - p) / n + Z95 * Z95 / (4 * n * n)) / (1 + Z95 * Z95 / n)
    # At 0 and n hits the bound is exactly 0 or 1; rounding must not move it inside the rate.
    low = 0.0 if hits == 0 else max(0.0, centre - half)
    high = 1.0 if hits == n else min(1.0, centre + half)
    return (low, high)


def mean_interval(values):
    """The mean and the half-width of its 95% normal interval."""
    if not values:
        return (float("nan"), float("nan"))
    m = statistics.fmean(values)
    if len(values) < 2:
        return (m, float("nan"))
    return (m, Z95 * statistics.stdev(values) / math.sqrt(len(values)))


def median_interval(values, resamples=1000, seed=1):
    """The median and its 95% bootstrap percentile interval, as (median, low, high). Seeded: the
    same values give the same interval on every run."""
    if not values:
        return (float("nan"), float("nan"), float("nan"))
    rng = random.Random(seed)
    n = len(values)
    medians = sorted(statistics.median(rng.choices(values, k=n)) for _ in range(resamples))
    return (statistics.median(values), medians[int(0.025 * resamples)], medians[int(0.975 * resamples) - 1])


def kaplan_meier(times, observed):
    """The Kaplan-Meier survival curve of times at which an event was observed (True) or the
    watch ended without it (False, censored): a list of (time, share still without the event),
    starting at (0, 1) and stepping down at each observed time."""
    pairs = sorted(zip(times, observed))
    at_risk = len(pairs)
    survival = 1.0
    curve = [(0.0, 1.0)]
    i = 0
    while i < len(pairs):
        t = pairs[i][0]
        events = leaving = 0
        while i < len(pairs) and pairs[i][0] == t:
            events += pairs[i][1]
            leaving += 1
            i += 1
        if events:
            survival *= 1 - events / at_risk
            curve.append((t, survival))
        at_risk -= leaving
    return curve


def difference_interval(hits_a, n_a, hits_b, n_b):
    """The difference of two independent rates, a - b, with its 95% interval (Newcombe's hybrid
    score method, built from each rate's Wilson interval), as (difference, low, high)."""
    if n_a == 0 or n_b == 0:
        return (float("nan"), float("nan"), float("nan"))
    pa, pb = hits_a / n_a, hits_b / n_b
    la, ua = wilson(hits_a, n_a)
    lb, ub = wilson(hits_b, n_b)
    d = pa - pb
    return (d, d - math.sqrt((pa - la) ** 2 + (ub - pb) ** 2), d + math.sqrt((ua - pa) ** 2 + (pb - lb) ** 2))


def rate(hits, n):
    """"42.5% (35.9-49.4)": a rate and its 95% interval, in percent."""
    low, high = wilson(hits, n)
    share = 100 * hits / n if n else float("nan")
    return f"{share:.1f}% ({100 * low:.1f}-{100 * high:.1f})"


def _mean(values, digits=1):
    m, half = mean_interval(values)
    return f"{m:.{digits}f} ± {half:.{digits}f}"


def _won(r):
    return r["outcome"] == "win"


def _decided_by_first_eater(r):
    # Whoever ate first won: the player ate first and finished 1st on the clock, or an AI shark
    # ate the player first and the player did not.
    first = r["place"] == 1 and _won(r)
    return first if r["first_eater"] == "player" else not first


# The rates of a sweep, each as (label, which matches count, among which matches). Shared by the
# summary and the comparison with a baseline sweep.
RATES = [
    ("won: in play when the clock ran out", _won, None),
    ("1st, won", lambda r: r["place"] == 1 and _won(r), None),
    ("1st, lost", lambda r: r["place"] == 1 and not _won(r), None),
    ("top three, won", lambda r: r["place"] <= 3 and _won(r), None),
    ("top three, lost", lambda r: r["place"] <= 3 and not _won(r), None),
    ("2nd to 6th, won", lambda r: 2 <= r["place"] <= 6 and _won(r), None),
    ("2nd to 6th, lost", lambda r: 2 <= r["place"] <= 6 and not _won(r), None),
    ("7th, won", lambda r: r["place"] == 7 and _won(r), None),
    ("7th, lost", lambda r: r["place"] == 7 and not _won(r), None),
    ("lost within 10 s", lambda r: not _won(r) and r.get("loss", {}).get("t", 1e9) < 10, None),
    ("first eaten within 5 s", lambda r: r.get("first_death_t") is not None and r["first_death_t"] < 5, None),
    ("eaten at least once", lambda r: r["deaths"] > 0, None),
    ("revived", lambda r: r["revives"] > 0, None),
    ("no kills", lambda r: r["kills"] == 0, None),
    ("20 s or more without gain", lambda r: r["longest_no_gain"] >= 20, None),
    ("decided by who ate first", _decided_by_first_eater, lambda r: r["first_eater"] is not None),
]


def count_rate(records, which, among=None):
    """(hits, n) of a rate over records."""
    pool = [r for r in records if among is None or among(r)]
    return sum(1 for r in pool if which(r)), len(pool)


def best_ai(record):
    return max((a["points"] for a in record.get("ai", [])), default=0)


def _median_text(values, unit=""):
    m, low, high = median_interval(values)
    if m != m:
        return "-"
    return f"{m:.0f}{unit} ({low:.0f}-{high:.0f})" if max(abs(m), abs(high)) >= 100 else \
        f"{m:.1f}{unit} ({low:.1f}-{high:.1f})"


def km_median(curve):
    """The first time a Kaplan-Meier curve falls to one half or below, or None."""
    return next((t for t, share in curve if share <= 0.5), None)


def skill_rows(records):
    """The summary table's rows for the finished matches of one skill, as (label, text)."""
    n = len(records)
    rows = [("matches", str(n))]
    for label, which, among in RATES:
        hits, total = count_rate(records, which, among)
        rows.append((label, rate(hits, total)))
    full = [r for r in records if _won(r)]
    rows += [
        ("points, median", _median_text([r["points"] for r in records])),
        ("points, mean", _mean([r["points"] for r in records], 0)),
        ("level, median", _median_text([r["level"] for r in records])),
        ("kills, median", _median_text([r["kills"] for r in records])),
        ("best AI's points at the clock, median", _median_text([best_ai(r) for r in full])),
        ("longest time without gain, median", _median_text([r["longest_no_gain"] for r in records], " s")),
    ]
    first_death = kaplan_meier([r["first_death_t"] if r.get("first_death_t") is not None else r["end_t"]
                                for r in records], [r.get("first_death_t") is not None for r in records])
    half = km_median(first_death)
    rows.append(("first eaten at, median (Kaplan-Meier)", f"{half:.1f} s" if half is not None else "after the clock"))
    for who in ("player", "ai"):
        ate = [r for r in records if r["first_eater"] == who]
        label = "the player" if who == "player" else "an AI shark"
        rows.append((f"{label} ate the first shark", rate(len(ate), n)))
        if ate:
            first = sum(1 for r in ate if r["place"] == 1 and _won(r))
            rows.append((f"1st (won) when {label} ate first", f"{rate(first, len(ate))}, {first} of {len(ate)}"))
    kill_times = [r["first_kill_t"] for r in records if r["first_kill_t"] is not None]
    rows.append(("first shark eaten at, median", _median_text(kill_times, " s")))
    return rows


def _median(values):
    return f"{statistics.median(values):.1f}" if values else "-"


def identities(records):
    """The distinct (build, resources) hashes the records were played with, most common first."""
    counts = {}
    for r in records:
        key = (r.get("build"), r.get("resources"))
        counts[key] = counts.get(key, 0) + 1
    return sorted(counts, key=lambda k: -counts[k])


def replay_command(record, binary, flags):
    """The command that plays `record`'s match again: a seeded headless run repeats itself, in a
    fresh data folder as the sweep gave it (a stored song level would change the match)."""
    parts = [binary, "--headless", "--autoplay", "--seed", str(record["seed"]), "--bot-skill", record["skill"]]
    parts += list(flags)
    parts += ["--data-dir", '"$(mktemp -d)"', "--events", f"seed-{record['seed']}-{record['skill']}.jsonl"]
    return " ".join(parts)


def extremes(by_skill, count=3):
    """Per skill, the matches most worth a look: the earliest deaths of the player and the
    biggest wins (points over the best AI shark), at most `count` of each, as (what, record)."""
    out = {}
    for skill, records in by_skill.items():
        early = sorted((r for r in records if r.get("first_death_t") is not None),
                       key=lambda r: (r["first_death_t"], r["seed"]))[:count]
        big = sorted((r for r in records if _won(r)), key=lambda r: (-r.get("margin", 0), r["seed"]))[:count]
        out[skill] = [(f"first eaten at {r['first_death_t']:.2f} s", r) for r in early] + \
                     [(f"won with {r['points']} points, {r.get('margin', 0)} over the best AI", r) for r in big]
    return out


def markdown(records, by_skill, title, seconds, flags, plots, binary="build/sharkarena"):
    """The sweep's summary page: one column per skill (by_skill: its finished matches), then
    the plots and the commands that replay the extreme matches."""
    failed = [r for r in records if not r.get("outcome")]
    head = f"{len(records)} seeded matches"
    if seconds > 0:
        head += f" in {seconds:.1f} s ({len(records) / seconds:.1f} a second)"
    head += f", game flags `{' '.join(flags)}`." if flags else ", the packaged tuning."
    lines = [f"# {title}", "", head, "",
             "Rates in percent with their 95% intervals (Wilson); medians with their 95% bootstrap "
             "intervals; means ± the half-width of their 95% interval. A place is the player's place "
             "when play ended: won, the player was still in play when the clock ran out (1st or not); "
             "lost, an AI shark ate it without a revive, and the place is the one at that moment.", ""]
    seen = identities(records)
    if seen:
        build, resources = seen[0]
        lines += [f"Build `{build}`, resources `{resources}`."
                  + ("" if len(seen) == 1 else f" **Mixed: {len(seen)} builds or tunings played this sweep.**"), ""]
    tables = {s: dict(skill_rows(rs)) for s, rs in by_skill.items()}
    if tables:
        labels = dict.fromkeys(label for table in tables.values() for label in table)
        lines += ["| | " + " | ".join(tables) + " |", "|---|" + "---|" * len(tables)]
        lines += [f"| {label} | " + " | ".join(t.get(label, "-") for t in tables.values()) + " |"
                  for label in labels]
        lines.append("")
    if failed:
        lines.append(f"{len(failed)} match(es) did not finish, e.g. seed {failed[0]['seed']} "
                     f"({failed[0]['skill']}): {failed[0].get('error', '')}")
        lines.append("")
    worth = extremes(by_skill)
    if any(worth.values()):
        lines += ["## Matches worth a look", "",
                  "Each command plays the match again and writes its events; add `--record FILE` to keep it "
                  "as a replay to share, or to watch in a window with `--replay FILE`:", ""]
        for skill, picks in worth.items():
            for what, r in picks:
                lines.append(f"- {skill}, seed {r['seed']}, {what}:")
                lines.append(f"  `{replay_command(r, binary, flags)}`")
        lines.append("")
    for name, caption in plots:
        lines.append(f"![{caption}]({name})")
        lines.append("")
    return "\n".join(lines)
