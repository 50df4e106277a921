#!/usr/bin/env python3
"""Writes the garage's built-in pictures that the dictionary names: the chest pictures
(GUI/Chests/chest_1 .. chest_7), the player avatars (GUI/UserIcons/userIcon_1 .. userIcon_6) and
the car pictures of the car cards and card loot (GUI/Cards/car_<id> and card_car_<id>) and the rim
pictures of the customisation rows (GUI/Customization/rim_1 .. rim_4).

Simple shapes drawn in code with the standard library only, byte for byte the same on every run:
a chest is a rounded box with a lid, bands and a lock in its type's colours; an avatar is a disc
with a helmet and visor in its own colours; a car is a side view of a coupe in its own paint, with
its roof line and stance set per car; a rim is a tyre around a metal rim with its own spoke count
and finish.

    python3 tools/garage_pictures/make_garage_pictures.py assets/GUI
"""
import math
import os
import struct
import sys
import zlib

S = 256

# chest id: (body, bands)
CHESTS = {
    1: ((120, 82, 46), (190, 190, 200)),    # free: wood and iron
    2: ((60, 120, 200), (230, 230, 240)),   # combo: blue and silver
    3: ((150, 156, 170), (220, 224, 235)),  # silver
    4: ((214, 160, 40), (255, 228, 120)),   # gold
    5: ((90, 200, 210), (230, 250, 255)),   # platinum
    6: ((170, 40, 60), (250, 200, 80)),     # drift king
    7: ((70, 150, 80), (240, 220, 120)),    # starter
}

# avatar id: (background, helmet, visor)
AVATARS = {
    1: ((40, 70, 140), (230, 60, 50), (30, 30, 40)),
    2: ((30, 110, 90), (250, 200, 40), (20, 40, 60)),
    3: ((110, 40, 120), (240, 240, 245), (200, 60, 60)),
    4: ((150, 90, 30), (40, 40, 50), (250, 160, 30)),
    5: ((60, 60, 70), (60, 170, 240), (240, 240, 250)),
    6: ((140, 30, 40), (30, 200, 120), (20, 20, 20)),
}


def png(path, pixel, width=S, height=S):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x + 0.5, y + 0.5))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)

# car id: (paint, roof height 0..1, ride height in pixels)
CARS = {
    1: ((220, 60, 50), 0.55, 0),
    2: ((240, 240, 245), 0.45, 2),
    3: ((40, 110, 220), 0.5, -2),
    4: ((250, 190, 30), 0.4, 0),
    5: ((30, 170, 110), 0.35, -4),
    6: ((150, 60, 200), 0.3, -4),
    34: ((120, 120, 130), 0.9, 10),
}
CAR_W, CAR_H = 320, 200

# rim id: (spokes, metal, spoke width in radians)
RIMS = {
    1: (5, (180, 184, 192), 0.22),
    2: (10, (210, 214, 222), 0.1),
    3: (6, (120, 124, 134), 0.16),
    4: (8, (220, 180, 70), 0.14),
}


def rounded_box(x, y, x0, y0, x1, y1, r):
    """Signed distance to a rounded box (negative inside)."""
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r
    dx, dy = abs(x - cx) - hx, abs(y - cy) - hy
    outside = math.hypot(max(dx, 0), max(dy, 0))
    return outside + min(max(dx, dy), 0) - r


def shade(c, k):
    return tuple(max(0, min(255, int(v * k))) for v in c)


def chest_pixel(body, bands):
    def pixel(x, y):
        d_body = rounded_box(x, y, 28, 96, 228, 226, 18)
        d_lid = rounded_box(x, y, 22, 52, 234, 112, 22)
        colour, alpha = (0, 0, 0), 0
        if d_body < 0 or d_lid < 0:
            lid = d_lid < 0 and y < 108
            base = shade(body, 1.15 if lid else 0.95)
            # light from the top left
            base = shade(base, 1.0 + 0.25 * (1 - y / S) - 0.1 * (x / S))
            band = abs(x - 64) < 10 or abs(x - 192) < 10 or abs(y - 108) < 6
            colour = shade(bands, 0.9 + 0.2 * (1 - y / S)) if band else base
            # the lock
            if rounded_box(x, y, 108, 92, 148, 140, 8) < 0:
                colour = shade(bands, 1.05)
                if math.hypot(x - 128, y - 110) < 7 or (abs(x - 128) < 3 and 110 < y < 128):
                    colour = (30, 24, 20)
            edge = max(d_body if d_body < 0 else -99, d_lid if d_lid < 0 else -99)
            if edge > -3:
                colour = shade(colour, 0.55)
            alpha = 255
        return (*colour, alpha)

    return pixel


