#!/usr/bin/env python3
"""Draws the game's icons.

    tools/make_icons.py            the UI icons (white on transparent, 96x96) into
                                   assets/Resources/Atlas/ui; the PNGs are committed
    tools/make_icons.py --app DIR  the application icon for desktops: DIR/<size>.png at
                                   48, 128 and 256 px and DIR/scalable.svg (a build step)
    tools/make_icons.py --app-icon SIZE OUT.png
                                   the page's app icon, SIZE pixels square, filling the square
                                   for launchers that cut it to their own shape (the browser
                                   build makes its 192 and 512 px icons so)

The UI icons are simple shapes computed per pixel with 4x4 supersampling, so they stay crisp at
any size the UI scales them to. Run it again after changing a shape.

The application icon (a shark's fin cutting the surface of the sea) is a list of filled
polygons drawn once by a scanline rasteriser into each PNG and once as SVG paths, so that the
sizes and the scalable icon show the same picture.
"""
import argparse
import math
import os
import struct
import sys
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


# The application icon, in a unit square with y pointing down; each shape is a closed polygon,
# a fill (a colour, or a vertical gradient between two), and an opacity.
def bezier(p0, p1, p2, steps=24):
    return [((1 - t) ** 2 * p0[0] + 2 * (1 - t) * t * p1[0] + t * t * p2[0],
             (1 - t) ** 2 * p0[1] + 2 * (1 - t) * t * p1[1] + t * t * p2[1])
            for t in (i / steps for i in range(steps + 1))]


def rounded_square(margin, radius, steps=10):
    points = []
    lo, hi = margin + radius, 1 - margin - radius
    for cx, cy, start in ((hi, lo, -90), (hi, hi, 0), (lo, hi, 90), (lo, lo, 180)):
        for i in range(steps + 1):
            a = math.radians(start + 90 * i / steps)
            points.append((cx + radius * math.cos(a), cy + radius * math.sin(a)))
    return points


def circle(cx, cy, r, steps=40):
    return [(cx + r * math.cos(2 * math.pi * i / steps), cy + r * math.sin(2 * math.pi * i / steps))
            for i in range(steps)]


def foam(y, x0, x1, height, steps=48):
    # A wavy band across the fin's base, tapering to nothing at both ends.
    top, bottom = [], []
    for i in range(steps + 1):
        x = x0 + (x1 - x0) * i / steps
        taper = math.sin(math.pi * i / steps)
        wave = 0.018 * math.sin((x - x0) * math.pi * 5)
        top.append((x, y + wave - height * taper / 2))
        bottom.append((x, y + wave + height * taper / 2))
    return top + bottom[::-1]


def app_icon_shapes():
    fin = (bezier((0.27, 0.64), (0.40, 0.30), (0.64, 0.16))
           + bezier((0.64, 0.16), (0.58, 0.42), (0.78, 0.64))[1:])
    highlight = bezier((0.33, 0.60), (0.43, 0.33), (0.62, 0.20)) + bezier((0.62, 0.20), (0.47, 0.40), (0.42, 0.60))[1:]
    return [
        (rounded_square(0.04, 0.18), ((0x5B, 0xC8, 0xF0), (0x08, 0x2F, 0x5C)), 1.0),
        (fin, (0x27, 0x33, 0x42), 1.0),
        (highlight, (0x5E, 0x6E, 0x80), 0.8),
        (foam(0.645, 0.14, 0.86, 0.07), (0xFF, 0xFF, 0xFF), 0.92),
        (circle(0.32, 0.79, 0.035), (0xFF, 0xFF, 0xFF), 0.55),
        (circle(0.42, 0.86, 0.022), (0xFF, 0xFF, 0xFF), 0.45),
        (circle(0.66, 0.81, 0.028), (0xFF, 0xFF, 0xFF), 0.5),
    ]


