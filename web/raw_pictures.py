#!/usr/bin/env python3
"""Decodes the background PNGs at build time into the bytes DecodePng gives
(blue, green, red, 255 a pixel, rows top to bottom) and writes them as a C++
source, for builds that carry no PNG decoder (the WebAssembly one).

    raw_pictures.py OUTDIR kTexturedPixels=assets/textured.png ...

writes OUTDIR/raw_pictures.h and OUTDIR/raw_pictures.cpp. Takes only what
the program's pictures are: 8-bit truecolour, with or without alpha, not
interlaced; anything else stops the build.
"""
import struct
import sys
import zlib
from pathlib import Path

SIZE = 256


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def decode(path):
    data = Path(path).read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG")
    pos, header, idat = 8, None, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if zlib.crc32(kind + body) != struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])[0]:
            sys.exit(f"{path}: bad checksum in {kind!r}")
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
        elif kind[0] & 0x20 == 0:
            sys.exit(f"{path}: chunk {kind!r} is not understood here")
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if (width, height) != (SIZE, SIZE) or depth != 8 or colour not in (2, 6) or interlace:
        sys.exit(f"{path}: not a 256 x 256 8-bit truecolour picture")
    channels = 3 if colour == 2 else 4
    stride = channels * width
    raw = zlib.decompress(idat)
    previous = bytearray(stride)
    out = bytearray()
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = row[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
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
        for x in range(width):
            r, g, b = row[channels * x:channels * x + 3]
            # Opaque pixels alone: their colours reach DecodePng's output as
            # they are, whatever it does with translucent ones.
            if channels == 4 and row[channels * x + 3] != 255:
                sys.exit(f"{path}: translucent pixels")
            out += bytes((b, g, r, 255))
        previous = row
    return bytes(out)


def main():
    outdir = Path(sys.argv[1])
    pairs = [arg.split("=", 1) for arg in sys.argv[2:]]
    header = ["// Made by web/raw_pictures.py at build time.", "#pragma once", "",
              "#include <cstdint>", "", "namespace kt {", ""]
    source = ["// Made by web/raw_pictures.py at build time.", '#include "raw_pictures.h"', "",
              "namespace kt {", ""]
    for name, path in pairs:
        pixels = decode(path)
        header.append(f"extern const std::uint8_t {name}[{len(pixels)}];  // {Path(path).name}")
        source.append(f"const std::uint8_t {name}[{len(pixels)}] = {{")
        for i in range(0, len(pixels), 32):
            source.append(",".join(str(v) for v in pixels[i:i + 32]) + ",")
        source.append("};")
    header += ["", "}  // namespace kt", ""]
    source += ["", "}  // namespace kt", ""]
    outdir.mkdir(parents=True, exist_ok=True)
    (outdir / "raw_pictures.h").write_text("\n".join(header))
    (outdir / "raw_pictures.cpp").write_text("\n".join(source))


if __name__ == "__main__":
    main()
