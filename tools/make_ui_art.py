#!/usr/bin/env python3
"""Draws the UI's panel, button and row sprites and the logo into assets/Resources/Atlas/ui.

Every panel sprite is a nine-slice: its corners keep their size and its edges and middle
stretch, so one small picture draws a box of any size. Each is drawn at one, two and three
texture pixels per UI unit (name.png, name@2x.png, name@3x.png), so the renderer can pick the
one that matches the screen and a 3x phone still gets sharp corners. Beside them, name.slice
tells the engine the borders and how far the drop shadow reaches past the box (in UI units).

The logo (logo.png and its sharper versions: the fin mark and the wordmark; logo_mark.png: the
fin on its own, square, 256 pixels) comes from `logo_rgba()` and `mark_rgba()`, which the icon
tools import to draw their own sizes:

    sys.path.insert(0, "tools")
    import make_ui_art
    rgba = make_ui_art.mark_rgba(48)        # an (h, w, 4) array of floats in [0, 1]
    rows = make_ui_art.logo_mark(48)        # the same as rows of RGBA bytes
    make_ui_art.write_png("icon-48.png", rgba)

Run it again after changing a shape; the outputs are committed, and a test checks that they
are what this script draws.
"""
import json
import math
import os
import struct
import sys
import zlib

import numpy as np

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "Resources", "Atlas", "ui")
DENSITIES = (1, 2, 3)
SUPERSAMPLE = 4


def hexrgb(h):
    return np.array([int(h[i:i + 2], 16) for i in (1, 3, 5)], dtype=np.float64) / 255.0


def hexstr(rgb):
    return "#%02x%02x%02x" % tuple(int(round(c * 255)) for c in rgb)


# The palette the sprites are painted in (docs/ui-style.md lists it with the screens' colours).
PANEL_TOP = hexrgb("#1c3a57")
PANEL_BOTTOM = hexrgb("#0f2438")
PANEL_EDGE = hexrgb("#7fb8e6")
ACCENT = hexrgb("#ffb020")
# The HUD's boxes sit over the sea translucent: darker than the panels, so that the names keep
# their contrast even over the bright surface.
BOX_TOP = hexrgb("#0c1d30")
BOX_BOTTOM = hexrgb("#07121f")
FIN = hexrgb("#3d6f99")
FIN_DARK = hexrgb("#0f2438")
WORD = hexrgb("#ffffff")
WORD_SHADOW = hexrgb("#06182a")


