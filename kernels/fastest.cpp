#include "kernels/fastest.h"

#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "render/picture.h"
#include "sim/height_field.h"
#include "sim/obstacle.h"
#include "sim/wave_step.h"

namespace kt {

namespace {

// Turns about, the first not counted.
constexpr int kRounds = 4;

// Ripples of the heights of a pebble's rings: every source pixel within a few
// dozen cells of its own, as the frame reads them on real water.
void Ripple(THeightField& field) {
    std::uint32_t state = 12345;
    for (std::int8_t& cell : field) {
        state = state * 1664525u + 1013904223u;
        cell = static_cast<std::int8_t>(static_cast<int>(state >> 24) % 49 - 24);
    }
}

// A picture of different pixels, so that no fetch is cheaper than another.
void Fill(TPicture& picture) {
    std::uint32_t state = 54321;
    for (int y = 0; y < kPictureSize; ++y) {
        std::uint8_t* row = picture.Row(y);
        for (int i = 0; i < TPicture::kBytesPerLine; ++i) {
            state = state * 1664525u + 1013904223u;
            row[i] = static_cast<std::uint8_t>(state >> 24);
        }
    }
}

double SecondsOfTick(const TKernels& kernels, const THeightField& cur, THeightField& old,
                     const TPicture& background, TPicture& shown) {
    const auto start = std::chrono::steady_clock::now();
    kernels.tick(cur, old, DampingOfControl(5), MaskOf(omNone), background, shown.Rows());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

const TKernels& Fastest(std::span<const TKernels* const> variants) {
    const auto cur = std::make_unique<THeightField>();
    const auto old = std::make_unique<THeightField>();
    Ripple(*cur);
    Ripple(*old);
    TPicture background, shown;
    Fill(background);
    std::vector<double> best(variants.size(), std::numeric_limits<double>::infinity());
    for (int round = 0; round < kRounds; ++round) {
        for (std::size_t i = 0; i < variants.size(); ++i) {
            const double seconds = SecondsOfTick(*variants[i], *cur, *old, background, shown);
            if (round > 0 && seconds < best[i]) best[i] = seconds;
        }
    }
    std::size_t fastest = 0;
    for (std::size_t i = 1; i < variants.size(); ++i) {
        if (best[i] < best[fastest]) fastest = i;
    }
    return *variants[fastest];
}

}  // namespace kt
