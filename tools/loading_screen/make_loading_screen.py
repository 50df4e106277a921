#!/usr/bin/env python3
"""Writes the built-in loading-screen picture (GUI/LoadingScreens/KVLoadingScreen01.png).

A 1920x1080 night sky over a track: a vertical gradient, a horizon glow and the curved tyre marks
of a drift, drawn in code with the standard library only, byte for byte the same on every run.

    python3 tools/loading_screen/make_loading_screen.py assets/GUI/LoadingScreens/KVLoadingScreen01.png
"""
import math
import struct
import sys
import zlib

W, H = 1920, 1080


def lerp(a, b, t):
    return a + (b - a) * t


def pixel(x, y):
    t = y / (H - 1)
    # sky: deep blue at the top to violet at the horizon (y = 0.62 H), then the dark track
    horizon = 0.62
    if t < horizon:
        k = t / horizon
        r, g, b = lerp(14, 92, k ** 2), lerp(16, 40, k), lerp(40, 110, k)
    else:
        k = (t - horizon) / (1 - horizon)
        r, g, b = lerp(38, 18, k), lerp(36, 18, k), lerp(52, 24, k)
    glow = math.exp(-((t - horizon) * 14) ** 2)
    r, g, b = r + 120 * glow, g + 60 * glow, b + 40 * glow
    # two drift marks: arcs of a circle below the picture
    if t > horizon:
        cx, cy = W * 0.5, H * 1.9
        d = math.hypot(x - cx, y - cy)
        for radius in (H * 1.18, H * 1.24):
            edge = abs(d - radius)
            if edge < 9:
                a = 0.55 * (1 - edge / 9)
                r, g, b = lerp(r, 6, a), lerp(g, 6, a), lerp(b, 8, a)
    return min(255, int(r)), min(255, int(g)), min(255, int(b))


def main(path):
    rows = bytearray()
    for y in range(H):
        rows.append(0)
        for x in range(W):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main(sys.argv[1])