def write_png(path, rgba):
    """rgba: an (h, w, 4) array of floats in [0, 1]."""
    h, w, _ = rgba.shape
    data = np.clip(np.round(rgba * 255), 0, 255).astype(np.uint8)
    raw = b"".join(b"\x00" + data[y].tobytes() for y in range(h))

    def chunk(kind, payload):
        c = struct.pack(">I", len(payload)) + kind + payload
        return c + struct.pack(">I", zlib.crc32(kind + payload) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def grid(width_units, height_units, density, samples=1):
    """Sample points in UI units (x right, y down from the top left), one per sub-pixel."""
    w, h = int(round(width_units * density)), int(round(height_units * density))
    n = w * samples
    m = h * samples
    xs = (np.arange(n) + 0.5) / (density * samples)
    ys = (np.arange(m) + 0.5) / (density * samples)
    return np.meshgrid(xs, ys), (h, w)


def down(a, samples):
    """Averages each samples x samples block (supersampled coverage to pixels)."""
    h, w = a.shape[0] // samples, a.shape[1] // samples
    return a.reshape(h, samples, w, samples, *a.shape[2:]).mean(axis=(1, 3))


def rounded_box(x, y, x0, y0, x1, y1, r):
    """Signed distance to a rounded rectangle: negative inside."""
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hw, hh = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r
    qx, qy = np.abs(x - cx) - hw, np.abs(y - cy) - hh
    outside = np.hypot(np.maximum(qx, 0), np.maximum(qy, 0))
    inside = np.minimum(np.maximum(qx, qy), 0)
    return outside + inside - r


def over(top, bottom):
    """Porter-Duff over of two (..., 4) straight-alpha arrays."""
    ta, ba = top[..., 3:4], bottom[..., 3:4]
    a = ta + ba * (1 - ta)
    rgb = np.where(a > 0, (top[..., :3] * ta + bottom[..., :3] * ba * (1 - ta)) / np.maximum(a, 1e-9), 0)
    return np.concatenate([rgb, a], axis=-1)


class SliceStyle:
    """A box with rounded corners, a soft shadow below it and a light edge.

    `fill(t, edge)` gives the box's colour at `t` (0 at its top, 1 at its bottom) and `edge`
    (1 on the light edge, 0 inside); greyscale styles are tinted by the image colour in the game.
    """

    def __init__(self, name, radius, shadow_blur, shadow_drop, shadow_alpha, fill, middle=24, lip=0, edge_width=1.5):
        self.name = name
        self.radius = radius
        self.blur = shadow_blur
        self.drop = shadow_drop
        self.shadow_alpha = shadow_alpha
        self.fill = fill
        self.middle = middle
        self.lip = lip
        self.edge_width = edge_width
        # How far the shadow reaches past the box on each side: left, bottom, right, top.
        self.outset = [shadow_blur, shadow_blur + shadow_drop, shadow_blur, max(0, shadow_blur - shadow_drop)]
        corner = radius + 2
        self.border_in = [corner, max(corner, lip + 4), corner, corner]

    def size(self):
        ol, ob, orr, ot = self.outset
        bl, bb, br, bt = self.border_in
        return ol + bl + 4 + br + orr, ot + bt + self.middle + bb + ob

    def draw(self, density):
        w, h = self.size()
        ol, ob, orr, ot = self.outset
        (x, y), shape = grid(w, h, density, SUPERSAMPLE)
        x0, y0, x1, y1 = ol, ot, w - orr, h - ob
        d = rounded_box(x, y, x0, y0, x1, y1, self.radius)
        body = down((d < 0).astype(np.float64), SUPERSAMPLE)
        # Colour per pixel centre.
        (px, py), _ = grid(w, h, density, 1)
        pd = rounded_box(px, py, x0, y0, x1, y1, self.radius)
        # The fill changes down the stretched middle only, flat across the corners above and
        # below it, so a box of any height darkens smoothly without a step where they meet.
        mid0 = y0 + self.border_in[3]
        t = np.clip((py - mid0) / self.middle, 0, 1)
        edge = np.clip(1 - (-pd - 0.25 * self.edge_width) / self.edge_width, 0, 1) * (pd < 0.5)
        rgb = self.fill(t, edge, py - y0, y1 - py)
        top = np.concatenate([rgb, body[..., None]], axis=-1)
        # The shadow: the same box dropped and blurred (a smooth falloff of its distance).
        sd = rounded_box(px, py, x0 + 1, y0 + self.drop, x1 - 1, y1 + self.drop * 0.5, self.radius)
        falloff = np.clip(1 - (sd + self.blur * 0.15) / self.blur, 0, 1)
        shadow_a = self.shadow_alpha * falloff * falloff * (3 - 2 * falloff)
        shadow = np.concatenate([np.zeros_like(rgb), shadow_a[..., None]], axis=-1)
        return over(top, shadow)

    def meta(self):
        ol, ob, orr, ot = self.outset
        bl, bb, br, bt = self.border_in
        return {"slice": {"border": [ol + bl, ob + bb, orr + br, ot + bt], "outset": self.outset,
                          "densities": list(DENSITIES)}}


def colour_fill(top, bottom, edge_colour, edge_top=0.85, edge_bottom=0.3):
    def fill(t, edge, from_top, from_bottom):
        base = top[None, None, :] * (1 - t[..., None]) + bottom[None, None, :] * t[..., None]
        # The light edge is strongest along the top and fades down the sides.
        strength = (edge * (edge_top + (edge_bottom - edge_top) * t))[..., None]
        return base * (1 - strength) + edge_colour[None, None, :] * strength
    return fill


def tone_fill(top, bottom, lip=0, lip_tone=0.7):
    def fill(t, edge, from_top, from_bottom):
        tone = top + (bottom - top) * t
        if lip:
            tone = np.where(from_bottom < lip, lip_tone, tone)
        tone = tone * (1 - edge * 0.9) + 1.0 * edge * 0.9
        return np.repeat(tone[..., None], 3, axis=-1)
    return fill


STYLES = [
    # Windows, pop-ups and HUD boxes: navy with a pale blue edge (drawn in its own colours).
    SliceStyle("panel", radius=24, shadow_blur=16, shadow_drop=8, shadow_alpha=0.5,
               fill=colour_fill(PANEL_TOP, PANEL_BOTTOM, PANEL_EDGE)),
    # The HUD's boxes and the result's rows: the panel's colours, a smaller corner and shadow.
    SliceStyle("box", radius=16, shadow_blur=8, shadow_drop=4, shadow_alpha=0.4, middle=16,
               fill=colour_fill(BOX_TOP, BOX_BOTTOM, PANEL_EDGE, 0.7, 0.25)),
    # The player's own row: the same box lit a little and edged in the accent colour all round.
    SliceStyle("box_player", radius=16, shadow_blur=8, shadow_drop=4, shadow_alpha=0.4, middle=16, edge_width=3,
               fill=colour_fill(hexrgb("#1a3552"), hexrgb("#0f2238"), ACCENT, 1.0, 1.0)),
    # Buttons: white tinted by the button's colour, lighter on top, a darker lip below.
    SliceStyle("button", radius=30, shadow_blur=12, shadow_drop=7, shadow_alpha=0.45,
               fill=tone_fill(0.97, 0.84, lip=9, lip_tone=0.74), lip=9),
]


# ---- the logo: a shark's dorsal fin over a wave, then the wordmark

FIN_BASE_FRONT, FIN_BASE_BACK, FIN_TIP = (0.2, 0.72), (0.8, 0.72), (0.62, 0.1)


def fin_edges(v, grow=0.0):
    """The fin's leading and trailing edge at height `v`, and its top: what the fin fills between."""
    top = FIN_TIP[1] - grow * 1.6
    # Leading edge: a bulging curve from the base's front to the tip; trailing edge: a hollow
    # curve from the tip down to the base's back.
    s = np.clip((v - FIN_TIP[1]) / (FIN_BASE_FRONT[1] - FIN_TIP[1]), 0, 1)
    # Above the tip the outline narrows to a point.
    side = np.where(v < FIN_TIP[1], grow * (v - top) / max(FIN_TIP[1] - top, 1e-9), grow)
    lead_x = FIN_TIP[0] + (FIN_BASE_FRONT[0] - FIN_TIP[0]) * (s ** 0.75) - 0.1 * np.sin(s * math.pi) * (1 - s) - side
    trail_x = FIN_TIP[0] + (FIN_BASE_BACK[0] - FIN_TIP[0]) * (s ** 1.8) + side
    return lead_x, trail_x, top


def fin_inside(u, v, grow=0.0):
    """The fin mark in a unit square (u right, v down, both 0..1): a dorsal fin cutting a wave.
    `grow` widens it on every side (its outline)."""
    lead_x, trail_x, top = fin_edges(v, grow)
    return (v >= top) & (v <= FIN_BASE_FRONT[1]) & (u >= lead_x) & (u <= trail_x)


WAVE_HEIGHT, WAVE_FROM, WAVE_TO = 0.12, 0.06, 0.94
FIN_OUTLINE = 0.035


def wave_crest(u):
    return 0.74 + 0.045 * np.sin(u * math.pi * 3.2 + 0.6)


def wave_inside(u, v):
    crest = wave_crest(u)
    return (v >= crest) & (v <= crest + WAVE_HEIGHT) & (u >= WAVE_FROM) & (u <= WAVE_TO)


def mark_outlines(steps=96):
    """The mark's shapes as closed polygons in its unit square, back to front, each with its fill:
    the white outline, the fin (shaded from FIN at v = 0.1 to FIN_DARK at v = 0.72, as
    `mark_rgba` shades it) and the white wave. The same curves as the drawing, for the scalable
    icon."""
    def fin(grow):
        top = FIN_TIP[1] - grow * 1.6
        # Denser towards the tip, where the leading edge turns fastest.
        vs = top + (FIN_BASE_FRONT[1] - top) * (np.arange(steps + 1) / steps) ** 2
        lead_x, trail_x, _ = fin_edges(vs, grow)
        return list(zip(lead_x, vs)) + list(zip(trail_x[::-1], vs[::-1]))
    us = WAVE_FROM + (WAVE_TO - WAVE_FROM) * np.arange(steps + 1) / steps
    crest = wave_crest(us)
    wave = list(zip(us, crest)) + list(zip(us[::-1], (crest + WAVE_HEIGHT)[::-1]))
    return [(fin(FIN_OUTLINE), hexstr(WORD)), (fin(0.0), (hexstr(FIN), hexstr(FIN_DARK), 0.1, 0.72)), (wave, hexstr(WORD))]


def mark_rgba(size, samples=SUPERSAMPLE):
    n = size * samples
    c = (np.arange(n) + 0.5) / n
    u, v = np.meshgrid(c, c)
    fin_ss = fin_inside(u, v)
    # A white outline keeps the dark fin apart from the sea behind it.
    ring_ss = fin_inside(u, v, FIN_OUTLINE) & ~fin_ss
    fin = down(fin_ss.astype(np.float64), samples)
    ring = down(ring_ss.astype(np.float64), samples)
    wave = down(wave_inside(u, v).astype(np.float64), samples)
    pu, pv = np.meshgrid((np.arange(size) + 0.5) / size, (np.arange(size) + 0.5) / size)
    shade = np.clip((pv - 0.1) / 0.62, 0, 1)[..., None]
    fin_rgb = FIN[None, None, :] * (1 - shade) + FIN_DARK[None, None, :] * shade
    white = np.broadcast_to(hexrgb("#ffffff"), (size, size, 3))
    ring_l = np.concatenate([white, ring[..., None]], axis=-1)
    fin_l = np.concatenate([fin_rgb, fin[..., None]], axis=-1)
    wave_l = np.concatenate([white, wave[..., None]], axis=-1)
    return over(wave_l, over(fin_l, ring_l))


def logo_mark(size):
    """The fin mark, square, as rows of RGBA bytes (for icons)."""
    return to_rows(mark_rgba(size))


def to_rows(rgba):
    data = np.clip(np.round(rgba * 255), 0, 255).astype(np.uint8)
    return [list(row.reshape(-1)) for row in data]


# The wordmark's letters as strokes on a 10 x 14 cell (x right, y down): lines and arcs, drawn
# with a round pen. A lettering of its own, heavy and rounded, reads at a glance like a game.
def arc(cx, cy, r, a0, a1, steps=10):
    return [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / steps)),
             cy + r * math.sin(math.radians(a0 + (a1 - a0) * i / steps))) for i in range(steps + 1)]


