#!/usr/bin/env python3
"""Draws the program's icon at the sizes the web app manifest and browsers
ask for, from the picture scripts/make_assets.py draws the 64-pixel icon
from: at each size anew, each pixel the mean of the picture at enough points
inside it that the rings and the pebble's edge are smooth at every size, not
the 64 pixels enlarged into blocks.

    app_icons.py OUTDIR SIZE... [maskable SIZE...]

writes OUTDIR/kieselteich-SIZE.png for each SIZE, and after the word
"maskable" OUTDIR/kieselteich-maskable-SIZE.png: the icon within the middle
80 % (the safe zone, a circle of 40 % of the size around the middle, holds
all of the pebble), and the water going on to the edges, so that whatever
shape a launcher cuts it to, it shows the same pebble among rings.
"""
import math
import struct
import sys
import zlib
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "scripts"))
import make_assets  # the picture, shared with the desktop's icon

MASKABLE_SAFE_SHARE = 0.8


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def colour_at(dx, dy):
    kind, level = make_assets.icon_shade(dx, dy)
    level = min(1.0, max(0.0, level))
    return make_assets.stone_colour(level) if kind == "stone" else make_assets.water_colour(level)


def mean_colour(left, top, scale, points):
    """The mean of the picture at points x points spots spread over the
    pixel whose upper left corner is (left, top), in picture pixels."""
    total = [0.0, 0.0, 0.0]
    for i in range(points):
        dy = top + (i + 0.5) / points * scale
        for j in range(points):
            colour = colour_at(left + (j + 0.5) / points * scale, dy)
            for c in range(3):
                total[c] += colour[c]
    return bytes(round(t / points ** 2) for t in total)


def draw(size, share):
    """RGB rows of the icon at `size` pixels, the 64-pixel picture filling
    `share` of its width."""
    scale = make_assets.ICON_SIZE / (share * size)  # picture pixels per icon pixel
    # Enough spots per pixel that the rings (about 10 picture pixels apart)
    # average out; more where the pebble's edge crosses a pixel (its corners
    # show both water and stone), so that the edge is smooth at every size.
    points = math.ceil(2 * scale)
    edge_points = max(4, points)
    middle = size / 2
    corners = [[make_assets.icon_shade((x - middle) * scale, (y - middle) * scale)[0]
                for x in range(size + 1)] for y in range(size + 1)]
    rows = []
    for y in range(size):
        row = bytearray()
        for x in range(size):
            kinds = {corners[y][x], corners[y][x + 1], corners[y + 1][x], corners[y + 1][x + 1]}
            row += mean_colour((x - middle) * scale, (y - middle) * scale, scale,
                               edge_points if len(kinds) > 1 else points)
        rows.append(bytes(row))
    return rows


def png(size, rows):
    # Each row as its difference from the row above (filter "up"): smooth
    # pictures pack far smaller so.
    raw = bytearray()
    above = bytes(3 * size)
    for row in rows:
        raw += b"\2" + bytes((a - b) & 0xFF for a, b in zip(row, above))
        above = row
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def main():
    outdir, words = Path(sys.argv[1]), sys.argv[2:]
    outdir.mkdir(parents=True, exist_ok=True)
    maskable = False
    for word in words:
        if word == "maskable":
            maskable = True
            continue
        size = int(word)
        if maskable:
            name, share = f"kieselteich-maskable-{size}.png", MASKABLE_SAFE_SHARE
        else:
            name, share = f"kieselteich-{size}.png", 1.0
        (outdir / name).write_bytes(png(size, draw(size, share)))


if __name__ == "__main__":
    main()
