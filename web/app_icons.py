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

import png_rows


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def main():
    icon, outdir, sizes = sys.argv[1], Path(sys.argv[2]), [int(s) for s in sys.argv[3:]]
    width, height, colour, others, rows = png_rows.read(icon)
    if width != height:
        sys.exit(f"{icon}: not a square PNG")
    kept = [(kind, body) for kind, body in others if kind in (b"PLTE", b"tRNS")]
    bpp = png_rows.BYTES_PER_PIXEL[colour]
    outdir.mkdir(parents=True, exist_ok=True)
    for size in sizes:
        if size % width:
            sys.exit(f"{size} is not a multiple of the icon's {width} pixels")
        k = size // width
        raw = bytearray()
        for row in rows:
            wide = b"".join(row[bpp * x:bpp * (x + 1)] * k for x in range(width))
            raw += (b"\0" + wide) * k
        png = png_rows.SIGNATURE + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, colour, 0, 0, 0))
        png += b"".join(chunk(kind, body) for kind, body in kept)
        png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
        (outdir / f"kieselteich-{size}.png").write_bytes(png)


if __name__ == "__main__":
    main()