GLYPHS = {
    "S": [arc(5, 4, 3.2, -20, -270, 14) + arc(5, 10, 3.2, -90, 160, 14)],
    "H": [[(1.6, 1), (1.6, 13)], [(8.4, 1), (8.4, 13)], [(1.6, 7), (8.4, 7)]],
    "A": [[(1.2, 13), (5, 1), (8.8, 13)], [(2.7, 9), (7.3, 9)]],
    "R": [[(1.8, 13), (1.8, 1), (5.4, 1)] + arc(5.4, 4.2, 3.2, -90, 90, 10) + [(1.8, 7.4)], [(5, 7.4), (8.6, 13)]],
    "K": [[(1.8, 1), (1.8, 13)], [(8.4, 1), (1.8, 8)], [(4.2, 5.6), (8.6, 13)]],
    "E": [[(8, 1), (1.8, 1), (1.8, 13), (8, 13)], [(1.8, 7), (7, 7)]],
    "N": [[(1.8, 13), (1.8, 1), (8.2, 13), (8.2, 1)]],
    " ": [],
}


def stroke_distance(x, y, strokes, scale, ox, oy):
    d = np.full(x.shape, np.inf)
    for stroke in strokes:
        pts = [(ox + px * scale, oy + py * scale) for px, py in stroke]
        for (ax, ay), (bx, by) in zip(pts, pts[1:]):
            dx, dy = bx - ax, by - ay
            length2 = dx * dx + dy * dy
            t = np.clip(((x - ax) * dx + (y - ay) * dy) / max(length2, 1e-9), 0, 1)
            d = np.minimum(d, np.hypot(x - (ax + t * dx), y - (ay + t * dy)))
    return d


