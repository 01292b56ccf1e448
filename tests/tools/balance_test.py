"""tools/balance: the match records it reads from events files, its intervals, and short sweeps
on a local process pool and on a Dask cluster on loopback.

Run by CTest with the game's binary as the argument."""
import json
import os
import struct
import subprocess
import sys
import tempfile
import unittest

TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools")
sys.path.insert(0, TOOLS)

from sweep import match, summary  # noqa: E402

BINARY = None


def event(frame_t, kind, **fields):
    return json.dumps({"frame": 0, "t": 0, "match_t": frame_t, "kind": kind, **fields})


def rank(t, you, rival):
    return event(t, "rank", rows=[{"name": "You", "points": you, "level": 1, "ai": False},
                                  {"name": "Rival", "points": rival, "level": 1, "ai": True}])


class Summarise(unittest.TestCase):
    def test_a_revived_loss(self):
        lines = [
            rank(0, 0, 0),
            event(0.5, "levelup", name="You", level=2, points=0),  # not a kind the record reads
            rank(1.0, 10, 0),
            event(2.5, "kill", eater="You", eaten="Rival"),
            rank(2.5, 110, 0),
            rank(3.0, 110, 40),  # a rival's gain is not the player's
            event(30.0, "kill", eater="Rival", eaten="You"),
            event(30.0, "bus", msg="Lose"),
            event(30.0, "bus", msg="Continue"),
            rank(31.0, 120, 400),
            event(40.0, "kill", eater="Rival", eaten="You"),
            event(40.0, "result", outcome="lose", place=2, points=120, kills=1, level=2),
            event(40.0, "bus", msg="Init"),  # after the result: the next match's
        ]
        r = match.summarise(lines)
        self.assertEqual((r["outcome"], r["place"], r["points"], r["kills"]), ("lose", 2, 120, 1))
        self.assertEqual((r["revives"], r["deaths"]), (1, 2))
        self.assertEqual((r["first_eater"], r["first_kill_t"]), ("player", 2.5))
        self.assertEqual(r["first_death_t"], 30.0)
        self.assertEqual(r["margin"], 120 - 400)
        self.assertEqual(r["longest_no_gain"], 28.5)  # from 2.5 to 31, no gain
        self.assertEqual(r["ai_points"], {"Rival": 400})
        # Every 2 s from 0 to 40: the points held at each mark.
        self.assertEqual(len(r["points_curve"]), 21)
        self.assertEqual(r["points_curve"][:3], [0, 10, 110])
        self.assertEqual(r["points_curve"][15], 110)  # 30 s
        self.assertEqual(r["points_curve"][16], 120)  # 32 s

    def test_the_end_of_the_match_counts_as_a_stretch_without_gain(self):
        lines = [rank(0, 0, 0), rank(5.0, 10, 0),
                 event(60.0, "result", outcome="win", place=1, points=10, kills=0, level=1)]
        r = match.summarise(lines)
        self.assertEqual(r["longest_no_gain"], 55.0)
        self.assertIsNone(r["first_eater"])
        self.assertIsNone(r["first_kill_t"])

    def test_a_match_without_result_has_no_outcome(self):
        r = match.summarise([rank(0, 0, 0), rank(1.0, 10, 0)])
        self.assertIsNone(r["outcome"])
        self.assertIn("result", r["error"])


class Intervals(unittest.TestCase):
    def test_the_extremes_are_the_earliest_deaths_and_the_biggest_wins_per_skill(self):
        def rec(seed, skill, outcome, death, margin):
            return {"seed": seed, "skill": skill, "outcome": outcome, "first_death_t": death, "margin": margin,
                    "points": 1000 + margin}
        records = [rec(1, "expert", "win", None, 300), rec(2, "expert", "lose", 4.0, -50),
                   rec(3, "expert", "win", 50.0, 900), rec(4, "expert", "win", 2.5, 10),
                   rec(5, "novice", "lose", 1.0, -900), {"seed": 6, "skill": "novice", "outcome": None}]
        picks = summary.extremes(records, count=2)
        self.assertEqual([(label, r["seed"]) for label, r, _ in picks["expert"]],
                         [("earliest death", 4), ("earliest death", 2), ("biggest win", 3), ("biggest win", 1)])
        self.assertEqual([(label, r["seed"]) for label, r, _ in picks["novice"]], [("earliest death", 5)])
        command = summary.replay_command(records[2], "build/sharkarena", ["--duration", "30"])
        self.assertEqual(command, 'build/sharkarena --headless --autoplay --seed 3 --bot-skill expert --duration 30 '
                                  '--data-dir "$(mktemp -d)" --events seed-3-expert.jsonl')

    def test_wilson_bounds(self):
        # (hits, n, low, high) to three places
        for hits, n, low, high in [(0, 10, 0.0, 0.278), (10, 10, 0.722, 1.0), (50, 100, 0.404, 0.596),
                                   (425, 1000, 0.395, 0.456), (0, 0, 0.0, 1.0)]:
            lo, hi = summary.wilson(hits, n)
            self.assertAlmostEqual(lo, low, places=3, msg=(hits, n))
            self.assertAlmostEqual(hi, high, places=3, msg=(hits, n))
            self.assertLessEqual(lo, hits / n if n else 0)
            self.assertGreaterEqual(hi, hits / n if n else 1)
        # At the ends a rate is its own bound, exactly: plots draw the gap as an error bar.
        for n in range(1, 200):
            self.assertEqual(summary.wilson(n, n)[1], 1.0)
            self.assertEqual(summary.wilson(0, n)[0], 0.0)

    def test_a_mean_of_one_value_has_no_interval(self):
        m, half = summary.mean_interval([3.0])
        self.assertEqual(m, 3.0)
        self.assertNotEqual(half, half)  # nan
        m, half = summary.mean_interval([1.0, 3.0])  # standard deviation sqrt(2), over sqrt(2)
        self.assertEqual(m, 2.0)
        self.assertAlmostEqual(half, 1.959964, places=5)