def avatar_pixel(back, helmet, visor):
    def pixel(x, y):
        r = math.hypot(x - 128, y - 128)
        if r > 124:
            return (0, 0, 0, 0)
        colour = shade(back, 1.1 - 0.3 * (y / S))
        if r > 116:
            colour = (235, 235, 240)
        # the helmet: a disc with a flat chin, the visor a band across it
        hr = math.hypot(x - 128, (y - 122) * 1.08)
        if hr < 84 and y < 196:
            colour = shade(helmet, 1.15 - 0.35 * (math.hypot(x - 100, y - 92) / 120))
            if rounded_box(x, y, 66, 104, 206, 150, 22) < 0:
                colour = shade(visor, 1.0 + 0.6 * max(0.0, 1 - math.hypot(x - 150, y - 116) / 40))
            if abs(y - 70 - (x - 128) * 0.1) < 5 and abs(x - 128) < 60:
                colour = shade(helmet, 0.7)
        return (*colour, 255)

    return pixel


def car_pixel(paint, roof, ride):
    ground = 168 - ride
    wheels = ((78, ground - 4), (242, ground - 4))

    def pixel(x, y):
        colour, alpha = (0, 0, 0), 0
        # a soft shadow under the car
        shadow = ((x - 160) / 140) ** 2 + ((y - 176) / 10) ** 2
        if shadow < 1:
            colour, alpha = (0, 0, 0), int(90 * (1 - shadow))
        body = rounded_box(x, y, 24, ground - 58, 296, ground - 10, 16)
        # the cabin: a trapezoid whose top follows the roof height
        top = ground - 58 - 22 - 40 * roof
        inset = (ground - 58 - y) / max(1.0, ground - 58 - top)
        cabin = top < y < ground - 50 and 96 + 34 * inset < x < 236 - 26 * inset
        if body < 0 or cabin:
            colour = shade(paint, 1.15 - 0.35 * (y - top) / (ground - top))
            if cabin and y > top + 5 and 104 + 34 * inset < x < 228 - 26 * inset and abs(x - 166) > 3:
                colour = (40, 60, 80) if y < ground - 62 else colour
            if body < 0 and body > -2.5:
                colour = shade(colour, 0.6)
            if abs(y - (ground - 36)) < 1.5 and 40 < x < 280:
                colour = shade(paint, 0.7)
            alpha = 255
        for wx, wy in wheels:
            r = math.hypot(x - wx, y - wy)
            if r < 30:
                colour, alpha = ((30, 30, 34) if r > 17 else (190, 192, 200) if r > 6 else (90, 90, 96)), 255
        return (*colour, alpha)

    return pixel


def rim_pixel(spokes, metal, width):
    def pixel(x, y):
        r = math.hypot(x - 128, y - 128)
        if r > 120:
            return (0, 0, 0, 0)
        if r > 92:
            return (*shade((34, 34, 38), 1.0 + 0.25 * math.cos(math.atan2(y - 128, x - 128) * 24) * 0.2), 255)
        if r > 84:
            return (*shade(metal, 1.15), 255)
        if r < 18:
            return (*shade(metal, 0.8), 255)
        a = math.atan2(y - 128, x - 128) % (2 * math.pi / spokes)
        if min(a, 2 * math.pi / spokes - a) < width:
            return (*shade(metal, 1.05 - 0.3 * r / 84), 255)
        return (24, 24, 28, 255)

    return pixel


def main(folder):
    for cid, (body, bands) in CHESTS.items():
        png(os.path.join(folder, "Chests", "chest_%d.png" % cid), chest_pixel(body, bands))
    for aid, colours in AVATARS.items():
        png(os.path.join(folder, "UserIcons", "userIcon_%d.png" % aid), avatar_pixel(*colours))
    for rid, rim in RIMS.items():
        png(os.path.join(folder, "Customization", "rim_%d.png" % rid), rim_pixel(*rim))
    for cid, (paint, roof, ride) in CARS.items():
        for name in ("car_%d.png" % cid, "card_car_%d.png" % cid):
            png(os.path.join(folder, "Cards", name), car_pixel(paint, roof, ride), CAR_W, CAR_H)


if __name__ == "__main__":
    main(sys.argv[1])
