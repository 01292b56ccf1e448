"""The sweep's figures, one panel per skill, written as PNG files."""
import matplotlib

matplotlib.use("Agg")  # files only: no display needed, none opened
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

from . import match, summary  # noqa: E402

PLACES = np.arange(1, 8)
# 95% intervals drawn light, so that wide ones over small groups do not hide the bars.
ERRORS = {"elinewidth": 0.8, "ecolor": "#555555", "alpha": 0.7}


def _panels(skills, title):
    fig, axes = plt.subplots(1, len(skills), figsize=(4.2 * len(skills) + 0.8, 3.8), sharey=True,
                             squeeze=False)
    fig.suptitle(title)
    return fig, axes[0]


def _save(fig, path):
    fig.tight_layout()
    fig.savefig(path, dpi=110)
    plt.close(fig)


def _place_shares(records):
    n = len(records)
    counts = np.array([sum(1 for r in records if r["place"] == p) for p in PLACES])
    shares = 100 * counts / max(n, 1)
    bounds = np.array([summary.wilson(c, n) for c in counts]) * 100
    return shares, np.clip(np.vstack([shares - bounds[:, 0], bounds[:, 1] - shares]), 0, None)


def places(by_skill, path):
    """Share of matches finished at each place, split into won (the clock ran out) and lost
    (eaten), with the 95% interval of each place's whole share."""
    fig, axes = _panels(list(by_skill), "Player's place when play ended")
    for ax, (skill, records) in zip(axes, by_skill.items()):
        n = max(len(records), 1)
        won = np.array([sum(1 for r in records if r["place"] == p and r["outcome"] == "win") for p in PLACES])
        lost = np.array([sum(1 for r in records if r["place"] == p and r["outcome"] != "win") for p in PLACES])
        shares, err = _place_shares(records)
        ax.bar(PLACES, 100 * won / n, color="#3b7dd8", label="won")
        ax.bar(PLACES, 100 * lost / n, bottom=100 * won / n, yerr=err, capsize=3, color="#c0392b", alpha=0.75,
               error_kw=ERRORS, label="lost")
        ax.set_title(f"{skill} ({len(records)} matches)")
        ax.set_xticks(PLACES)
        ax.set_xlabel("place")
    axes[0].set_ylabel("% of matches")
    axes[0].legend(fontsize=7, loc="upper center")
    _save(fig, path)


def points_over_time(by_skill, path):
    """The player's points over match time: median, 25-75 and 10-90 percentile bands (a match
    that ended early keeps its final points); the dashed line is the best AI's median points
    over the matches still playing at each time."""
    fig, axes = _panels(list(by_skill), "Player's points over the match")
    for ax, (skill, records) in zip(axes, by_skill.items()):
        curves = [r["points_curve"] for r in records]
        length = max(len(c) for c in curves)
        grid = np.array([c + [c[-1]] * (length - len(c)) for c in curves], dtype=float)
        t = np.arange(length) * match.CURVE_STEP
        p10, p25, p50, p75, p90 = np.percentile(grid, [10, 25, 50, 75, 90], axis=0)
        ax.fill_between(t, p10, p90, color="#3b7dd8", alpha=0.2, label="10-90%")
        ax.fill_between(t, p25, p75, color="#3b7dd8", alpha=0.35, label="25-75%")
        ax.plot(t, p50, color="#1b4f9c", label="median")
        best = []
        for k, tk in enumerate(t):
            playing = [r["best_ai_curve"][k] for r in records if r["end_t"] >= tk and k < len(r["best_ai_curve"])]
            best.append(np.median(playing) if playing else np.nan)
        ax.plot(t, best, color="#c0392b", linestyle="--", linewidth=1, label="best AI, matches still playing")
        ax.set_title(skill)
        ax.set_xlabel("match time (s)")
    axes[0].set_ylabel("points")
    axes[0].legend(loc="upper left", fontsize=7)
    _save(fig, path)


