#!/usr/bin/env python3
"""Writes the track pictures that the dictionary names as backTexturePath (web pictures served
under imagesBaseURL): Images/tracks/<scene>_cfg_<config>.png.

Simple shapes drawn in code with the standard library only, byte for byte the same on every run:
the track's setting (harbour: sea, quay and cranes; canyon: rock walls and dust) under its sky,
a bending road with its kerbs, and a band at the bottom in the colour of the configuration's mode.

    python3 tools/track_pictures/make_track_pictures.py assets/Images
"""
import math
import os
import struct
import sys
import zlib

W, H = 512, 256

# setting: (sky top, sky horizon, ground, far shapes)
SETTINGS = {
    "track_port": ((38, 92, 168), (170, 204, 232), (92, 98, 106), (52, 120, 170)),
    "track_canyon": ((196, 92, 52), (246, 196, 130), (168, 112, 70), (140, 66, 44)),
}

# configuration: band colour
CONFIGS = {
    "tutorial": (90, 200, 120),
    "time_attack": (60, 170, 240),
    "drift": (240, 160, 40),
    "drift_king": (220, 60, 70),
    "mission": (170, 100, 220),
    "battle": (240, 80, 160),
    "freeroam": (60, 200, 200),
    "grind": (250, 210, 60),
    "knockout": (200, 200, 210),
}

PICTURES = [
    ("track_port", c) for c in ("tutorial", "time_attack", "drift", "drift_king", "mission", "battle", "freeroam", "grind")
] + [("track_canyon", c) for c in ("time_attack", "drift", "battle", "knockout")]

HORIZON = 110


def png(path, rows_rgb):
    rows = bytearray()
    for row in rows_rgb:
        rows.append(0)
        rows.extend(row)

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def road_centre(y, bend):
    """Road centre x at row y: a bend that narrows towards the horizon."""
    depth = (y - HORIZON) / (H - HORIZON)
    return W * 0.5 + bend * (1.0 - depth) ** 2 * 180.0 - bend * 40.0 * depth


def far_shape(scene, x):
    """Height above the horizon of the far shapes at column x (0 where there are none)."""
    if scene == "track_port":
        # cranes: thin towers with a jib
        h = 0.0
        for cx in (70, 190, 400):
            if abs(x - cx) < 4:
                h = 70.0
            if cx - 6 <= x <= cx + 60:
                h = max(h, 0.0)
        return h
    return 40.0 + 26.0 * math.sin(x * 0.021) + 14.0 * math.sin(x * 0.057 + 1.3)


def picture(scene, config):
    sky_top, sky_low, ground, far = SETTINGS[scene]
    band = CONFIGS[config]
    bend = (sum(map(ord, config)) % 7 - 3) / 3.0
    rows = []
    for y in range(H):
        row = bytearray()
        for x in range(W):
            if y < HORIZON:
                c = mix(sky_top, sky_low, y / HORIZON)
                fh = far_shape(scene, x)
                if HORIZON - y < fh:
                    c = mix(far, (30, 30, 40), 0.25)
                if scene == "track_port":
                    for cx in (70, 190, 400):
                        if cx - 6 <= x <= cx + 60 and 36 <= HORIZON - y <= 40:
                            c = mix(far, (30, 30, 40), 0.25)
                    if HORIZON - y < 12:
                        c = mix((30, 80, 140), (60, 120, 180), (HORIZON - y) / 12)
            else:
                depth = (y - HORIZON) / (H - HORIZON)
                c = mix(ground, tuple(v * 0.7 for v in ground), 1.0 - depth)
                half = 8 + depth * 120
                d = abs(x - road_centre(y, bend))
                if d < half:
                    c = mix((58, 58, 64), (74, 74, 80), depth)
                    if d < 1 + depth * 3 and int(depth * 40) % 2 == 0:
                        c = (236, 236, 230)
                elif d < half * 1.12:
                    c = (220, 40, 40) if int(depth * 30) % 2 == 0 else (240, 240, 240)
            if y >= H - 18:
                c = mix(band, (255, 255, 255), 0.15) if y < H - 15 else band
            row.extend(c)
        rows.append(row)
    return rows


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "assets/Images"
    for scene, config in PICTURES:
        png(os.path.join(out, "tracks", f"{scene}_cfg_{config}.png"), picture(scene, config))


if __name__ == "__main__":
    main()