def balance(*args):
    return subprocess.run([sys.executable, os.path.join(TOOLS, "balance"), "--binary", BINARY, *args],
                          capture_output=True, text=True, timeout=120)


def records(folder):
    with open(os.path.join(folder, "matches.jsonl"), encoding="utf-8") as f:
        return [json.loads(line) for line in f]


class Sweep(unittest.TestCase):
    def test_local_and_dask_sweeps_play_the_same_matches_and_write_the_report(self):
        import distributed

        with tempfile.TemporaryDirectory() as tmp:
            local_dir = os.path.join(tmp, "local")
            run = balance("-n", "3", "--skills", "casual,expert", "--jobs", "3", "--out", local_dir,
                          "--duration", "12")
            self.assertEqual(run.returncode, 0, run.stderr)
            local = records(local_dir)
            self.assertEqual([(r["skill"], r["seed"]) for r in local],
                             [("casual", 1), ("casual", 2), ("casual", 3), ("expert", 1), ("expert", 2),
                              ("expert", 3)])
            for r in local:
                self.assertIn(r["outcome"], ("win", "lose"), r)
                self.assertTrue(1 <= r["place"] <= 7)
                self.assertLess(r["end_t"], 12.1, "--duration reaches the game")
                self.assertEqual(len(r["ai_points"]), 6)
            with open(os.path.join(local_dir, "summary.md"), encoding="utf-8") as f:
                text = f.read()
            self.assertIn("| | casual | expert |", text)
            self.assertIn("game flags `--duration 12`", text)
            # The first command the summary gives plays its match again: the same result.
            command = next(line.strip().strip("`") for line in text.splitlines() if line.startswith("  `"))
            seed, skill = int(command.split("--seed ")[1].split()[0]), command.split("--bot-skill ")[1].split()[0]
            again = subprocess.run(command, shell=True, cwd=tmp, capture_output=True, timeout=120)
            self.assertEqual(again.returncode, 0, again.stderr)
            with open(os.path.join(tmp, f"seed-{seed}-{skill}.jsonl"), encoding="utf-8") as f:
                replayed = match.summarise(f)
            original = next(r for r in local if r["seed"] == seed and r["skill"] == skill)
            for key in ("outcome", "place", "points", "first_death_t", "margin", "points_curve"):
                self.assertEqual(replayed[key], original[key], key)
            for name in ("places.png", "points_over_time.png", "place_by_first_eater.png"):
                self.assertIn(f"]({name})", text)
                with open(os.path.join(local_dir, name), "rb") as f:
                    head = f.read(24)
                self.assertEqual(head[:8], b"\x89PNG\r\n\x1a\n", name)
                width = struct.unpack(">I", head[16:20])[0]
                self.assertGreater(width, 800, name)  # two panels

            with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=False, protocol="tcp://",
                                          host="127.0.0.1", dashboard_address=None) as cluster:
                dask_dir = os.path.join(tmp, "dask")
                run = balance("-n", "3", "--skills", "casual,expert", "--out", dask_dir, "--duration", "12",
                              "--scheduler", cluster.scheduler_address)
                self.assertEqual(run.returncode, 0, run.stderr)
            self.assertEqual(records(dask_dir), local)

    def test_flags_the_tool_sets_itself_are_refused(self):
        for flags in (["--seed", "4"], ["--events=x.jsonl"], ["--bot-skill", "novice"]):
            run = balance("-n", "1", "--out", "unused", *flags)
            self.assertEqual(run.returncode, 2, flags)
            self.assertIn("set by tools/balance", run.stderr)
        run = balance("-n", "1", "--out", "unused", "--skills", "pro")
        self.assertEqual(run.returncode, 2)
        self.assertIn("unknown skill pro", run.stderr)


if __name__ == "__main__":
    BINARY = sys.argv.pop(1)
    unittest.main()