def survival(by_skill, path):
    """Kaplan-Meier curves: the share of matches in which the player has not yet been eaten, and
    the share still being played (not yet lost), over match time."""
    fig, axes = _panels(list(by_skill), "Survival over the match (Kaplan-Meier)")
    for ax, (skill, records) in zip(axes, by_skill.items()):
        first = summary.kaplan_meier(
            [r["first_death_t"] if r.get("first_death_t") is not None else r["end_t"] for r in records],
            [r.get("first_death_t") is not None for r in records])
        end = summary.kaplan_meier([r["end_t"] for r in records], [r["outcome"] != "win" for r in records])
        for curve, label, colour in ((first, "not yet eaten", "#c0392b"), (end, "still playing", "#3b7dd8")):
            ts, shares = zip(*curve)
            ax.step(list(ts) + [max(r["end_t"] for r in records)], [100 * v for v in shares] + [100 * shares[-1]],
                    where="post", color=colour, label=label)
        ax.set_title(skill)
        ax.set_xlabel("match time (s)")
        ax.set_ylim(0, 102)
    axes[0].set_ylabel("% of matches")
    axes[0].legend(loc="lower left", fontsize=7)
    _save(fig, path)


def kills(by_skill, path):
    """How many sharks the player ate in a match."""
    fig, axes = _panels(list(by_skill), "Kills per match")
    top = max((r["kills"] for records in by_skill.values() for r in records), default=0)
    edges = np.arange(0, top + 2) - 0.5
    for ax, (skill, records) in zip(axes, by_skill.items()):
        values = [r["kills"] for r in records]
        ax.hist(values, bins=edges, weights=np.full(len(values), 100 / max(len(values), 1)), color="#3b7dd8")
        ax.set_title(f"{skill}, median {np.median(values):.0f}")
        ax.set_xlabel("kills")
    axes[0].set_ylabel("% of matches")
    _save(fig, path)


def differences(rows, path, title):
    """A sweep against its baseline: one bar per (rate, skill), the difference in points of
    percent with its 95% interval. rows: (label, skill, difference, low, high) in [-1, 1]."""
    labels = list(dict.fromkeys(r[0] for r in rows))
    skills = list(dict.fromkeys(r[1] for r in rows))
    fig, ax = plt.subplots(figsize=(8, 0.45 * len(labels) * len(skills) + 1.2))
    colours = ["#2e9d5b", "#3b7dd8", "#c0392b"]
    y = 0
    ticks = []
    for label in labels:
        for i, skill in enumerate(skills):
            for lab, sk, d, low, high in rows:
                if lab == label and sk == skill:
                    ax.barh(y, 100 * d, xerr=[[100 * (d - low)], [100 * (high - d)]], color=colours[i % 3],
                            error_kw=ERRORS, label=skill if label == labels[0] else None)
            ticks.append((y, f"{label} ({skill})"))
            y -= 1
        y -= 0.5
    ax.axvline(0, color="#333333", linewidth=0.8)
    ax.set_yticks([t for t, _ in ticks])
    ax.set_yticklabels([l for _, l in ticks], fontsize=7)
    ax.set_xlabel("difference, points of percent (95% interval)")
    ax.set_title(title)
    ax.legend(fontsize=7)
    _save(fig, path)


# A group of fewer matches than this is left out of the split: its intervals would span the panel.
MIN_GROUP = 20


def place_by_first_eater(by_skill, path):
    """The place distribution split by who ate the first shark of the match (groups of at least
    MIN_GROUP matches)."""
    groups = [("player", "player ate first", "#2e9d5b"), ("ai", "an AI ate first", "#c0392b"),
              (None, "no shark eaten", "#999999")]
    fig, axes = _panels(list(by_skill), "Final place by who ate the first shark")
    width = 0.27
    for ax, (skill, records) in zip(axes, by_skill.items()):
        drawn = False
        for i, (who, label, colour) in enumerate(groups):
            part = [r for r in records if r["first_eater"] == who]
            if len(part) < MIN_GROUP:
                continue
            shares, err = _place_shares(part)
            ax.bar(PLACES + (i - 1) * width, shares, width, yerr=err, capsize=2, color=colour, error_kw=ERRORS,
                   label=f"{label} ({len(part)})")
            drawn = True
        ax.set_title(skill)
        ax.set_xticks(PLACES)
        ax.set_xlabel("place")
        if drawn:
            ax.legend(fontsize=7, loc="upper center")
        else:
            ax.text(4, 50, f"no group of {MIN_GROUP} matches", ha="center")
            ax.set_ylim(0, 100)
    axes[0].set_ylabel("% of those matches")
    _save(fig, path)


FIGURES = [
    ("places.png", places, "Places"),
    ("points_over_time.png", points_over_time, "Points over match time"),
    ("place_by_first_eater.png", place_by_first_eater, "Place by who ate first"),
    ("survival.png", survival, "Survival curves"),
    ("kills.png", kills, "Kills per match"),
]
