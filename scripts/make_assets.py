#!/usr/bin/env python3
"""Draws the pictures Kieselteich carries: the textured and the plain
background (256 x 256, 24-bit) and the program's icon (64 x 64, 256 colours,
as PNG and as a Windows .ico).

Deterministic: the same script always writes the same bytes. Run it from the
repository's root after changing it, look at the results, and commit them:

    python3 scripts/make_assets.py
"""
import math
import struct
import zlib
from pathlib import Path

ASSETS = Path(__file__).resolve().parent.parent / "assets"
SIZE = 256
ICON_SIZE = 64


def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def png_bytes(width, height, rows, colour_type, palette=None):
    """rows: list of bytes objects, already packed for the colour type."""
    raw = b"".join(b"\x00" + row for row in rows)
    out = b"\x89PNG\r\n\x1a\n"
    out += png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0))
    if palette is not None:
        out += png_chunk(b"PLTE", b"".join(bytes(c) for c in palette))
    out += png_chunk(b"IDAT", zlib.compress(raw, 9))
    out += png_chunk(b"IEND", b"")
    return out


def lattice(ix, iy, octave):
    """A repeatable pseudo-random value in [0, 1) for a lattice point."""
    h = (ix * 374761393 + iy * 668265263 + octave * 2147483647) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFFFF) / float(1 << 24)


def smooth_noise(x, y, period, octave):
    """Value noise that tiles every `period` lattice cells."""
    x0, y0 = int(math.floor(x)), int(math.floor(y))
    fx, fy = x - x0, y - y0
    sx, sy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)

    def at(i, j):
        return lattice(i % period, j % period, octave)

    top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx
    bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx
    return top + (bottom - top) * sy


def clouds():
    """Soft fractal clouds, normalised to span exactly 0 to 1."""
    field = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            value, weight, total = 0.0, 1.0, 0.0
            for octave, cells in enumerate((4, 8, 16, 32, 64)):
                scale = cells / SIZE
                value += weight * smooth_noise(x * scale, y * scale, cells, octave)
                total += weight
                weight *= 0.55
            row.append(value / total)
        field.append(row)
    low = min(min(r) for r in field)
    high = max(max(r) for r in field)
    return [[(v - low) / (high - low) for v in r] for r in field]


def textured_background():
    # Deep teal in the hollows, pale aqua on the crests: red 0-62,
    # green 99-254, blue 158-255.
    rows = []
    for line in clouds():
        row = bytearray()
        for t in line:
            soft = t * t * (3 - 2 * t)
            row += bytes((round(62 * soft ** 1.6), round(99 + 155 * soft), round(158 + 97 * soft ** 0.7)))
        rows.append(bytes(row))
    return png_bytes(SIZE, SIZE, rows, colour_type=2)


def plain_background():
    return png_bytes(SIZE, SIZE, [bytes((26, 201, 220)) * SIZE] * SIZE, colour_type=2)


def water_colour(level):
    """Turquoise water, dark at 0, light at 1."""
    return (10 + 60 * level, 110 + 140 * level, 160 + 95 * level)


def stone_colour(level):
    """Pebble grey, dark at 0, light at 1."""
    return (60 + 170 * level, 58 + 160 * level, 55 + 150 * level)


def icon_palette():
    """256 colours: 160 shades of water, 96 of pebble grey."""
    water = [tuple(round(c) for c in water_colour(i / 159)) for i in range(160)]
    stone = [tuple(round(c) for c in stone_colour(i / 95)) for i in range(96)]
    return water + stone


def icon_shade(dx, dy):
    """The icon's picture at (dx, dy) from its middle, in pixels of the
    64 x 64 icon, as ("water" or "stone", level): a grey pebble in the middle
    of turquoise rings, lit from the upper left. Defined everywhere, so that
    the web build draws it at any size and beyond the icon's edges
    (web/app_icons.py)."""
    r = math.hypot(dx, dy)
    pebble = (dx / 11.0) ** 2 + (dy / 8.5) ** 2
    if pebble <= 1.0:
        return "stone", 0.55 + 0.45 * max(0.0, -(dx * 0.5 + dy * 0.7) / 10.0) + 0.25 * (1 - pebble)
    # Rounded square tile of water with soft corners.
    corner = max(abs(dx), abs(dy))
    ring = 0.5 + 0.5 * math.cos(r * 0.62) * math.exp(-r / 40)
    return "water", 0.25 + 0.55 * ring + 0.2 * (1 - corner / ICON_SIZE)


def icon_indices(size=ICON_SIZE):
    centre = (size - 1) / 2
    rows = []
    for y in range(size):
        row = bytearray()
        for x in range(size):
            kind, level = icon_shade(x - centre, y - centre)
            if kind == "stone":
                row.append(160 + min(95, max(0, round(95 * level))))
            else:
                row.append(min(159, max(0, round(159 * level))))
        rows.append(bytes(row))
    return rows


def icon_png():
    return png_bytes(ICON_SIZE, ICON_SIZE, icon_indices(), colour_type=3, palette=icon_palette())


def icon_ico(png):
    # One 64 x 64 image, stored as PNG inside the .ico (Windows Vista and later).
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", 64, 64, 0, 0, 1, 8, len(png), 6 + 16)
    return header + entry + png


def main():
    ASSETS.mkdir(exist_ok=True)
    (ASSETS / "textured.png").write_bytes(textured_background())
    (ASSETS / "plain.png").write_bytes(plain_background())
    png = icon_png()
    (ASSETS / "kieselteich.png").write_bytes(png)
    (ASSETS / "kieselteich.ico").write_bytes(icon_ico(png))


if __name__ == "__main__":
    main()
