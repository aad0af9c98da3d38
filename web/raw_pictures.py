#!/usr/bin/env python3
"""Decodes the background PNGs at build time into the bytes DecodePng gives
(blue, green, red, 255 a pixel, rows top to bottom) and writes them as a C++
source, for builds that carry no PNG decoder (the WebAssembly one).

    raw_pictures.py OUTDIR kTexturedPixels=assets/textured.png ...

writes OUTDIR/raw_pictures.h and OUTDIR/raw_pictures.cpp. Takes only what
the program's pictures are: 8-bit truecolour, with or without alpha, not
interlaced; anything else stops the build.
"""
import sys
from pathlib import Path

import png_rows

SIZE = 256


def decode(path):
    width, height, colour, others, rows = png_rows.read(path)
    for kind, _ in others:
        if kind[0] & 0x20 == 0:
            sys.exit(f"{path}: chunk {kind!r} is not understood here")
    if (width, height) != (SIZE, SIZE) or colour not in (2, 6):
        sys.exit(f"{path}: not a 256 x 256 8-bit truecolour picture")
    channels = png_rows.BYTES_PER_PIXEL[colour]
    out = bytearray()
    for row in rows:
        for x in range(width):
            r, g, b = row[channels * x:channels * x + 3]
            # Opaque pixels alone: their colours reach DecodePng's output as
            # they are, whatever it does with translucent ones.
            if channels == 4 and row[channels * x + 3] != 255:
                sys.exit(f"{path}: translucent pixels")
            out += bytes((b, g, r, 255))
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
