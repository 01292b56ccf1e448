#!/usr/bin/env python3
"""Paints the six AI shark skin textures (64x32 RGBA) into assets/Resources/Textures.

Each texture wraps one shark body: u runs from tail (left) to nose (right), v from back (top
row) to belly (bottom row). Every skin keeps a pale belly so that the sharks still read as
sharks, and differs in base colour and pattern so that six sharks on screen tell apart at a
glance. Run it again after changing a pattern; the PNGs are committed.
"""
import math
import os
import struct
import zlib

WIDTH, HEIGHT = 64, 32
OUT = os.path.join(os.path.dirname(__file__), "..", "assets", "Resources", "Textures")


def png(path, rows):
    raw = b"".join(b"\x00" + bytes(row) for row in rows)

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def hexrgb(h):
    return tuple(int(h[i:i + 2], 16) for i in (1, 3, 5))


BELLY = hexrgb("#f2efe6")


def paint(base, accent, pattern):
    """Rows of RGBA bytes: `pattern(u, v)` in [0, 1] blends base towards accent on the flank."""
    base, accent = hexrgb(base), hexrgb(accent)
    rows = []
    for y in range(HEIGHT):
        row = []
        for x in range(WIDTH):
            u = (x + 0.5) / WIDTH
            v = (y + 0.5) / HEIGHT
            c = mix(base, accent, pattern(u, v))
            # Darker back, pale belly below the lateral line.
            c = mix(c, tuple(ch * 0.7 for ch in c), 1 - v * 3)
            c = mix(c, BELLY, (v - 0.62) * 6)
            row += [int(round(ch)) for ch in c] + [255]
        rows.append(row)
    return rows


def plain(u, v):
    return 0.35 * (1 - v)


def tiger(u, v):
    return 1.0 if math.sin((u * 9 + v * 1.5) * math.pi * 2) > 0.45 else 0.0


def spots(u, v):
    gx, gy = (u * 10) % 1 - 0.5, (v * 5 + (int(u * 10) % 2) * 0.5) % 1 - 0.5
    return 1.0 if gx * gx + gy * gy < 0.09 else 0.0


def chevrons(u, v):
    return 1.0 if ((u * 8 + abs(v - 0.35) * 2) % 1) < 0.4 else 0.0


def speckles(u, v):
    h = math.sin(u * 311.7 + v * 157.3) * 43758.5453
    return 1.0 if h - math.floor(h) > 0.86 else 0.0


def bands(u, v):
    return 1.0 if abs(v - 0.3) < 0.08 or abs(v - 0.15) < 0.04 else 0.0


SKINS = [
    ("SharkSkin0", "#5b7fa3", "#9cc4e8", plain),     # steel blue
    ("SharkSkin1", "#e07a1f", "#2a1a0e", tiger),     # tiger orange
    ("SharkSkin2", "#3f9a4f", "#d9f27a", spots),     # reef green, lime spots
    ("SharkSkin3", "#c8323c", "#ffe1e1", chevrons),  # red with pale chevrons
    ("SharkSkin4", "#6b3fa0", "#ffd84a", speckles),  # purple, gold speckles
    ("SharkSkin5", "#2bb3b1", "#14345a", bands),     # teal with navy bands
]


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, base, accent, pattern in SKINS:
        png(os.path.join(OUT, name + ".png"), paint(base, accent, pattern))


if __name__ == "__main__":
    main()
