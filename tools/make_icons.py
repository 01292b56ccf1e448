#!/usr/bin/env python3
"""Draws the UI icons (white on transparent, 96x96) into assets/Resources/Atlas/ui.

The icons are simple shapes computed per pixel with 4x4 supersampling, so they stay crisp at
any size the UI scales them to. Run it again after changing a shape; the PNGs are committed.

  tools/make_icons.py --app-icon SIZE OUT.png   the page's app icon, SIZE pixels square (the
                                                browser build makes its 192 and 512 px icons so)
"""
import math
import os
import struct
import zlib

SIZE = 96
OUT = os.path.join(os.path.dirname(__file__), "..", "assets", "Resources", "Atlas", "ui")


def png(path, pixels, size=SIZE):
    raw = b"".join(b"\x00" + bytes(row) for row in pixels)

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def render(inside):
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            hits = 0
            for sy in range(4):
                for sx in range(4):
                    u = (x + (sx + 0.5) / 4) / SIZE * 2 - 1
                    v = 1 - (y + (sy + 0.5) / 4) / SIZE * 2
                    hits += 1 if inside(u, v) else 0
            a = round(255 * hits / 16)
            row += [255, 255, 255, a]
        rows.append(row)
    return rows


def speaker(u, v):
    box = -0.62 <= u <= -0.32 and abs(v) <= 0.22
    cone = -0.32 <= u <= 0.05 and abs(v) <= 0.22 + (u + 0.32) * 1.2
    return box or cone


def waves(u, v):
    r = math.hypot(u - 0.0, v)
    ang = abs(math.atan2(v, u - 0.0))
    return u > 0.1 and ang < 0.8 and (0.28 < r < 0.38 or 0.52 < r < 0.62)


def cross(u, v, cx=0.42, s=0.22, w=0.07):
    a = abs((u - cx) - v) < w * 1.41 and abs(u - cx) < s and abs(v) < s
    b = abs((u - cx) + v) < w * 1.41 and abs(u - cx) < s and abs(v) < s
    return a or b


def phone(u, v):
    outer = abs(u) <= 0.3 and abs(v) <= 0.55
    inner = abs(u) <= 0.2 and -0.38 <= v <= 0.42
    return outer and not inner


def buzz(u, v):
    for side in (-1, 1):
        x = u * side
        if 0.42 <= x <= 0.62:
            zig = 0.12 * math.sin((v + 0.5) * math.pi * 4)
            if abs((x - 0.52) - zig) < 0.05 and abs(v) < 0.45:
                return True
    return False


def slash(u, v):
    return abs(u + v) < 0.09 and abs(u) < 0.75


def gear(u, v):
    r = math.hypot(u, v)
    a = math.atan2(v, u)
    teeth = 0.62 + 0.14 * (1 if math.cos(a * 8) > 0.2 else 0)
    return 0.22 < r < teeth


def ring(u, v):
    r = (u * u + v * v) ** 0.5
    return 0.86 <= r <= 0.98 or r <= 0.2


def disc(u, v):
    return u * u + v * v <= 0.95 * 0.95


def arrow(u, v):
    # A head pointing along +x.
    return -0.6 <= u <= 0.8 and abs(v) <= (0.8 - u) * 0.62


icons = {
    "joystick_base": ring,
    "joystick_knob": disc,
    "arrow": arrow,
    "sound_on": lambda u, v: speaker(u, v) or waves(u, v),
    "sound_off": lambda u, v: speaker(u, v) or cross(u, v),
    "vibrate_on": lambda u, v: phone(u, v) or buzz(u, v),
    "vibrate_off": lambda u, v: (phone(u, v) or buzz(u, v)) != slash(u, v) if slash(u, v) else (phone(u, v) or buzz(u, v)),
    "settings": gear,
}

# The app icon: a white shark swimming right over the deep sea, the page's theme colour at the
# bottom. The picture fills the square and the shark stays inside its middle 80 %, so a launcher
# that cuts the icon to a circle or a rounded square keeps all of it.
SEA_TOP = (11, 79, 122)
SEA_BOTTOM = (2, 19, 31)  # the page's background and theme colour, #02131f


def in_triangle(u, v, a, b, c):
    def side(p, q):
        return (q[0] - p[0]) * (v - p[1]) - (q[1] - p[1]) * (u - p[0])
    d1, d2, d3 = side(a, b), side(b, c), side(c, a)
    return (d1 >= 0 and d2 >= 0 and d3 >= 0) or (d1 <= 0 and d2 <= 0 and d3 <= 0)


def shark(u, v):
    """1 for the shark's body, 2 for its eye, 0 for the sea; u and v in [-1, 1], y up."""
    if math.hypot(u - 0.42, v - 0.04) < 0.04:
        return 2
    # A torpedo from the tail stock (u = -0.5) to a pointed snout (u = 0.72), deepest at u = 0.1.
    body = False
    if -0.5 <= u <= 0.72:
        t = (u - 0.1) / (0.62 if u > 0.1 else 0.6)
        half = 0.19 * (1 - abs(t) ** (1.6 if u > 0.1 else 2.2)) ** 0.5 + (0.025 if u < 0.1 else 0)
        body = -half - 0.02 <= v <= half - 0.01 * u
    tail = in_triangle(u, v, (-0.44, 0.03), (-0.78, 0.46), (-0.64, 0.02)) or \
        in_triangle(u, v, (-0.44, -0.01), (-0.7, -0.32), (-0.62, 0.02))
    dorsal = in_triangle(u, v, (-0.12, 0.12), (0.22, 0.14), (-0.1, 0.5))
    pectoral = in_triangle(u, v, (0.06, -0.1), (0.26, -0.12), (-0.04, -0.38))
    small = in_triangle(u, v, (-0.36, 0.06), (-0.26, 0.08), (-0.38, 0.18))
    return 1 if body or tail or dorsal or pectoral or small else 0


def app_icon(size):
    samples = 3
    rows = []
    for y in range(size):
        t = y / max(1, size - 1)
        sea = [round(SEA_TOP[i] + (SEA_BOTTOM[i] - SEA_TOP[i]) * t) for i in range(3)]
        row = []
        for x in range(size):
            white = eye = 0
            for sy in range(samples):
                for sx in range(samples):
                    u = (x + (sx + 0.5) / samples) / size * 2 - 1
                    v = 1 - (y + (sy + 0.5) / samples) / size * 2
                    part = shark(u / 0.8, v / 0.8)
                    white += part == 1
                    eye += part == 2
            n = samples * samples
            colour = [(sea[i] * (n - white - eye) + 236 * white + SEA_BOTTOM[i] * eye) // n for i in range(3)]
            row += colour + [255]
        rows.append(row)
    return rows


if __name__ == "__main__":
    import sys
    if len(sys.argv) == 4 and sys.argv[1] == "--app-icon":
        size = int(sys.argv[2])
        png(sys.argv[3], app_icon(size), size)
    else:
        os.makedirs(OUT, exist_ok=True)
        for name, shape in icons.items():
            png(os.path.join(OUT, name + ".png"), render(shape))
            print("wrote", name)
