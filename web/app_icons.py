#!/usr/bin/env python3
"""Enlarges the program's icon for the web app manifest, whose installers
want 192- and 512-pixel icons: every pixel becomes a square block of the same
colour, so the enlarged icons show exactly the small one.

    app_icons.py ICON.png OUTDIR SIZE...

writes OUTDIR/kieselteich-SIZE.png for each SIZE, a whole multiple of the
icon's width. Takes 8-bit, non-interlaced, square PNGs; keeps their palette
and transparency chunks as they are.
"""
import struct
import sys
import zlib
from pathlib import Path

BYTES_PER_PIXEL = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def chunks(path):
    data = Path(path).read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG")
    pos = 8
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        yield kind, data[pos + 8:pos + 8 + length]
        pos += 12 + length


def unfiltered_rows(raw, width, height, bpp):
    stride = width * bpp
    previous = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = row[i - bpp] if i >= bpp else 0
            b = previous[i]
            c = previous[i - bpp] if i >= bpp else 0
            if kind == 1:
                row[i] = (row[i] + a) & 0xFF
            elif kind == 2:
                row[i] = (row[i] + b) & 0xFF
            elif kind == 3:
                row[i] = (row[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                row[i] = (row[i] + paeth(a, b, c)) & 0xFF
            elif kind != 0:
                sys.exit(f"unknown filter {kind}")
        yield bytes(row)
        previous = row


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def main():
    icon, outdir, sizes = sys.argv[1], Path(sys.argv[2]), [int(s) for s in sys.argv[3:]]
    header, idat, kept = None, b"", []
    for kind, body in chunks(icon):
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind in (b"PLTE", b"tRNS"):
            kept.append((kind, body))
    width, height, depth, colour, _, _, interlace = header
    if width != height or depth != 8 or interlace or colour not in BYTES_PER_PIXEL:
        sys.exit(f"{icon}: not a square 8-bit non-interlaced PNG")
    bpp = BYTES_PER_PIXEL[colour]
    rows = list(unfiltered_rows(zlib.decompress(idat), width, height, bpp))
    outdir.mkdir(parents=True, exist_ok=True)
    for size in sizes:
        if size % width:
            sys.exit(f"{size} is not a multiple of the icon's {width} pixels")
        k = size // width
        raw = bytearray()
        for row in rows:
            wide = b"".join(row[bpp * x:bpp * (x + 1)] * k for x in range(width))
            raw += (b"\0" + wide) * k
        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, colour, 0, 0, 0))
        png += b"".join(chunk(kind, body) for kind, body in kept)
        png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
        (outdir / f"kieselteich-{size}.png").write_bytes(png)


if __name__ == "__main__":
    main()
