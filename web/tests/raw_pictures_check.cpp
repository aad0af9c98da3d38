// Built natively with libpng: the pixels the WebAssembly build carries
// equal what DecodePng makes of the PNGs the desktop program carries.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "raw_pictures.h"
#include "render/picture.h"

namespace {

bool Matches(const char* path, const std::uint8_t* pixels) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<std::uint8_t> png{std::istreambuf_iterator<char>(file), {}};
    const kt::TPicture decoded = kt::DecodePng(png);
    const auto bytes = decoded.Bytes();
    if (std::equal(bytes.begin(), bytes.end(), pixels)) return true;
    std::fprintf(stderr, "%s: the raw pixels differ from libpng's\n", path);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: raw_pictures_check TEXTURED.png PLAIN.png\n");
        return 2;
    }
    const bool textured = Matches(argv[1], kt::kTexturedPixels);
    const bool plain = Matches(argv[2], kt::kPlainPixels);
    return textured && plain ? 0 : 1;
}
