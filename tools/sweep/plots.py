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
    """Share of matches finished at each place, with 95% intervals."""
    fig, axes = _panels(list(by_skill), "Player's final place")
    for ax, (skill, records) in zip(axes, by_skill.items()):
        shares, err = _place_shares(records)
        ax.bar(PLACES, shares, yerr=err, capsize=3, color="#3b7dd8", error_kw=ERRORS)
        ax.set_title(f"{skill} ({len(records)} matches)")
        ax.set_xticks(PLACES)
        ax.set_xlabel("place")
    axes[0].set_ylabel("% of matches")
    _save(fig, path)


def points_over_time(by_skill, path):
    """The player's points over match time: median, 25-75 and 10-90 percentile bands; a match
    that ended early keeps its final points."""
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
        best_ai = np.median([max(r["ai_points"].values(), default=0) for r in records])
        ax.axhline(best_ai, color="#c0392b", linestyle="--", linewidth=1, label="best AI at the end, median")
        ax.set_title(skill)
        ax.set_xlabel("match time (s)")
    axes[0].set_ylabel("points")
    axes[0].legend(loc="upper left", fontsize=7)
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
]
