// How much of a plane pulse an edge sends back, measured as a benchmark
// would: the pond's run against the same pulse in water that runs on past
// the right edge, whose other edges are the pond's. Their difference inside
// the layer's reach is what the right edge sent back; its energy (the sum
// of squared heights, averaged along the pulse's rows, which leaves the
// rounding's noise out) is held against the energy that passed the edge in
// the wider water.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "pond/pond.h"
#include "sim/wave_step.h"

namespace kt {
namespace {

constexpr float kDamping = 0.002f;  // the damping control's start value, 2
constexpr int kTicks = 450;
// Rows far from the top and bottom, along which the pulse stays plane.
constexpr int kFirstRow = 64;
constexpr int kEndRow = 192;

// Water `width` cells wide of the pond's height, stepped as the pond steps,
// its edges the pond's but for the right one, which stands far away.
class TWiderWater {
public:
    TWiderWater(int width, bool open)
        : width_(width), cur_(Cells()), old_(Cells()), strengths_(Cells(), 0) {
        if (!open) return;
        for (int y = 2; y < kFieldSize - 2; ++y) {
            for (int x = 2; x < width - 2; ++x) {
                // The pond's layer, with a right edge beyond the field.
                strengths_[Index(x, y)] = AbsorbingStrength(std::min(x, kFieldSize / 2), y);
            }
        }
    }

    int& Cur(int x, int y) { return cur_[Index(x, y)]; }
    int& Old(int x, int y) { return old_[Index(x, y)]; }
    int Width() const { return width_; }

    void Step() {
        std::vector<int> next = old_;
        for (int y = 2; y < kFieldSize - 2; ++y) {
            for (int x = 2; x < width_ - 2; ++x) {
                const auto at = [&](int dx, int dy) { return cur_[Index(x + dx, y + dy)]; };
                const int sum = at(0, -2) + at(-1, -1) + at(0, -1) + at(1, -1) + at(-2, 0) +
                                at(-1, 0) + at(1, 0) + at(2, 0) + at(-1, 1) + at(0, 1) + at(1, 1) +
                                at(0, 2);
                // As the field stores it: the low eight bits, signed.
                int height = NextHeight(sum, old_[Index(x, y)], kDamping) & 0xFF;
                if (height > 127) height -= 256;
                if (const int strength = strengths_[Index(x, y)]) {
                    height = Absorbed(height, at(0, 0), strength);
                }
                next[Index(x, y)] = height;
            }
        }
        old_ = std::move(cur_);
        cur_ = std::move(next);
    }

private:
    std::size_t Cells() const { return static_cast<std::size_t>(width_) * kFieldSize; }
    std::size_t Index(int x, int y) const {
        return static_cast<std::size_t>(x) + static_cast<std::size_t>(width_) * y;
    }

    int width_;
    std::vector<int> cur_, old_, strengths_;
};

// The energy of the rows' mean of `height(x, y)` over columns first..end-1.
template <typename THeight>
double PlaneEnergy(int first, int end, THeight height) {
    double energy = 0;
    for (int x = first; x < end; ++x) {
        double mean = 0;
        for (int y = kFirstRow; y < kEndRow; ++y) mean += height(x, y);
        mean /= kEndRow - kFirstRow;
        energy += mean * mean * (kEndRow - kFirstRow);
    }
    return energy;
}

// The share of a rightward plane pulse of `wavelength` cells, two
// wavelengths long, that the right edge sends back.
double ReturnedShare(int wavelength, TEdges edges) {
    const bool open = edges == edOpen;
    TWiderWater wider(kFieldSize + 512, open);
    // The pulse as the step's own dispersion moves it: its crests at the
    // phase speed, its envelope at the group speed.
    const double k = 2 * std::numbers::pi / wavelength;
    const double omega = std::acos((4 + 6 * std::cos(k) + 2 * std::cos(2 * k)) / 12);
    const double group = (6 * std::sin(k) + 4 * std::sin(2 * k)) / (12 * std::sin(omega));
    const double start = 40 + wavelength;
    const auto pulse = [&](int x, double t) {
        const double along = x - start - group * t;
        if (std::fabs(along) >= wavelength) return 0;
        const double envelope = 0.5 * (1 + std::cos(std::numbers::pi * along / wavelength));
        return static_cast<int>(std::lround(60 * envelope * std::sin(k * (x - start) - omega * t)));
    };
    auto cur = std::make_unique<THeightField>();
    auto old = std::make_unique<THeightField>();
    for (int y = 2; y < kFieldSize - 2; ++y) {
        for (int x = 2; x < kFieldSize - 2; ++x) {
            SetCell(*cur, x, y, pulse(x, 0));
            SetCell(*old, x, y, pulse(x, -1));
            wider.Cur(x, y) = pulse(x, 0);
            wider.Old(x, y) = pulse(x, -1);
        }
    }
    TSettings settings;
    settings.tank.edges = edges;
    TPond pond;
    const auto walls = std::make_unique<std::array<bool, kFieldCells>>();
    pond.Restore(settings, *cur, *old, *walls, nullptr);
    // Inside the layer's reach on both sides, where the two runs are alike
    // until something comes back.
    const int first = 2 + kAbsorbingWidth;
    const int end = kFieldSize - 2 - kAbsorbingWidth;
    double returned = 0;
    double passed = 0;
    for (int tick = 0; tick < kTicks; ++tick) {
        pond.StepWave();
        wider.Step();
        returned = std::max(returned, PlaneEnergy(first, end, [&](int x, int y) {
                                return GetCell(pond.CurField(), x, y) - wider.Cur(x, y);
                            }));
        passed = std::max(passed, PlaneEnergy(kFieldSize - 2, wider.Width(),
                                              [&](int x, int y) { return wider.Cur(x, y); }));
    }
    return returned / passed;
}

TEST(OpenEdges, ReturnLessThanOnePercentOfAPlanePulse) {
    for (const int wavelength : {8, 12, 16, 24, 32, 48, 64}) {
        EXPECT_LT(ReturnedShare(wavelength, edOpen), 0.01) << "wavelength " << wavelength;
    }
    // The mirroring edge, measured so, sends nearly all of it back.
    for (const int wavelength : {16, 64}) {
        EXPECT_GT(ReturnedShare(wavelength, edMirroring), 0.85) << "wavelength " << wavelength;
    }
}

}  // namespace
}  // namespace kt
