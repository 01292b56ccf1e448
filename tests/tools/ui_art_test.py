"""tools/make_ui_art.py: the committed sprites and logo are what the script draws now (so a change
to a shape cannot be forgotten in the pictures), and the slicing it writes fits its pictures.

Run by CTest."""
import json
import os
import sys
import tempfile
import unittest

TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools")
ATLAS = os.path.join(TOOLS, "..", "assets", "Resources", "Atlas", "ui")
sys.path.insert(0, TOOLS)

import make_ui_art  # noqa: E402


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")


class Drawn(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.out = tempfile.TemporaryDirectory()
        make_ui_art.main(cls.out.name)

    @classmethod
    def tearDownClass(cls):
        cls.out.cleanup()

    def test_the_committed_pictures_are_the_scripts(self):
        made = sorted(os.listdir(self.out.name))
        self.assertIn("panel@3x.png", made)
        self.assertIn("logo_mark.png", made)
        for name in made:
            with self.subTest(name=name):
                with open(os.path.join(self.out.name, name), "rb") as f:
                    drawn = f.read()
                committed = os.path.join(ATLAS, name)
                self.assertTrue(os.path.exists(committed), f"{name} is not committed: run tools/make_ui_art.py")
                with open(committed, "rb") as f:
                    self.assertEqual(f.read(), drawn, f"{name} differs from what the script draws now: run it again")

    def test_every_density_has_borders_that_fit_and_scale_with_it(self):
        for name in os.listdir(self.out.name):
            if not name.endswith(".slice"):
                continue
            base = name[: -len(".slice")]
            with open(os.path.join(self.out.name, name)) as f:
                s = json.load(f)["slice"]
            border = s.get("border", [0, 0, 0, 0])
            densities = s["densities"]
            w1, h1 = png_size(os.path.join(self.out.name, base + ".png"))
            for i, d in enumerate(densities):
                with self.subTest(sprite=base, density=d):
                    path = base + (".png" if i == 0 else f"@{d:g}x.png")
                    w, h = png_size(os.path.join(self.out.name, path))
                    self.assertAlmostEqual(w / w1, d / densities[0], delta=0.02 * d)
                    self.assertLessEqual((border[0] + border[2]) * d, w)
                    self.assertLessEqual((border[1] + border[3]) * d, h)


if __name__ == "__main__":
    unittest.main()
