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

The application icons are the logo's fin mark, drawn by tools/make_ui_art.py (as on the main
screen), on the sea; the desktop's SVG traces the same curves, so that its sizes and its
scalable icon show the same picture.
"""
import argparse
import math
import os
import struct
import sys
import zlib

# The app icons draw the logo's mark with the UI art's own code (which needs numpy).
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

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

# The app icons are the logo's fin mark (tools/make_ui_art.py, the one the main screen draws) on
# the sea, so that the installed game, the page and its launcher show one face: for the page a
# square filled to its edges, the mark inside its middle 80 % circle, so a launcher that cuts it
# to a circle or a rounded square keeps all of it; for desktops a rounded square with the mark
# larger, and the same picture as SVG.
ICON_SEA = ("#5bc8f0", "#082f5c")  # top and bottom
PAGE_MARK = 0.66     # the mark's square, of the page icon's side
DESKTOP_MARK = 0.8   # and of the desktop icon's
DESKTOP_MARGIN, DESKTOP_RADIUS = 0.04, 0.18  # the rounded square, of the side


def sea(size):
    import make_ui_art
    np = make_ui_art.np
    t = ((np.arange(size) + 0.5) / size)[:, None, None]
    top, bottom = make_ui_art.hexrgb(ICON_SEA[0]), make_ui_art.hexrgb(ICON_SEA[1])
    rgb = np.broadcast_to(top * (1 - t) + bottom * t, (size, size, 3))
    return np.concatenate([rgb, np.ones((size, size, 1))], axis=-1)


def with_mark(background, share):
    """The mark over `background`, its square `share` of the side, centred."""
    import make_ui_art
    size = background.shape[0]
    side = int(round(size * share))
    at = (size - side) // 2
    out = background.copy()
    out[at:at + side, at:at + side] = make_ui_art.over(make_ui_art.mark_rgba(side), out[at:at + side, at:at + side])
    return out


def page_icon(size):
    return with_mark(sea(size), PAGE_MARK)


def desktop_icon(size):
    import make_ui_art
    np = make_ui_art.np
    samples = 4
    c = (np.arange(size * samples) + 0.5) / (size * samples)
    x, y = np.meshgrid(c, c)
    lo, hi = DESKTOP_MARGIN, 1 - DESKTOP_MARGIN
    inside = make_ui_art.rounded_box(x, y, lo, lo, hi, hi, DESKTOP_RADIUS) < 0
    background = sea(size)
    background[..., 3] = make_ui_art.down(inside.astype(np.float64), samples)
    return with_mark(background, DESKTOP_MARK)


def desktop_icon_svg(side=256):
    import make_ui_art
    lo, width = DESKTOP_MARGIN * side, (1 - 2 * DESKTOP_MARGIN) * side
    mark = DESKTOP_MARK * side
    at = (side - mark) / 2
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">' % (side, side, side, side),
             '<defs><linearGradient id="sea" x1="0" y1="0" x2="0" y2="1">',
             '<stop offset="0" stop-color="%s"/><stop offset="1" stop-color="%s"/></linearGradient>' % ICON_SEA]
    shapes = make_ui_art.mark_outlines()
    for i, (_, fill) in enumerate(shapes):
        if isinstance(fill, tuple):
            parts.append('<linearGradient id="shade%d" gradientUnits="userSpaceOnUse" x1="0" y1="%g" x2="0" y2="%g">'
                         '<stop offset="0" stop-color="%s"/><stop offset="1" stop-color="%s"/></linearGradient>'
                         % (i, fill[2], fill[3], fill[0], fill[1]))
    parts.append('</defs>')
    parts.append('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="url(#sea)"/>'
                 % (lo, lo, width, width, DESKTOP_RADIUS * side))
    # The mark's shapes in its unit square, placed as the PNGs place it.
    parts.append('<g transform="translate(%g %g) scale(%g)">' % (at, at, mark))
    for i, (polygon, fill) in enumerate(shapes):
        path = "M" + " L".join("%.5f %.5f" % (x, y) for x, y in polygon) + " Z"
        parts.append('<path d="%s" fill="%s"/>' % (path, "url(#shade%d)" % i if isinstance(fill, tuple) else fill))
    parts.append('</g></svg>')
    return "\n".join(parts) + "\n"


def write_app_icons(folder):
    import make_ui_art
    os.makedirs(folder, exist_ok=True)
    for size in (48, 128, 256):
        make_ui_art.write_png(os.path.join(folder, "%d.png" % size), desktop_icon(size))
    with open(os.path.join(folder, "scalable.svg"), "w") as f:
        f.write(desktop_icon_svg())


def main():
    parser = argparse.ArgumentParser(description="Draws the game's UI icons, or with --app its application icon.")
    parser.add_argument("--app", metavar="DIR", help="write the application icon's PNGs and SVG into DIR")
    parser.add_argument("--app-icon", nargs=2, metavar=("SIZE", "OUT"), help="write the page's app icon, SIZE px square")
    args = parser.parse_args()
    if args.app_icon:
        import make_ui_art
        make_ui_art.write_png(args.app_icon[1], page_icon(int(args.app_icon[0])))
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
