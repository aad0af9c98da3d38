// Every fast kernel this processor runs writes exactly what the plain
// reference writes.
#include "kernels/levels.h"
#include "kernels/kernels.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "render/backgrounds.h"
#include "sim/drop.h"

namespace kt {
namespace {

// The loop variable has to stay a reference: the pointers stored here are to the entries of
// AllKernels() themselves, and the address of a copy would dangle once the iteration ended. On a
// processor that supports only the plain level the list is empty, so the comparisons below run no
// rounds and pass.
std::vector<const TKernels*> FastKernels() {
    std::vector<const TKernels*> fast;
    for (const TKernels& kernels : AllKernels()) {
        if (kernels.level != TKernelLevel::Plain && Supported(kernels)) fast.push_back(&kernels);
    }
    return fast;
}

// Turns thousandths into the fraction the kernels take, so k = 2 gives 0.002. The long double
// divisor keeps this from being an integer division, which would give 0 for every k below 1000.
float ControlDamping(int k) {
    return static_cast<float>(k / 1000.0L);
}

// Keeps the low eight bits of each draw, so cells cover the whole range from -128 to 127. The
// generator comes by reference and moves on with each cell, so successive fields differ while a
// fixed seed repeats the same run.
void FillRandom(THeightField& field, std::mt19937& random) {
    for (std::int8_t& cell : field) cell = static_cast<std::int8_t>(random());
}

// Kernels are compared by address, so a choice must be the very entry of AllKernels() and not an
// equal copy. A null name and an unknown name both fall back to the highest supported entry.
TEST(Kernels, ChoosesTheHighestSupportedOrALowerOneAsked) {
    const TKernels* highest = &AllKernels()[0];
    for (const TKernels& kernels : AllKernels()) {
        // Each supported entry replaces the one before without comparing levels, so this relies on
        // AllKernels() being ordered from the lowest level to the highest.
        if (Supported(kernels)) highest = &kernels;
    }
    EXPECT_EQ(&ChooseKernels(nullptr), highest);
    EXPECT_EQ(&ChooseKernels("fastest please"), highest);
    EXPECT_EQ(ChooseKernels("plain").level, TKernelLevel::Plain);
    for (const TKernels& kernels : AllKernels()) {
        const TKernels& chosen = ChooseKernels(kernels.name);
        // Asking by name for a level this processor cannot run is treated like an unknown name:
        // the highest supported entry is expected, not an error.
        EXPECT_EQ(&chosen, Supported(kernels) ? &kernels : highest) << kernels.name;
    }
    EXPECT_TRUE(Supported(ActiveKernels()));
}

#if defined(__x86_64__)
using TNextHeights = void (*)(const std::int16_t*, const std::int8_t*, std::int8_t*, int, float);

// Maps a level to its bare row arithmetic, so that it can be fed sums directly instead of whole
// fields. The caller uses the pointer without testing it, so a new fast level needs its own case
// here; Plain never arrives, because FastKernels() leaves it out.
TNextHeights ArithmeticOf(TKernelLevel level) {
    switch (level) {
        case TKernelLevel::Sse2:
            return NextHeightsSse2;
        case TKernelLevel::Avx2:
            return NextHeightsAvx2;
        case TKernelLevel::Avx512:
            return NextHeightsAvx512;
        default:
            return nullptr;
    }
}

// Every reachable neighbour sum and old height, for every damping the control
// offers: 79 million cells a level.
TEST(Kernels, CellArithmeticMatchesForEverySumOldHeightAndDamping) {
    // Twelve neighbours of eight bits each bound the sum: 12 * -128 = -1536 and 12 * 127 = 1524.
    constexpr int kLowest = -1536, kHighest = 1524;
    constexpr int kCount = 3072;  // the 3061 sums, padded to a multiple of 32
    std::vector<std::int16_t> sums(kCount);
    // Entry 0 holds -1536 and entry 3060 holds 1524; the clamp makes the 11 padding entries repeat
    // 1524, so they too are reachable sums.
    for (int i = 0; i < kCount; ++i)
        sums[i] = static_cast<std::int16_t>(std::min(kLowest + i, kHighest));
    std::vector<std::int8_t> old(kCount), next(kCount);
    for (const TKernels* kernels : FastKernels()) {
        const TNextHeights arithmetic = ArithmeticOf(kernels->level);
        int mismatches = 0;
        for (int k = 0; k <= 100; ++k) {
            const float damping = ControlDamping(k);
            for (int o = -128; o <= 127; ++o) {
                // The whole array holds one old height, so a single call checks that height
                // against every sum.
                std::fill(old.begin(), old.end(), static_cast<std::int8_t>(o));
                arithmetic(sums.data(), old.data(), next.data(), kCount, damping);
                for (int i = 0; i < kCount; ++i) {
                    // NextHeight returns an int that may not fit a cell, and the cast keeps its
                    // low eight bits as a field would: 382 becomes 126.
                    const auto expected = static_cast<std::int8_t>(NextHeight(sums[i], o, damping));
                    // The counter moves only on a mismatch, because && skips it otherwise. Only
                    // the first five for a level are printed, while counting goes on for the total
                    // below.
                    if (next[i] != expected && ++mismatches <= 5) {
                        ADD_FAILURE()
                            << kernels->name << ": sum " << sums[i] << " old " << o << " k " << k
                            << " gave " << int(next[i]) << " not " << int(expected);
                    }
                }
            }
        }
        EXPECT_EQ(mismatches, 0) << kernels->name;
    }
}
#endif

// A step reads the previous heights from its second field and overwrites them with the next ones.
// Reference and kernel therefore each get their own copy of the same old field, while both can
// share cur, which they only read.
TEST(Kernels, StepMatchesTheReferenceOnRandomFields) {
    std::mt19937 random(20261215);
    auto cur = std::make_unique<THeightField>();
    auto old = std::make_unique<THeightField>();
    auto expected = std::make_unique<THeightField>();
    auto actual = std::make_unique<THeightField>();
    std::uniform_real_distribution<float> anyDamping(0.0f, 0.1f);
    for (const TKernels* kernels : FastKernels()) {
        for (TObstacleMode mode : {omNone, omSquare, omSlit}) {
            // The control's extremes, some in between, and dampings it never offers.
            for (float damping : {0.0f, ControlDamping(1), ControlDamping(2), ControlDamping(37),
                                  ControlDamping(100), anyDamping(random), anyDamping(random)}) {
                FillRandom(*cur, random);
                FillRandom(*old, random);
                *expected = *old;
                *actual = *old;
                StepWaveReference(*cur, *expected, damping, mode);
                kernels->step(*cur, *actual, damping, mode);
                ASSERT_EQ(*actual, *expected)
                    << kernels->name << " mode " << mode << " damping " << damping;
            }
        }
    }
}

// Fills both output pictures with the same random bytes before composing. A byte the reference
// leaves alone, such as the fourth of each pixel, then matches only if the kernel leaves it alone
// too.
TEST(Kernels, FrameMatchesTheReferenceOnRandomFieldsAndPictures) {
    std::mt19937 random(7);
    auto cur = std::make_unique<THeightField>();
    TPicture background, expected, actual;
    for (const TKernels* kernels : FastKernels()) {
        for (int round = 0; round < 6; ++round) {
            FillRandom(*cur, random);
            // Round 0 covers flat water. The clearing must follow the random fill, which would
            // otherwise overwrite it.
            if (round == 0) cur->fill(0);
            for (int y = 0; y < kPictureSize; ++y) {
                for (int i = 0; i < TPicture::kBytesPerLine; ++i) {
                    background.Row(y)[i] = static_cast<std::uint8_t>(random());
                    expected.Row(y)[i] = actual.Row(y)[i] = static_cast<std::uint8_t>(random());
                }
            }
            ComposeFrameReference(*cur, background, expected.Rows());
            kernels->frame(*cur, background, actual.Rows());
            ASSERT_TRUE(actual == expected) << kernels->name << " round " << round;
        }
    }
}

// A tick does the step and the frame in one call, so it is held against the two reference calls
// made one after the other.
TEST(Kernels, TickMatchesTheReferenceStepThenFrameOnRandomFields) {
    std::mt19937 random(31);
    auto cur = std::make_unique<THeightField>();
    auto expectedField = std::make_unique<THeightField>();
    auto actualField = std::make_unique<THeightField>();
    TPicture background, expected, actual;
    for (const TKernels* kernels : FastKernels()) {
        for (TObstacleMode mode : {omNone, omSquare, omSlit}) {
            for (float damping : {ControlDamping(0), ControlDamping(2), ControlDamping(100)}) {
                FillRandom(*cur, random);
                FillRandom(*expectedField, random);
                *actualField = *expectedField;
                for (int y = 0; y < kPictureSize; ++y) {
                    for (int i = 0; i < TPicture::kBytesPerLine; ++i) {
                        background.Row(y)[i] = static_cast<std::uint8_t>(random());
                        expected.Row(y)[i] = actual.Row(y)[i] = static_cast<std::uint8_t>(random());
                    }
                }
                StepWaveReference(*cur, *expectedField, damping, mode);
                // The frame is composed from the field just written, not from cur, because the
                // step leaves the new state in its second field and nothing has been exchanged
                // yet.
                ComposeFrameReference(*expectedField, background, expected.Rows());
                kernels->tick(*cur, *actualField, damping, mode, background, actual.Rows());
                // Fields are compared before pictures, so an error in the step is reported as such
                // and not as a wrong frame.
                ASSERT_EQ(*actualField, *expectedField)
                    << kernels->name << " mode " << mode << " damping " << damping;
                ASSERT_TRUE(actual == expected)
                    << kernels->name << " mode " << mode << " damping " << damping;
            }
        }
    }
}

// Thousands of ticks of a running ripple, every level in lockstep with the
// reference, compared at every tick: mostly steps alone, as when frames go
// unseen, and every fiftieth a whole tick with its frame.
TEST(Kernels, ChainedTicksStayIdentical) {
    const std::vector<const TKernels*> fast = FastKernels();
    // Each level owns its two fields and its picture, so an error in one cannot spread to another;
    // both fields start as flat water.
    struct TWater {
        THeightField cur{}, old{};
        TPicture shown;
    };
    for (TObstacleMode mode : {omNone, omSquare, omSlit}) {
        TWater reference;
        std::vector<TWater> water(fast.size());
        // The slit runs over the plain picture and the other modes over the textured one, so the
        // run composes over both backgrounds. Without an obstacle the damping is 0; otherwise it
        // is 0.002.
        const TPicture& background = mode == omSlit ? PlainPicture() : TexturedPicture();
        const float damping = ControlDamping(mode == omNone ? 0 : 2);
        for (int tick = 0; tick < 2000; ++tick) {
            // A drop falls at tick 0 and every 150 ticks after, at a place worked out from the
            // tick: tick 150 gives x = 20 + 5550 % 220 = 70, y = 30 + 7950 % 200 = 180, radius 35
            // and amplitude -70. Amplitudes alternate between 16 and -70.
            if (tick % 150 == 0) {
                const int x = 20 + (tick * 37) % 220, y = 30 + (tick * 53) % 200;
                const int radius = 5 + tick % 40, amplitude = tick % 300 == 0 ? 16 : -70;
                StampDrop(reference.old, x, y, radius, amplitude);
                for (TWater& w : water) StampDrop(w.old, x, y, radius, amplitude);
            }
            StepWaveReference(reference.cur, reference.old, damping, mode);
            std::swap(reference.cur, reference.old);
            const bool compose = tick % 50 == 0;
            // The reference has already exchanged its fields, so its newest state is in cur. The
            // kernels' tick composes before the exchange below, yet from the same state.
            if (compose) ComposeFrameReference(reference.cur, background, reference.shown.Rows());
            for (std::size_t i = 0; i < fast.size(); ++i) {
                if (compose) {
                    fast[i]->tick(water[i].cur, water[i].old, damping, mode, background,
                                  water[i].shown.Rows());
                } else {
                    fast[i]->step(water[i].cur, water[i].old, damping, mode);
                }
                std::swap(water[i].cur, water[i].old);
                ASSERT_EQ(water[i].cur, reference.cur)
                    << fast[i]->name << " mode " << mode << " tick " << tick;
                if (compose) {
                    ASSERT_TRUE(water[i].shown == reference.shown)
                        << fast[i]->name << " mode " << mode << " tick " << tick;
                }
            }
        }
    }
}

}  // namespace
}  // namespace kt
