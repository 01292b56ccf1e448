"""The installed game and its Debian package: `cmake --install` into a temporary prefix, the tree
moved to a folder with a space in its name, a headless bot match played from there; the desktop
entry and the AppStream file through their validators; the .deb built by CPack, listed, its
control fields read, and checked by lintian where it is installed.

Run by CTest: install_test.py BUILD_DIR SOURCE_DIR [unittest arguments, e.g. InstalledTree]."""
import gzip
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

BUILD = SOURCE = None
APP_ID = "org.sharkarena.SharkArena"
SONGS = [song + part + ".mp3" for song in ("Reef", "Abyss", "Tide") for part in ("1", "2", "3", "4", "")]


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, **kwargs)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", path + " is not a PNG"
    return struct.unpack(">II", head[16:24])


def play_match(binary, work, env=None, extra=()):
    """A seeded headless bot match with its own data folder, started from `work`."""
    events = os.path.join(work, "events.jsonl")
    result = run([binary, "--headless", "--autoplay", "--seed", "3", "--data-dir", os.path.join(work, "data"),
                  "--events", events, *extra], cwd=work, env=env, timeout=120)
    lines = []
    if os.path.exists(events):
        with open(events) as f:
            lines = [json.loads(line) for line in f]
    return result, lines


class InstalledTree(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="sharkarena-install-")
        first = os.path.join(cls.tmp, "first")
        result = run(["cmake", "--install", BUILD, "--prefix", first])
        if result.returncode != 0:
            raise AssertionError("cmake --install failed:\n" + result.stdout + result.stderr)
        # The song addresses are file:// ones: a space in the tree's path must survive them.
        cls.prefix = os.path.join(cls.tmp, "moved tree")
        os.rename(first, cls.prefix)
        cls.binary = os.path.join(cls.prefix, "bin", "sharkarena")
        cls.share = os.path.join(cls.prefix, "share")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def work_folder(self):
        return tempfile.mkdtemp(dir=self.tmp)

    def test_the_layout_a_desktop_expects(self):
        expected = ["bin/sharkarena", "share/applications/%s.desktop" % APP_ID,
                    "share/metainfo/%s.metainfo.xml" % APP_ID,
                    "share/icons/hicolor/scalable/apps/%s.svg" % APP_ID,
                    "share/sharkarena/Resources/Scenes", "share/sharkarena/StreamingAssets",
                    "share/doc/sharkarena/copyright", "share/doc/sharkarena/changelog.gz",
                    "share/man/man6/sharkarena.6.gz"]
        expected += ["share/sharkarena/songs/" + song for song in SONGS + ["click.mp3"]]
        missing = [p for p in expected if not os.path.exists(os.path.join(self.prefix, p))]
        self.assertEqual(missing, [])
        self.assertTrue(os.access(self.binary, os.X_OK))
        for size in (48, 128, 256):
            icon = os.path.join(self.share, "icons/hicolor/%dx%d/apps/%s.png" % (size, size, APP_ID))
            self.assertEqual(png_size(icon), (size, size), icon)
        with open(os.path.join(self.share, "icons/hicolor/scalable/apps/%s.svg" % APP_ID)) as f:
            self.assertIn("<svg", f.read())
        # The manual page carries the installed binary's own usage text.
        usage = run([self.binary, "--help"]).stdout.splitlines()[0]
        with gzip.open(os.path.join(self.share, "man/man6/sharkarena.6.gz"), "rt") as f:
            self.assertIn(usage.replace("-", "\\-"), f.read())

    def test_the_moved_tree_plays_a_match_from_another_folder(self):
        work = self.work_folder()
        result, events = play_match(self.binary, work)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertRegex(result.stdout, r"Match 1: \w+, place \d of 7")
        downloads = [e for e in events if e["kind"] == "download"]
        self.assertTrue(downloads, "no song was fetched")
        self.assertEqual([e for e in downloads if e["outcome"] != "ok"], [])
        for e in downloads:
            self.assertIn("moved%20tree/share/sharkarena/songs/", e["address"])
        self.assertEqual(len([e for e in events if e["kind"] == "result"]), 1)

    def test_nothing_installed_names_the_build_machines_paths(self):
        needles = {os.path.realpath(SOURCE).encode(), os.path.realpath(BUILD).encode()}
        found = []
        for folder, _, files in os.walk(self.prefix):
            for name in files:
                path = os.path.join(folder, name)
                with open(path, "rb") as f:
                    data = f.read()
                found += ["%s names %s" % (os.path.relpath(path, self.prefix), n.decode()) for n in needles if n in data]
        self.assertEqual(found, [])

    def test_the_environment_overrides_and_a_failure_names_the_folders_tried(self):
        # The executable alone, away from its files.
        lonely = os.path.join(self.work_folder(), "bin")
        os.makedirs(lonely)
        binary = shutil.copy(self.binary, lonely)
        env = dict(os.environ)
        env.pop("SHARKARENA_ASSETS_DIR", None)
        result, _ = play_match(binary, self.work_folder(), env=env, extra=["--frames", "10"])
        self.assertEqual(result.returncode, 1)
        parent = os.path.dirname(lonely)
        self.assertIn(os.path.join(parent, "share", "sharkarena") + " (missing)", result.stderr)
        self.assertIn(os.path.join(lonely, "share", "sharkarena") + " (missing)", result.stderr)
        self.assertIn("SHARKARENA_ASSETS_DIR", result.stderr)

        env["SHARKARENA_ASSETS_DIR"] = os.path.join(self.share, "sharkarena")
        result, events = play_match(binary, self.work_folder(), env=env)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(len([e for e in events if e["kind"] == "result"]), 1)

    def test_the_validators_pass(self):
        checks = [("desktop-file-validate", "share/applications/%s.desktop" % APP_ID),
                  ("appstreamcli", "share/metainfo/%s.metainfo.xml" % APP_ID)]
        for tool, path in checks:
            with self.subTest(tool=tool):
                if not shutil.which(tool):
                    self.skipTest(tool + " is not installed (scripts/setup installs it)")
                command = [tool, os.path.join(self.prefix, path)]
                if tool == "appstreamcli":
                    command[1:1] = ["validate", "--no-net", "--explain"]
                result = run(command)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                self.assertNotRegex(result.stdout + result.stderr, r"(?m)^\s*[EW]:|error|warning")


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not shutil.which("dpkg-deb") or not shutil.which("dpkg-shlibdeps"):
            raise unittest.SkipTest("dpkg-dev is not installed (scripts/setup installs it)")
        cls.tmp = tempfile.mkdtemp(prefix="sharkarena-deb-")
        result = run(["cpack", "-G", "DEB", "-B", cls.tmp, "--config", os.path.join(BUILD, "CPackConfig.cmake")])
        if result.returncode != 0:
            raise AssertionError("cpack failed:\n" + result.stdout + result.stderr)
        debs = [name for name in os.listdir(cls.tmp) if name.endswith(".deb")]
        if len(debs) != 1:
            raise AssertionError("cpack made %r" % debs)
        cls.deb = os.path.join(cls.tmp, debs[0])

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def field(self, name):
        return run(["dpkg-deb", "-f", self.deb, name]).stdout.strip()

    def test_its_contents(self):
        listing = run(["dpkg-deb", "-c", self.deb]).stdout
        paths = {line.split()[-1] for line in listing.splitlines()}
        for path in ["./usr/bin/sharkarena", "./usr/share/sharkarena/songs/Reef1.mp3",
                     "./usr/share/sharkarena/Resources/Scenes/Main.json",
                     "./usr/share/applications/%s.desktop" % APP_ID,
                     "./usr/share/icons/hicolor/256x256/apps/%s.png" % APP_ID,
                     "./usr/share/metainfo/%s.metainfo.xml" % APP_ID,
                     "./usr/share/doc/sharkarena/copyright"]:
            self.assertIn(path, paths)
        self.assertFalse([p for p in paths if "/tests/" in p or "bench" in p or p.endswith(".a")])

    def test_its_control_fields(self):
        self.assertEqual(self.field("Package"), "sharkarena")
        self.assertRegex(self.field("Version"), r"^\d+\.\d+\.\d+$")
        self.assertRegex(self.field("Maintainer"), r"^[^<>]+ <[^@<>]+@[^@<>]+>$")
        self.assertEqual(self.field("Section"), "games")
        depends = self.field("Depends")
        # Worked out from the linked libraries, not written by hand.
        for library in ("libc6", "libpng16-16", "libmpg123-0", "libfreetype6", "libsqlite3-0", "fonts-dejavu-core"):
            self.assertIn(library, depends)
        # Opened only by a window, a sound device or a request: the game plays without them.
        recommends = self.field("Recommends")
        for library in ("libsdl2", "libcurl"):
            self.assertNotIn(library, depends)
            self.assertIn(library, recommends)

    def test_lintian_finds_no_error(self):
        if not shutil.which("lintian"):
            self.skipTest("lintian is not installed")
        result = run(["lintian", "--no-tag-display-limit", self.deb], timeout=240)
        errors = [line for line in result.stdout.splitlines() if line.startswith("E:")]
        self.assertEqual(errors, [], result.stdout + result.stderr)


if __name__ == "__main__":
    BUILD, SOURCE = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)
