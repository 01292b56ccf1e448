"""Rates with 95% intervals and the Markdown summary of a sweep."""
import math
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


def rate(hits, n):
    """"42.5% (35.9-49.4)": a rate and its 95% interval, in percent."""
    low, high = wilson(hits, n)
    share = 100 * hits / n if n else float("nan")
    return f"{share:.1f}% ({100 * low:.1f}-{100 * high:.1f})"


def _mean(values, digits=1):
    m, half = mean_interval(values)
    return f"{m:.{digits}f} ± {half:.{digits}f}"


def skill_rows(records):
    """The summary table's rows for the finished matches of one skill, as (label, text)."""
    n = len(records)
    def count(pred):
        return sum(1 for r in records if pred(r))
    rows = [
        ("matches", str(n)),
        ("won (clock ran out)", rate(count(lambda r: r["outcome"] == "win"), n)),
        ("1st", rate(count(lambda r: r["place"] == 1), n)),
        ("top three", rate(count(lambda r: r["place"] <= 3), n)),
        ("2nd to 6th", rate(count(lambda r: 2 <= r["place"] <= 6), n)),
        ("7th", rate(count(lambda r: r["place"] == 7), n)),
        ("eaten at least once", rate(count(lambda r: r["deaths"] > 0), n)),
        ("revived", rate(count(lambda r: r["revives"] > 0), n)),
        ("points", _mean([r["points"] for r in records], 0)),
        ("level", _mean([r["level"] for r in records], 2)),
        ("kills", _mean([r["kills"] for r in records], 2)),
        ("best AI's points", _mean([max(r["ai_points"].values(), default=0) for r in records], 0)),
        ("20 s or more without gain", rate(count(lambda r: r["longest_no_gain"] >= 20), n)),
        ("longest time without gain, median", f"{_median([r['longest_no_gain'] for r in records])} s"),
    ]
    for who in ("player", "ai"):
        ate = [r for r in records if r["first_eater"] == who]
        label = "the player" if who == "player" else "an AI shark"
        rows.append((f"{label} ate the first shark", rate(len(ate), n)))
        if ate:
            first = sum(1 for r in ate if r["place"] == 1)
            rows.append((f"1st when {label} ate first", f"{rate(first, len(ate))}, {first} of {len(ate)}"))
    kill_times = [r["first_kill_t"] for r in records if r["first_kill_t"] is not None]
    rows.append(("first shark eaten at, median", f"{_median(kill_times)} s"))
    return rows


def _median(values):
    return f"{statistics.median(values):.1f}" if values else "-"


def replay_command(record, binary, flags):
    """The command that plays `record`'s match again: a seeded headless run repeats itself, in a
    fresh data folder as the sweep gave it (a stored song level would change the match)."""
    parts = [binary, "--headless", "--autoplay", "--seed", str(record["seed"]), "--bot-skill", record["skill"]]
    parts += list(flags)
    parts += ["--data-dir", '"$(mktemp -d)"', "--events", f"seed-{record['seed']}-{record['skill']}.jsonl"]
    return " ".join(parts)


def extremes(records, count=3):
    """Per skill, the matches worth a look: the earliest deaths of the player and the biggest
    wins (points over the best AI shark), at most `count` of each, in that order."""
    out = {}
    for skill in dict.fromkeys(r["skill"] for r in records if r.get("outcome")):
        mine = [r for r in records if r.get("outcome") and r["skill"] == skill]
        deaths = sorted((r for r in mine if r.get("first_death_t") is not None),
                        key=lambda r: (r["first_death_t"], r["seed"]))[:count]
        wins = sorted((r for r in mine if r["outcome"] == "win"), key=lambda r: (-r.get("margin", 0), r["seed"]))[:count]
        out[skill] = [("earliest death", r, f"eaten at {r['first_death_t']:.1f} s") for r in deaths] + \
                     [("biggest win", r, f"{r['points']} points, {r.get('margin', 0)} over the best AI") for r in wins]
    return out


def markdown(records, by_skill, title, seconds, flags, plots, binary="build/sharkarena"):
    """The sweep's summary page: one column per skill (by_skill: its finished matches), then
    the plots."""
    failed = [r for r in records if not r.get("outcome")]
    head = f"{len(records)} seeded matches"
    if seconds > 0:
        head += f" in {seconds:.1f} s ({len(records) / seconds:.1f} a second)"
    head += f", game flags `{' '.join(flags)}`." if flags else ", the packaged tuning."
    lines = [f"# {title}", "", head, "",
             "Rates in percent with their 95% intervals (Wilson), means ± the half-width of their 95% interval.", ""]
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
    picks = extremes(records)
    if any(picks.values()):
        lines += ["## Matches to look at", "",
                  "Each command plays the match again and writes its events; add `--record FILE` to keep it "
                  "as a replay to share, or to watch in a window with `--replay FILE`:", ""]
        for skill, rows in picks.items():
            for label, r, what in rows:
                lines.append(f"- {skill}, {label}, seed {r['seed']} ({what}):")
                lines.append(f"  `{replay_command(r, binary, flags)}`")
        lines.append("")
    for name, caption in plots:
        lines.append(f"![{caption}]({name})")
        lines.append("")
    return "\n".join(lines)
