"""Reads 8-bit, non-interlaced PNGs without a PNG library, for the web
build's picture decoder (raw_pictures.py): the chunks, checked, and the rows
of bytes with their filters undone."""
import struct
import sys
import zlib
from pathlib import Path

SIGNATURE = b"\x89PNG\r\n\x1a\n"
BYTES_PER_PIXEL = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}  # by colour type, at 8 bits


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read(path):
    """Returns (width, height, colour type, the chunks other than IHDR, IDAT
    and IEND as (kind, body), the unfiltered rows). Stops the build for any
    PNG that is not 8-bit and non-interlaced, or is damaged."""
    data = Path(path).read_bytes()
    if data[:8] != SIGNATURE:
        sys.exit(f"{path}: not a PNG")
    pos, header, idat, others = 8, None, b"", []
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if zlib.crc32(kind + body) != struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])[0]:
            sys.exit(f"{path}: bad checksum in {kind!r}")
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
        else:
            others.append((kind, body))
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or interlace or colour not in BYTES_PER_PIXEL:
        sys.exit(f"{path}: not an 8-bit non-interlaced PNG")
    return width, height, colour, others, unfiltered_rows(zlib.decompress(idat), width, height,
                                                          BYTES_PER_PIXEL[colour], path)


def unfiltered_rows(raw, width, height, bpp, path):
    stride = width * bpp
    previous = bytearray(stride)
    rows = []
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
                sys.exit(f"{path}: unknown filter {kind}")
        rows.append(bytes(row))
        previous = row
    return rows
