#include "render/backgrounds.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace kt {
namespace {

// The texture is value noise of five octaves, each tiling the picture, as
// scripts/make_assets.py draws it in doubles: every operation below is one
// of its operations in its order, so that the result rounds to the same
// bytes (IEEE doubles, no fused multiply-add; the tests compare it with the
// PNG the script wrote).

// A repeatable pseudo-random value in [0, 1) for a lattice point.
double Lattice(std::uint32_t ix, std::uint32_t iy, std::uint32_t octave) {
    std::uint32_t h = ix * 374761393u + iy * 668265263u + octave * 2147483647u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<double>((h ^ (h >> 16)) & 0xFFFFFFu) / static_cast<double>(1 << 24);
}

// Value noise at (x, y) >= 0 that tiles every `period` lattice cells.
double SmoothNoise(double x, double y, int period, int octave) {
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const double fx = x - x0;
    const double fy = y - y0;
    const double sx = fx * fx * (3 - 2 * fx);
    const double sy = fy * fy * (3 - 2 * fy);
    const auto at = [period, octave](int i, int j) {
        return Lattice(static_cast<std::uint32_t>(i % period),
                       static_cast<std::uint32_t>(j % period), static_cast<std::uint32_t>(octave));
    };
    const double top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const double bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return top + (bottom - top) * sy;
}

// Soft fractal clouds, one value a pixel, spanning exactly 0 to 1.
std::vector<double> Clouds() {
    constexpr std::array kOctaveCells = {4, 8, 16, 32, 64};
    std::vector<double> field(kPictureSize * kPictureSize);
    double low = INFINITY;
    double high = -INFINITY;
    for (int y = 0; y < kPictureSize; ++y) {
        for (int x = 0; x < kPictureSize; ++x) {
            double value = 0;
            double weight = 1;
            double total = 0;
            for (int octave = 0; octave < static_cast<int>(kOctaveCells.size()); ++octave) {
                const double scale = static_cast<double>(kOctaveCells[octave]) / kPictureSize;
                value += weight * SmoothNoise(x * scale, y * scale, kOctaveCells[octave], octave);
                total += weight;
                weight *= 0.55;
            }
            const double cloud = value / total;
            field[x + kPictureSize * y] = cloud;
            if (cloud < low) low = cloud;
            if (cloud > high) high = cloud;
        }
    }
    for (double& cloud : field) cloud = (cloud - low) / (high - low);
    return field;
}

std::uint8_t Channel(double value) {
    return static_cast<std::uint8_t>(std::nearbyint(value));
}

TPicture DrawTexture() {
    // Deep teal in the hollows, pale aqua on the crests: red 0-62, green
    // 99-254, blue 158-255.
    const std::vector<double> clouds = Clouds();
    TPicture picture;
    for (int y = 0; y < kPictureSize; ++y) {
        std::uint8_t* pixel = picture.Row(y);
        for (int x = 0; x < kPictureSize; ++x, pixel += 4) {
            const double t = clouds[x + kPictureSize * y];
            const double soft = t * t * (3 - 2 * t);
            pixel[kRed] = Channel(62 * std::pow(soft, 1.6));
            pixel[kGreen] = Channel(99 + 155 * soft);
            pixel[kBlue] = Channel(158 + 97 * std::pow(soft, 0.7));
            pixel[3] = 255;
        }
    }
    return picture;
}

TPicture Fill(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    TPicture picture;
    for (int y = 0; y < kPictureSize; ++y) {
        std::uint8_t* pixel = picture.Row(y);
        for (int x = 0; x < kPictureSize; ++x, pixel += 4) {
            pixel[kRed] = red;
            pixel[kGreen] = green;
            pixel[kBlue] = blue;
            pixel[3] = 255;
        }
    }
    return picture;
}

}  // namespace

const TPicture& TexturedPicture() {
    static const TPicture picture = DrawTexture();
    return picture;
}

const TPicture& PlainPicture() {
    static const TPicture picture = Fill(26, 201, 220);
    return picture;
}

}  // namespace kt
