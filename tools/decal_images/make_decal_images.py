#!/usr/bin/env python3
"""Writes the decal pictures the dictionary names (DECAL items 401..410) into the images folder the
local server serves: the full image "decals/full/decal_N.png" (256x256) and the shop icon
"decals/icons/decal_N_icon.png" (64x64), white and grey shapes on transparent pixels so that a
layer's tint colours them. Drawn in code with the standard library only, byte for byte the same on
every run.

    python3 tools/decal_images/make_decal_images.py assets/Images
"""
import math
import os
import struct
import sys
import zlib


def png(path, w, h, rows):
    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + bytes(r) for r in rows)
    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


# Shapes: functions of (x, y) in -1..1 (y up) giving (inside, grey 0..1).

def flame(x, y, tongues, lean):
    # Tongues rising from a base line: each a narrowing wave whose height varies.
    if y < -0.8 or y > 0.95:
        return None
    t = (y + 0.8) / 1.75  # 0 at the base, 1 at the top
    xs = x - lean * t * t
    width = (1 - t) ** 0.8 * 0.9
    wave = math.cos(xs * math.pi * tongues * 0.5) * 0.5 + 0.5
    reach = 0.35 + 0.65 * wave
    if abs(xs) < width and t < reach:
        core = 1 - t / reach
        return 0.55 + 0.45 * core
    return None


def stripe_flames(x, y):
    # A band along the flank whose front edge breaks into flame tips.
    if abs(y) > 0.45:
        return None
    tip = -0.1 + 0.35 * math.cos(y * 9.0) ** 2
    if x < tip:
        return 0.7 + 0.3 * (1 - abs(y) / 0.45)
    return None


def tribal(x, y):
    # Three curved blades.
    for k in range(3):
        a = k * 2 * math.pi / 3
        rx, ry = x * math.cos(a) - y * math.sin(a), x * math.sin(a) + y * math.cos(a)
        r = math.hypot(rx - 0.35, ry)
        if 0.28 < r < 0.55 and ry > -0.1 and rx < 0.9 - 0.5 * ry:
            return 0.85
    return None


# Seven-segment digits: segments a..g.
SEGMENTS = {"0": "abcdef", "1": "bc", "2": "abged", "3": "abgcd", "4": "fgbc", "5": "afgcd",
            "6": "afgedc", "7": "abc", "8": "abcdefg", "9": "abfgcd"}


def digit(ch, x, y):
    # The digit's box is -0.5..0.5 by -1..1; segment thickness 0.22.
    t = 0.11
    segs = {
        "a": abs(y - 0.9) < t and abs(x) < 0.45,
        "g": abs(y) < t and abs(x) < 0.45,
        "d": abs(y + 0.9) < t and abs(x) < 0.45,
        "f": abs(x + 0.4) < t and 0 <= y < 0.95,
        "b": abs(x - 0.4) < t and 0 <= y < 0.95,
        "e": abs(x + 0.4) < t and -0.95 < y <= 0,
        "c": abs(x - 0.4) < t and -0.95 < y <= 0,
    }
    return any(segs[s] for s in SEGMENTS[ch])


def roundel(text):
    def shape(x, y):
        r = math.hypot(x, y)
        if r > 0.95:
            return None
        scale = 0.52
        n = len(text)
        for i, ch in enumerate(text):
            cx = (i - (n - 1) / 2) * 1.15 * scale
            if digit(ch, (x - cx) / scale, y / scale):
                return 0.15  # dark numbers on the disc
        if r > 0.85:
            return 0.6  # grey rim
        return 1.0
    return shape


def star(x, y):
    a = math.atan2(y, x) + math.pi / 2
    r = math.hypot(x, y)
    k = (a % (2 * math.pi / 5)) / (2 * math.pi / 5) - 0.5
    edge = 0.45 + 0.5 * (1 - 2 * abs(k)) ** 1.6
    return 0.95 if r < edge else None


DESIGNS = {
    1: lambda x, y: flame(x, y, 5, 0.0),
    2: lambda x, y: flame(x, y, 3, 0.5),
    3: stripe_flames,
    4: tribal,
    5: roundel("7"),
    6: roundel("13"),
    7: roundel("21"),
    8: roundel("46"),
    9: roundel("88"),
    10: star,
}


def render(shape, size):
    rows = []
    sub = 3
    for py in range(size):
        row = []
        for px in range(size):
            cover = 0.0
            grey = 0.0
            for sy in range(sub):
                for sx in range(sub):
                    x = ((px + (sx + 0.5) / sub) / size) * 2 - 1
                    y = 1 - ((py + (sy + 0.5) / sub) / size) * 2
                    g = shape(x, y)
                    if g is not None:
                        cover += 1
                        grey += g
            if cover == 0:
                row += [0, 0, 0, 0]
            else:
                v = round(255 * grey / cover)
                row += [v, v, v, round(255 * cover / (sub * sub))]
        rows.append(row)
    return rows


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    root = sys.argv[1]
    for n, shape in DESIGNS.items():
        png(os.path.join(root, "decals", "full", "decal_%d.png" % n), 256, 256, render(shape, 256))
        png(os.path.join(root, "decals", "icons", "decal_%d_icon.png" % n), 64, 64, render(shape, 64))
    return 0


if __name__ == "__main__":
    sys.exit(main())
