"""tools/make_icons.py's app icons: drawn from the logo's mark (tools/make_ui_art.py), the page's
filled to its edges with the mark inside a launcher's safe circle, the desktop's rounded, and its
SVG tracing the same shapes as the PNGs.

Run by CTest."""
import os
import re
import sys
import tempfile
import unittest

TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools")
sys.path.insert(0, TOOLS)

import make_icons  # noqa: E402
import make_ui_art  # noqa: E402

np = make_ui_art.np


def coverage(polygon, size, sub=4):
    """Per pixel of a size x size raster of the unit square, the share inside the polygon (even-odd):
    `sub` scanlines a row, each span's exact overlap with the pixels it crosses."""
    cover = np.zeros((size, size))
    edges = list(zip(polygon, polygon[1:] + polygon[:1]))
    for sy in range(size * sub):
        y = (sy + 0.5) / (size * sub)
        xs = sorted(x0 + (y - y0) * (x1 - x0) / (y1 - y0) for (x0, y0), (x1, y1) in edges if (y0 <= y < y1) or (y1 <= y < y0))
        for a, b in zip(xs[0::2], xs[1::2]):
            a, b = max(a * size, 0.0), min(b * size, float(size))
            for px in range(int(a), min(int(np.ceil(b)), size)):
                cover[sy // sub, px] += (min(b, px + 1) - max(a, px)) / sub
    return cover


def mark_box(size, share):
    side = int(round(size * share))
    return (size - side) // 2, side


class PageIcon(unittest.TestCase):
    def test_fills_its_square_and_keeps_the_mark_in_the_safe_circle(self):
        for size in (192, 512):
            with self.subTest(size=size):
                icon = make_icons.page_icon(size)
                self.assertEqual(icon.shape, (size, size, 4))
                self.assertTrue(np.all(icon[..., 3] == 1), "a launcher's mask would show holes")
                # Everything that is not sea lies inside the middle 80 % circle (maskable icons).
                marked = np.abs(icon[..., :3] - make_icons.sea(size)[..., :3]).max(axis=-1) > 1 / 255
                ys, xs = np.nonzero(marked)
                radius = np.hypot(xs + 0.5 - size / 2, ys + 0.5 - size / 2).max()
                self.assertLess(radius, 0.4 * size)
                self.assertGreater(marked.mean(), 0.1, "the mark is there, not a speck")

    def test_shows_the_logos_mark(self):
        # The fin's middle, the white outline beside it and the wave, where the logo has them.
        size = 512
        at, side = mark_box(size, make_icons.PAGE_MARK)
        icon = make_icons.page_icon(size)
        mark = make_ui_art.mark_rgba(side)

        def pixel(u, v):
            return icon[at + int(v * side), at + int(u * side), :3]

        for u, v in [(0.55, 0.5), (0.5, 0.78), (0.3, 0.8)]:
            with self.subTest(u=u, v=v):
                want = mark[int(v * side), int(u * side)]
                self.assertEqual(want[3], 1.0, "the point is inside the mark")
                np.testing.assert_allclose(pixel(u, v), want[:3], atol=1 / 255)
        self.assertGreater(pixel(0.5, 0.78).min(), 0.99, "the wave is white")
        self.assertLess(pixel(0.55, 0.5).max(), 0.4, "the fin is dark")


class DesktopIcon(unittest.TestCase):
    def test_the_sizes_are_rounded_squares_with_the_mark(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        make_icons.write_app_icons(folder.name)
        self.assertEqual(sorted(os.listdir(folder.name)), ["128.png", "256.png", "48.png", "scalable.svg"])
        for size in (48, 128, 256):
            with self.subTest(size=size):
                icon = make_icons.desktop_icon(size)
                self.assertEqual(icon[0, 0, 3], 0, "the corner is cut round")
                self.assertEqual(icon[size // 2, 0, 3], 0, "a margin around the square")
                self.assertEqual(icon[size // 2, size // 2, 3], 1)
                at, side = mark_box(size, make_icons.DESKTOP_MARK)
                fin = icon[at + int(0.5 * side), at + int(0.55 * side), :3]
                self.assertLess(fin.max(), 0.4, "the fin's middle is dark")

    def test_the_svg_traces_the_shapes_the_pngs_draw(self):
        # Each outline, filled, covers the pixels the drawing's own test of the shape covers
        # (a wrong curve, a swapped edge or a lost outline shows as pixels apart).
        size = 256
        svg = make_icons.desktop_icon_svg(size)
        paths = re.findall(r'<path d="M([^"]+) Z"', svg)
        shapes = make_ui_art.mark_outlines()
        self.assertEqual(len(paths), len(shapes))
        samples = 4
        c = (np.arange(size * samples) + 0.5) / (size * samples)
        u, v = np.meshgrid(c, c)
        drawn = [make_ui_art.fin_inside(u, v, make_ui_art.FIN_OUTLINE), make_ui_art.fin_inside(u, v),
                 make_ui_art.wave_inside(u, v)]
        for path, inside in zip(paths, drawn):
            polygon = [tuple(float(n) for n in point.split()) for point in path.split(" L")]
            traced = coverage(polygon, size)
            want = make_ui_art.down(inside.astype(np.float64), samples)
            with self.subTest(points=len(polygon)):
                self.assertGreater(want.sum(), 100)
                self.assertLess(np.abs(traced - want).sum() / want.sum(), 0.02)
                self.assertLess(np.abs(traced - want).max(), 0.5)


if __name__ == "__main__":
    unittest.main()