WORDMARK = "SHARK ARENA"
CELL_W, CELL_H, GAP, SPACE_W = 10.0, 14.0, 1.6, 5.0


def logo_rgba(height):
    """The fin mark and "SHARK ARENA" on one line, `height` pixels tall, transparent around.

    The letters are round-pen strokes, so their coverage comes straight from the distance to
    the stroke (half a pixel of ramp), each letter worked out only over its own box."""
    scale = height * 0.62 / CELL_H
    pen = 1.25 * scale
    mark = height
    advance = [((SPACE_W if ch == " " else CELL_W) + GAP) * scale for ch in WORDMARK]
    width = int(math.ceil(mark + height * 0.12 + sum(advance) + pen * 2))
    oy = (height - CELL_H * scale) / 2
    drop = height * 0.045
    word = np.zeros((height, width))
    shadow = np.zeros((height, width))
    ox = mark + height * 0.12 + pen
    for ch, step in zip(WORDMARK, advance):
        strokes = GLYPHS[ch]
        if strokes:
            x0 = max(0, int(ox - pen * 2))
            x1 = min(width, int(math.ceil(ox + CELL_W * scale + pen * 2)))
            xs = np.arange(x0, x1) + 0.5
            ys = np.arange(height) + 0.5
            x, y = np.meshgrid(xs, ys)
            d = stroke_distance(x, y, strokes, scale, ox, oy)
            word[:, x0:x1] = np.maximum(word[:, x0:x1], np.clip(pen - d + 0.5, 0, 1))
            sd = stroke_distance(x, y - drop, strokes, scale, ox, oy)
            shadow[:, x0:x1] = np.maximum(shadow[:, x0:x1], np.clip(pen * 1.35 - sd + 0.5, 0, 1) * 0.75)
        ox += step
    rgba = np.zeros((height, width, 4))
    rgba = over(np.concatenate([np.broadcast_to(WORD_SHADOW, (height, width, 3)), shadow[..., None]], axis=-1), rgba)
    rgba = over(np.concatenate([np.broadcast_to(WORD, (height, width, 3)), word[..., None]], axis=-1), rgba)
    rgba[:, :mark] = over(mark_rgba(mark), rgba[:, :mark])
    return rgba


# The logo's sizes: 200 UI units tall on the main screen, from half a pixel a unit (a phone's
# portrait screen) to three.
LOGO_UNITS = 200
LOGO_DENSITIES = (0.5, 1, 2, 3)


def main(out):
    os.makedirs(out, exist_ok=True)
    for style in STYLES:
        for density in DENSITIES:
            suffix = "" if density == 1 else f"@{density}x"
            write_png(os.path.join(out, style.name + suffix + ".png"), style.draw(density))
        with open(os.path.join(out, style.name + ".slice"), "w") as f:
            json.dump(style.meta(), f, indent=1)
            f.write("\n")
        print("wrote", style.name)
    for i, density in enumerate(LOGO_DENSITIES):
        suffix = "" if i == 0 else f"@{density:g}x"
        write_png(os.path.join(out, "logo" + suffix + ".png"), logo_rgba(int(LOGO_UNITS * density)))
    with open(os.path.join(out, "logo.slice"), "w") as f:
        json.dump({"slice": {"densities": list(LOGO_DENSITIES)}}, f, indent=1)
        f.write("\n")
    # The mark alone, for the window and the installed icons.
    write_png(os.path.join(out, "logo_mark.png"), mark_rgba(256))
    print("wrote logo")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else OUT)