def coverage(polygon, size, sub=4):
    # Per pixel, the share of it inside the polygon (even-odd rule): `sub` scanlines a pixel
    # row, each span's exact horizontal overlap with every pixel it crosses.
    cover = [[0.0] * size for _ in range(size)]
    edges = list(zip(polygon, polygon[1:] + polygon[:1]))
    for sy in range(size * sub):
        y = (sy + 0.5) / (size * sub)
        xs = sorted(x0 + (y - y0) * (x1 - x0) / (y1 - y0)
                    for (x0, y0), (x1, y1) in edges if (y0 <= y < y1) or (y1 <= y < y0))
        row = cover[sy // sub]
        for a, b in zip(xs[0::2], xs[1::2]):
            a, b = max(a * size, 0.0), min(b * size, float(size))
            for px in range(int(a), min(int(math.ceil(b)), size)):
                row[px] += (min(b, px + 1) - max(a, px)) / sub
    return cover


def draw_app_icon(size):
    pixels = [[0.0, 0.0, 0.0, 0.0] for _ in range(size * size)]  # premultiplied RGBA in [0, 1]
    for polygon, fill, opacity in app_icon_shapes():
        cover = coverage(polygon, size)
        for y in range(size):
            if isinstance(fill[0], tuple):
                t = (y + 0.5) / size
                colour = [(fill[0][k] * (1 - t) + fill[1][k] * t) / 255 for k in range(3)]
            else:
                colour = [c / 255 for c in fill]
            for x in range(size):
                a = min(cover[y][x], 1.0) * opacity
                if a <= 0:
                    continue
                p = pixels[y * size + x]
                for k in range(3):
                    p[k] = colour[k] * a + p[k] * (1 - a)
                p[3] = a + p[3] * (1 - a)
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            r, g, b, a = pixels[y * size + x]
            row += [round(r / a * 255) if a else 0, round(g / a * 255) if a else 0,
                    round(b / a * 255) if a else 0, round(a * 255)]
        rows.append(row)
    return rows


def app_icon_svg():
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">',
             '<defs><linearGradient id="sea" x1="0" y1="0" x2="0" y2="1">']
    gradient = app_icon_shapes()[0][1]
    parts.append('<stop offset="0" stop-color="#%02x%02x%02x"/>' % gradient[0])
    parts.append('<stop offset="1" stop-color="#%02x%02x%02x"/>' % gradient[1])
    parts.append('</linearGradient></defs>')
    for polygon, fill, opacity in app_icon_shapes():
        path = "M" + " L".join("%.2f %.2f" % (x * 256, y * 256) for x, y in polygon) + " Z"
        colour = "url(#sea)" if isinstance(fill[0], tuple) else "#%02x%02x%02x" % fill
        parts.append('<path d="%s" fill="%s" fill-opacity="%g"/>' % (path, colour, opacity))
    parts.append('</svg>')
    return "\n".join(parts) + "\n"


def write_app_icons(folder):
    os.makedirs(folder, exist_ok=True)
    for size in (48, 128, 256):
        png(os.path.join(folder, "%d.png" % size), draw_app_icon(size), size)
    with open(os.path.join(folder, "scalable.svg"), "w") as f:
        f.write(app_icon_svg())


def main():
    parser = argparse.ArgumentParser(description="Draws the game's UI icons, or with --app its application icon.")
    parser.add_argument("--app", metavar="DIR", help="write the application icon's PNGs and SVG into DIR")
    parser.add_argument("--app-icon", nargs=2, metavar=("SIZE", "OUT"), help="write the page's app icon, SIZE px square")
    args = parser.parse_args()
    if args.app_icon:
        size = int(args.app_icon[0])
        png(args.app_icon[1], app_icon(size), size)
        return 0
    if args.app:
        write_app_icons(args.app)
        return 0
    os.makedirs(OUT, exist_ok=True)
    for name, shape in icons.items():
        png(os.path.join(OUT, name + ".png"), render(shape))
        print("wrote", name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
