#!/usr/bin/env python3
"""Writes the battle pass's quest icons (GUI/BattlePassIcons/<name>), one per icon name the quest
rows use: a coloured disc with a white sign of the quest's kind (a flag, a drop, a play mark, a
ring, ...). Drawn in code with the standard library only, byte for byte the same on every run.

    python3 tools/battle_pass_icons/make_quest_icons.py assets/GUI
"""
import math
import os
import struct
import sys
import zlib

S = 128

# icon name: (disc colour, sign)
ICONS = {
    "ic-quest-GainDP": ((230, 120, 30), "bolt"),
    "ic-quest-GainCups": ((214, 160, 40), "cup"),
    "ic-quest-Win": ((60, 170, 90), "flag"),
    "ic-quest-WatchADS": ((200, 60, 90), "play"),
    "ic-quest-Upgrade": ((60, 120, 210), "arrow"),
    "ic-quest-Inapp": ((120, 80, 200), "diamond"),
    "ic-quest-DriftTime": ((40, 150, 170), "clock"),
    "ic-quest-HitDriftZone": ((200, 90, 40), "ring"),
    "ic-quest-JoinFreeroam": ((70, 130, 90), "cross"),
    "ic-quest-SinglePlay": ((90, 100, 130), "dot"),
    "ic-quest-15K-DP": ((180, 40, 50), "bars"),
    "ic-quest-RateUs": ((230, 180, 40), "star"),
}


def png(path, pixel):
    rows = bytearray()
    for y in range(S):
        rows.append(0)
        for x in range(S):
            rows.extend(pixel(x + 0.5, y + 0.5))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", S, S, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def inside_polygon(x, y, points):
    hit = False
    for i in range(len(points)):
        (x0, y0), (x1, y1) = points[i], points[i - 1]
        if (y0 > y) != (y1 > y) and x < (x1 - x0) * (y - y0) / (y1 - y0) + x0:
            hit = not hit
    return hit


def sign(kind, u, v):
    """Whether the point (u, v), -1..1 from the centre with v down, is on the sign."""
    r = math.hypot(u, v)
    if kind == "bolt":
        return inside_polygon(u, v, [(0.15, -0.6), (-0.3, 0.08), (0.0, 0.08), (-0.15, 0.6), (0.3, -0.08), (0.0, -0.08)])
    if kind == "cup":
        return (abs(u) < 0.35 - 0.25 * max(0.0, v + 0.45) and -0.45 < v < 0.05) or (abs(u) < 0.08 and 0.05 <= v < 0.35) or (
            abs(u) < 0.3 and 0.35 <= v < 0.48)
    if kind == "flag":
        return (-0.4 < u < -0.3 and -0.55 < v < 0.55) or inside_polygon(u, v, [(-0.3, -0.55), (0.45, -0.3), (-0.3, -0.05)])
    if kind == "play":
        return inside_polygon(u, v, [(-0.28, -0.45), (0.45, 0.0), (-0.28, 0.45)])
    if kind == "arrow":
        return inside_polygon(u, v, [(0.0, -0.55), (0.45, 0.0), (0.15, 0.0), (0.15, 0.5), (-0.15, 0.5), (-0.15, 0.0), (-0.45, 0.0)])
    if kind == "diamond":
        return abs(u) + abs(v) < 0.5
    if kind == "clock":
        return (0.38 < r < 0.5) or (abs(u) < 0.06 and -0.32 < v < 0.02) or (abs(v) < 0.06 and -0.02 < u < 0.26)
    if kind == "ring":
        return 0.3 < r < 0.48 or r < 0.12
    if kind == "cross":
        return (abs(u) < 0.12 or abs(v) < 0.12) and abs(u) < 0.5 and abs(v) < 0.5
    if kind == "dot":
        return r < 0.3
    if kind == "bars":
        return any(abs(u - c) < 0.1 and h > -v + 0.45 > 0 for c, h in ((-0.3, 0.5), (0.0, 0.8), (0.3, 1.0)))
    if kind == "star":
        a = math.atan2(v, u) + math.pi / 2
        k = (math.cos(5 * a) + 1) / 2
        return r < 0.22 + 0.3 * k
    return False


def icon(colour, kind):
    def pixel(x, y):
        u, v = (x - S / 2) / (S / 2), (y - S / 2) / (S / 2)
        r = math.hypot(u, v)
        if r > 0.98:
            return (0, 0, 0, 0)
        if r > 0.9:
            return (255, 255, 255, 255)
        if sign(kind, u, v):
            return (255, 255, 255, 255)
        shade = 1.0 - 0.25 * max(0.0, v)
        return tuple(int(c * shade) for c in colour) + (255,)

    return pixel


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "assets/GUI"
    for name, (colour, kind) in ICONS.items():
        png(os.path.join(root, "BattlePassIcons", name + ".png"), icon(colour, kind))


if __name__ == "__main__":
    main()
