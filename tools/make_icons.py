#!/usr/bin/env python3
"""Draws the UI icons (white on transparent, 96x96) into assets/Resources/Atlas/ui.

The icons are simple shapes computed per pixel with 4x4 supersampling, so they stay crisp at
any size the UI scales them to. Run it again after changing a shape; the PNGs are committed.
"""
import math
import os
import struct
import zlib

SIZE = 96
OUT = os.path.join(os.path.dirname(__file__), "..", "assets", "Resources", "Atlas", "ui")


def png(path, pixels):
    raw = b"".join(b"\x00" + bytes(row) for row in pixels)

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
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

os.makedirs(OUT, exist_ok=True)
for name, shape in icons.items():
    png(os.path.join(OUT, name + ".png"), render(shape))
    print("wrote", name)
