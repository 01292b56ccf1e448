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
    # In the ranking's order, as the game writes it: most points first.
    rows = [{"name": "You", "points": you, "level": 1, "ai": False, "slot": 0},
            {"name": "Rival", "points": rival, "level": 1, "ai": True, "slot": 1}]
    return event(t, "rank", rows=sorted(rows, key=lambda r: -r["points"]))


def kill(t, eater, eaten):
    names = {0: "You", 1: "Rival", 2: "Rival"}
    return event(t, "kill", eater=names[eater], eaten=names[eaten], eater_slot=eater, eaten_slot=eaten)


class Summarise(unittest.TestCase):
    def test_a_revived_loss(self):
        lines = [
            rank(0, 0, 0),
            event(0.5, "levelup", name="You", level=2, points=0),  # not a kind the record reads
            rank(1.0, 10, 0),
            kill(2.5, 0, 1),
            rank(2.5, 110, 0),
            rank(3.0, 110, 40),  # a rival's gain is not the player's
            kill(30.0, 1, 0),
            event(30.0, "bus", msg="Lose"),
            event(30.0, "bus", msg="Continue"),
            rank(31.0, 120, 400),
            kill(40.0, 1, 0),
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
        self.assertEqual(r["ai"], [{"slot": 1, "name": "Rival", "points": 400}])
        self.assertEqual(r["first_death_t"], 30.0)
        # A loss keeps the moment of the death that ended it and the place then, apart.
        self.assertEqual(r["loss"], {"t": 40.0, "place": 2})
        self.assertEqual(r["best_ai_curve"][:3], [0, 0, 40])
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

    def test_sharks_of_the_same_name_are_told_apart_by_slot(self):
        # Two rivals called "Rival": by name one would hide the other, and a kill between the
        # player and one of them would read as a tie.
        rows = [{"name": "Rival", "points": 300, "level": 2, "ai": True, "slot": 2},
                {"name": "You", "points": 200, "level": 2, "ai": False, "slot": 0},
                {"name": "Rival", "points": 100, "level": 1, "ai": True, "slot": 1}]
        lines = [event(0, "rank", rows=rows), kill(3.0, 2, 0),
                 event(3.0, "result", outcome="lose", place=2, points=200, kills=0, level=2)]
        r = match.summarise(lines)
        self.assertEqual([(a["slot"], a["points"]) for a in r["ai"]], [(1, 100), (2, 300)])
        self.assertEqual((r["first_eater"], r["deaths"]), ("ai", 1))
        self.assertEqual(r["loss"], {"t": 3.0, "place": 2})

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
        by_skill = {}
        for r in records:
            if r.get("outcome"):
                by_skill.setdefault(r["skill"], []).append(r)
        picks = summary.extremes(by_skill, count=2)
        kinds = {"first eaten": "earliest death", "won with": "biggest win"}
        def kind(what):
            return next(v for k, v in kinds.items() if what.startswith(k))
        self.assertEqual([(kind(what), r["seed"]) for what, r in picks["expert"]],
                         [("earliest death", 4), ("earliest death", 2), ("biggest win", 3), ("biggest win", 1)])
        self.assertEqual([(kind(what), r["seed"]) for what, r in picks["novice"]], [("earliest death", 5)])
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

    def test_kaplan_meier_counts_censored_matches_as_at_risk_until_they_end(self):
        # Deaths at 1 and 3; two matches without a death end at 2 and 5 (censored).
        curve = summary.kaplan_meier([1, 2, 3, 5], [True, False, True, False])
        self.assertEqual(curve, [(0.0, 1.0), (1, 0.75), (3, 0.375)])
        self.assertEqual(summary.km_median(curve), 3)
        self.assertEqual(summary.kaplan_meier([4, 4], [False, False]), [(0.0, 1.0)])

    def test_median_intervals_hold_the_median_and_repeat(self):
        values = list(range(101))
        m, low, high = summary.median_interval(values)
        self.assertEqual(m, 50)
        self.assertLess(low, 50)
        self.assertGreater(high, 50)
        self.assertEqual(summary.median_interval(values), (m, low, high))
        self.assertEqual(summary.median_interval([7, 7, 7]), (7, 7, 7))

    def test_difference_of_two_rates(self):
        # Newcombe's worked example: 56 of 70 against 48 of 80, 0.2 (0.0524 to 0.3339).
        d, low, high = summary.difference_interval(56, 70, 48, 80)
        self.assertAlmostEqual(d, 0.2, places=4)
        self.assertAlmostEqual(low, 0.0524, places=3)
        self.assertAlmostEqual(high, 0.3339, places=3)
        d, low, high = summary.difference_interval(10, 50, 10, 50)
        self.assertEqual(d, 0)
        self.assertLess(low, 0)
        self.assertGreater(high, 0)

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
                self.assertEqual([a["slot"] for a in r["ai"]], [1, 2, 3, 4, 5, 6])
                self.assertRegex(r["build"], "^[0-9a-f]{16}$")
                self.assertRegex(r["resources"], "^[0-9a-f]{16}$")
            with open(os.path.join(local_dir, "summary.md"), encoding="utf-8") as f:
                text = f.read()
            self.assertIn("| | casual | expert |", text)
            self.assertIn("game flags `--duration 12`", text)
            self.assertIn(f"Build `{local[0]['build']}`, resources `{local[0]['resources']}`.", text)
            self.assertIn("## Matches worth a look", text)
            self.assertIn(f"--headless --autoplay --seed", text)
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
            for name in ("places.png", "points_over_time.png", "place_by_first_eater.png", "survival.png", "kills.png"):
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

            # Against itself every difference is 0; against other seeds it refuses.
            again = os.path.join(tmp, "again")
            run = balance("-n", "3", "--skills", "casual,expert", "--jobs", "3", "--out", again, "--duration", "12",
                          "--baseline", local_dir)
            self.assertEqual(run.returncode, 0, run.stderr)
            with open(os.path.join(again, "summary.md"), encoding="utf-8") as f:
                text = f.read()
            self.assertIn("## Against the baseline", text)
            self.assertIn("| won: in play when the clock ran out | +0.0 (", text)
            self.assertTrue(os.path.exists(os.path.join(again, "differences.png")))
            run = balance("-n", "4", "--skills", "casual,expert", "--out", os.path.join(tmp, "other"), "--baseline",
                          local_dir)
            self.assertEqual(run.returncode, 2)
            self.assertIn("played other matches", run.stderr)
            self.assertFalse(os.path.exists(os.path.join(tmp, "other", "matches.jsonl")), "nothing was played")

    def test_a_cluster_worker_with_another_binary_is_refused_before_any_match(self):
        import distributed

        with tempfile.TemporaryDirectory() as tmp:
            good, bad = os.path.join(tmp, "good"), os.path.join(tmp, "bad")
            os.makedirs(good)
            os.makedirs(bad)
            os.symlink(BINARY, os.path.join(good, "game"))
            with open(os.path.join(bad, "game"), "w") as f:
                f.write("#!/bin/sh\nexit 0\n")
            os.chmod(os.path.join(bad, "game"), 0o755)
            # The same relative path names a different binary in each worker's folder, as a stale
            # copy at the same path would on another machine.
            with distributed.LocalCluster(n_workers=0, processes=False, protocol="tcp://", host="127.0.0.1",
                                          dashboard_address=None) as cluster:
                workers = [subprocess.Popen([sys.executable, "-m", "distributed.cli.dask_worker",
                                             cluster.scheduler_address, "--nthreads", "1", "--no-nanny",
                                             "--no-dashboard"], cwd=cwd, stdout=subprocess.DEVNULL,
                                            stderr=subprocess.DEVNULL) for cwd in (good, bad)]
                try:
                    with distributed.Client(cluster.scheduler_address) as client:
                        client.wait_for_workers(2, timeout=60)
                    run = subprocess.run([sys.executable, os.path.join(TOOLS, "balance"), "--binary", "game", "-n", "5",
                                          "--out", os.path.join(tmp, "out"), "--scheduler", cluster.scheduler_address],
                                         cwd=good, capture_output=True, text=True, timeout=120)
                finally:
                    for w in workers:
                        w.terminate()
                        w.wait(timeout=30)
            self.assertEqual(run.returncode, 3, run.stderr)
            self.assertIn("plays another build", run.stderr)
            self.assertIn("no match was played", run.stderr)
            self.assertFalse(os.path.exists(os.path.join(tmp, "out", "matches.jsonl")))

    def test_a_failed_match_fails_the_sweep_with_a_count(self):
        with tempfile.TemporaryDirectory() as tmp:
            run = balance("-n", "2", "--out", tmp, "--duration", "0.5")  # a value the game refuses
            self.assertEqual(run.returncode, 1, run.stderr)
            self.assertIn("2 of 2 matches failed", run.stderr)

    def test_flags_the_tool_sets_itself_are_refused(self):
        for flags in (["--seed", "4"], ["--events=x.jsonl"], ["--bot-skill", "novice"]):
            run = balance("-n", "1", "--out", "unused", *flags)
            self.assertEqual(run.returncode, 2, flags)
            self.assertIn("set by tools/balance", run.stderr)
        run = balance("-n", "1", "--out", "unused", "--skills", "pro")
        self.assertEqual(run.returncode, 2)
        self.assertIn("unknown skill pro", run.stderr)


class Docs(unittest.TestCase):
    def test_the_balance_page_comes_from_the_packaged_tuning(self):
        # The figures are not compared: they move with every change to the game. The tuning's hash
        # tells whether the page was made from what is packaged now.
        page = os.path.join(TOOLS, "..", "docs", "balance.md")
        with open(page, encoding="utf-8") as f:
            text = f.read()
        import re

        found = re.search(r"resources `([0-9a-f]{16})`", text)
        self.assertIsNotNone(found, "docs/balance.md names the resources it was made from")
        packaged = match.resources_dir(BINARY)
        self.assertIsNotNone(packaged)
        self.assertEqual(found.group(1), match.tuning_hash([packaged])[:16],
                         "docs/balance.md comes from another tuning: run tools/balance-docs")


if __name__ == "__main__":
    BINARY = sys.argv.pop(1)
    unittest.main()
