// Every fast kernel writes exactly what the plain reference writes: one test
// for each level, skipped where the processor lacks it.
#include "kernels/kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "kernels/fastest.h"
#include "pond/pond.h"
#include "render/backgrounds.h"
#include "sim/drop.h"
#include "sim/walls.h"
#include "tests/support/fields.h"
#include "tests/support/levels.h"

namespace kt {
namespace {

using test::CellMismatches;
using test::FillRandom;

TEST(Kernels, ChoosesTheHighestSupportedLevelOrTheLevelOrVariantAsked) {
    TKernelLevel highest = TKernelLevel::Plain;
    for (const TKernels& kernels : AllKernels()) {
        if (Supported(kernels)) highest = kernels.level;
    }
    const TKernels& chosen = ChooseKernels(nullptr);
    EXPECT_EQ(chosen.level, highest);
    EXPECT_TRUE(Supported(chosen));
    // The measured choice is made once: asked again, the same variant.
    EXPECT_EQ(&ChooseKernels("fastest please"), &chosen);
    EXPECT_EQ(&ChooseKernels(LevelName(highest)), &chosen);
    EXPECT_EQ(&ChooseKernels("plain"), &AllKernels()[0]);
    for (const TKernels& kernels : AllKernels()) {
        SCOPED_TRACE(kernels.name);
        if (Supported(kernels)) {
            EXPECT_EQ(&ChooseKernels(kernels.name), &kernels);
            EXPECT_EQ(ChooseKernels(LevelName(kernels.level)).level, kernels.level);
        } else {
            EXPECT_EQ(&ChooseKernels(kernels.name), &chosen);
            EXPECT_EQ(&ChooseKernels(LevelName(kernels.level)), &chosen);
        }
    }
    EXPECT_TRUE(Supported(ActiveKernels()));
}

// A tick that does the plain tick's work four times over.
void SlowTick(const THeightField& cur, THeightField& old, float damping, const TObstacleMask& mask,
              const TPicture& background, TPixelRows shown) {
    for (int i = 0; i < 4; ++i) AllKernels()[0].tick(cur, old, damping, mask, background, shown);
}

TEST(Kernels, MeasuresWhichVariantIsFaster) {
    TKernels slow = AllKernels()[0];
    slow.tick = SlowTick;
    const TKernels& fast = AllKernels()[0];
    using TVariants = std::vector<const TKernels*>;
    for (const TVariants& variants : {TVariants{&slow, &fast}, TVariants{&fast, &slow}}) {
        EXPECT_EQ(&Fastest(variants), &fast);
    }
}

using KernelLevel = test::TLevelTest;

INSTANTIATE_TEST_SUITE_P(Fast, KernelLevel, testing::ValuesIn(test::FastLevels()), test::LevelName);

// Every reachable neighbour sum and old height, for every damping the control
// offers: 79 million cells a level. At AVX-512 the cells with small |S - 6 old|
// take the integer path and the rest the float path, and the chunks at the
// bounds mix both, for every damping whose integer path is worth taking.
TEST_P(KernelLevel, CellArithmeticMatchesForEverySumOldHeightAndDamping) {
    int mismatches = 0;
    for (int k = 0; k <= 100; ++k) {
        mismatches += CellMismatches(GetParam().nextHeights, DampingOfControl(k));
    }
    EXPECT_EQ(mismatches, 0);
}

TEST_P(KernelLevel, StepMatchesTheReferenceOnRandomFields) {
    std::mt19937 random(20261215);
    auto cur = std::make_unique<THeightField>();
    auto old = std::make_unique<THeightField>();
    auto expected = std::make_unique<THeightField>();
    auto actual = std::make_unique<THeightField>();
    std::uniform_real_distribution<float> anyDamping(0.0f, 0.1f);
    for (TObstacleMode mode : {omNone, omSquare, omSlit}) {
        // The control's extremes, some in between, and dampings it never offers.
        for (float damping : {0.0f, DampingOfControl(1), DampingOfControl(2), DampingOfControl(37),
                              DampingOfControl(100), anyDamping(random), anyDamping(random)}) {
            FillRandom(*cur, random);
            FillRandom(*old, random);
            *expected = *old;
            *actual = *old;
            StepWaveReference(*cur, *expected, damping, MaskOf(mode));
            GetParam().step(*cur, *actual, damping, MaskOf(mode));
            ASSERT_EQ(*actual, *expected) << "mode " << mode << " damping " << damping;
        }
    }
}

// A damping the control never offers, at which b - b * damping rounded first
// to double and then to single lands one unit in the last place away from the
// once-rounded value, and on the other side of a half: a level without fused
// multiply-add must not damp this way here.
TEST_P(KernelLevel, StepMatchesTheReferenceWhereRoundingTwiceWouldNot) {
    const float damping = 0x1.7fd006p-25f;
    const int sum = 1281, oldHeight = -128;
    const float b = static_cast<float>(sum) / 6.0f - static_cast<float>(oldHeight);
    const double wide = b;
    ASSERT_EQ(std::nearbyint(static_cast<float>(wide - wide * damping)), 342.0f);
    ASSERT_EQ(NextHeight(sum, oldHeight, damping), 341);

    // Cell (100, 60) gets that sum and old height: ten neighbours 127, one 11.
    test::TFieldPair fields;
    const int neighbours[12][2] = {{0, -2}, {-1, -1}, {0, -1}, {1, -1}, {-2, 0}, {-1, 0},
                                   {1, 0},  {2, 0},   {-1, 1}, {0, 1},  {1, 1},  {0, 2}};
    for (int i = 0; i < 11; ++i) {
        SetCell(*fields.cur, 100 + neighbours[i][0], 60 + neighbours[i][1], i < 10 ? 127 : 11);
    }
    SetCell(*fields.old, 100, 60, oldHeight);
    THeightField expected = *fields.old;
    StepWaveReference(*fields.cur, expected, damping, MaskOf(omNone));
    GetParam().step(*fields.cur, *fields.old, damping, MaskOf(omNone));
    EXPECT_EQ(GetCell(*fields.old, 100, 60), 341 - 256);
    EXPECT_EQ(*fields.old, expected);
}

TEST_P(KernelLevel, FrameMatchesTheReferenceOnRandomFieldsAndPictures) {
    std::mt19937 random(7);
    auto cur = std::make_unique<THeightField>();
    TPicture background, expected, actual;
    for (int round = 0; round < 6; ++round) {
        FillRandom(*cur, random);
        if (round == 0) cur->fill(0);
        FillRandom(background, random);
        FillRandom(expected, random);
        actual.CopyFrom(expected);
        ComposeFrameReference(*cur, background, expected.Rows());
        GetParam().frame(*cur, background, actual.Rows());
        ASSERT_TRUE(actual == expected) << "round " << round;
    }
}

TEST_P(KernelLevel, TickMatchesTheReferenceStepThenFrameOnRandomFields) {
    std::mt19937 random(31);
    auto cur = std::make_unique<THeightField>();
    auto expectedField = std::make_unique<THeightField>();
    auto actualField = std::make_unique<THeightField>();
    TPicture background, expected, actual;
    for (TObstacleMode mode : {omNone, omSquare, omSlit}) {
        for (float damping : {DampingOfControl(0), DampingOfControl(2), DampingOfControl(100)}) {
            FillRandom(*cur, random);
            FillRandom(*expectedField, random);
            *actualField = *expectedField;
            FillRandom(background, random);
            FillRandom(expected, random);
            actual.CopyFrom(expected);
            StepWaveReference(*cur, *expectedField, damping, MaskOf(mode));
            ComposeFrameReference(*expectedField, background, expected.Rows());
            GetParam().tick(*cur, *actualField, damping, MaskOf(mode), background, actual.Rows());
            ASSERT_EQ(*actualField, *expectedField) << "mode " << mode << " damping " << damping;
            ASSERT_TRUE(actual == expected) << "mode " << mode << " damping " << damping;
        }
    }
}

// A mask of any cells, from a rule for each cell.
template <class TMasks>
TObstacleMask MaskWhere(TMasks&& masks) {
    auto cells = std::make_unique<std::array<bool, kFieldCells>>();
    for (int y = 0; y < kFieldSize; ++y) {
        for (int x = 0; x < kFieldSize; ++x) (*cells)[x + kFieldSize * y] = masks(x, y);
    }
    return TObstacleMask(std::span<const bool, kFieldCells>(*cells));
}

// Walls as the brush draws them: random strokes, some ending off the field.
TWalls DrawnStrokesWalls(unsigned seed) {
    TWalls walls;
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> cell(-10, 265);
    for (int stroke = 0; stroke < 12; ++stroke) {
        int x = cell(random), y = cell(random);
        for (int leg = 0; leg < 4; ++leg) {
            const int toX = cell(random), toY = cell(random);
            for (const auto& [walkX, walkY] : LineWalk(x, y, toX, toY, kBrushRadius)) {
                for (const TCellRectangle& rectangle : BrushRectangles(walkX, walkY)) {
                    walls.Set(rectangle, stroke % 4 != 3);
                }
            }
            x = toX;
            y = toY;
        }
    }
    return walls;
}

TObstacleMask DrawnStrokes(unsigned seed) {
    return DrawnStrokesWalls(seed).Mask();
}

// Walls in the border band, along its inner edge and at the field's edges.
TWalls DrawnAtTheEdgesWalls() {
    TWalls walls;
    for (const TCellRectangle& rectangle : {TCellRectangle{0, 0, 255, 0},
                                            {0, 0, 1, 255},
                                            {2, 2, 2, 2},
                                            {253, 40, 253, 90},
                                            {254, 100, 300, 101},
                                            {-5, 253, 130, 253},
                                            {60, 254, 70, 260},
                                            {2, 120, 3, 140}}) {
        walls.Set(rectangle, true);
    }
    return walls;
}

TObstacleMask DrawnAtTheEdges() {
    return DrawnAtTheEdgesWalls().Mask();
}

struct TNamedMask {
    std::string name;
    TObstacleMask mask;
};

// Masks of every shape, not only the built-in obstacles' blocks: random cells
// at several densities (nearly every row its own table), lone cells at both
// sides of the kernels' chunk edges, patterns that alternate cell by cell,
// everything masked.
const std::vector<TNamedMask>& AnyMasks() {
    static const std::vector<TNamedMask> masks = [] {
        std::vector<TNamedMask> built;
        built.push_back({"square", MaskOf(omSquare)});
        built.push_back({"slit", MaskOf(omSlit)});
        std::mt19937 random(5150);
        for (const int percent : {1, 10, 50, 90}) {
            std::bernoulli_distribution masked(percent / 100.0);
            built.push_back({"random " + std::to_string(percent) + " %",
                             MaskWhere([&](int, int) { return masked(random); })});
        }
        built.push_back({"one cell", MaskWhere([](int x, int y) { return x == 100 && y == 60; })});
        built.push_back({"chunk edges", MaskWhere([](int x, int y) {
                             const bool edge = x % 16 == 15 || x % 16 == 0;
                             return edge && (x / 8 + y) % 7 == 0;
                         })});
        built.push_back({"checker", MaskWhere([](int x, int y) { return (x + y) % 2 == 0; })});
        built.push_back({"every other row", MaskWhere([](int, int y) { return y % 2 == 0; })});
        built.push_back({"every third column", MaskWhere([](int x, int) { return x % 3 == 0; })});
        built.push_back({"everything", MaskWhere([](int, int) { return true; })});
        built.push_back({"drawn strokes", DrawnStrokes(8)});
        built.push_back({"drawn walls at the edges", DrawnAtTheEdges()});
        // Each again with the open edges' layer, whose rows reach from a
        // few columns at each end to the whole row.
        const std::size_t closed = built.size();
        for (std::size_t i = 0; i < closed; ++i) {
            built.push_back({built[i].name + ", open edges", built[i].mask.WithOpenEdges()});
        }
        built.push_back({"open edges", TObstacleMask().WithOpenEdges()});
        return built;
    }();
    return masks;
}

TEST_P(KernelLevel, StepAndTickMatchTheReferenceForAnyMask) {
    std::mt19937 random(404);
    auto cur = std::make_unique<THeightField>();
    auto expectedField = std::make_unique<THeightField>();
    auto actualField = std::make_unique<THeightField>();
    auto before = std::make_unique<THeightField>();
    TPicture background, expected, actual;
    FillRandom(background, random);
    for (const TNamedMask& mask : AnyMasks()) {
        // The integer path's dampings and the float path's, and one the
        // control never offers.
        for (float damping : {DampingOfControl(0), DampingOfControl(2), DampingOfControl(37),
                              DampingOfControl(100), 0.0123f}) {
            SCOPED_TRACE(testing::Message() << mask.name << ", damping " << damping);
            FillRandom(*cur, random);
            FillRandom(*expectedField, random);
            *actualField = *expectedField;
            *before = *expectedField;
            StepWaveReference(*cur, *expectedField, damping, mask.mask);
            GetParam().step(*cur, *actualField, damping, mask.mask);
            ASSERT_EQ(*actualField, *expectedField);

            *actualField = *before;
            FillRandom(expected, random);
            actual.CopyFrom(expected);
            ComposeFrameReference(*expectedField, background, expected.Rows());
            GetParam().tick(*cur, *actualField, damping, mask.mask, background, actual.Rows());
            ASSERT_EQ(*actualField, *expectedField);
            ASSERT_TRUE(actual == expected);
        }
    }
}

// A 64-bit digest of a field or picture, eight bytes at a time.
std::uint64_t Digest(std::span<const std::byte> bytes) {
    std::uint64_t digest = 0xcbf29ce484222325u;
    for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        digest = (digest ^ word) * 0x100000001b3u;
    }
    return digest;
}

std::uint64_t Digest(const THeightField& field) {
    return Digest(std::as_bytes(std::span(field)));
}

std::uint64_t Digest(const TPicture& picture) {
    return Digest(std::as_bytes(picture.Bytes()));
}

// Thousands of ticks of a running ripple: drops every 150 ticks, mostly steps
// alone, as when frames go unseen, and every fiftieth a whole tick with its
// frame. Calls check(tick, CurField, the frame or nullptr) after each, up
// to the first fatal failure.
template <class TCheck>
void PlayRipple(const TKernels& kernels, TObstacleMode mode, TCheck&& check) {
    const TPicture& background = mode == omSlit ? PlainPicture() : TexturedPicture();
    const float damping = DampingOfControl(mode == omNone ? 0 : 2);
    test::TFieldPair fields;
    TPicture shown;
    for (int tick = 0; tick < 2000; ++tick) {
        if (tick % 150 == 0) {
            StampDrop(*fields.old, 20 + (tick * 37) % 220, 30 + (tick * 53) % 200, 5 + tick % 40,
                      tick % 300 == 0 ? 16 : -70);
        }
        const bool compose = tick % 50 == 0;
        if (compose) {
            kernels.tick(*fields.cur, *fields.old, damping, MaskOf(mode), background, shown.Rows());
            std::swap(fields.cur, fields.old);
        } else {
            fields.Step(kernels.step, damping, MaskOf(mode));
        }
        check(tick, *fields.cur, compose ? &shown : nullptr);
        if (testing::Test::HasFatalFailure()) return;
    }
}

// The ripple by the plain reference, once for every level: the digest of
// CurField after each tick and of each frame, for each obstacle.
struct TReferenceRipple {
    std::vector<std::uint64_t> fields[kObstacleModes];
    std::vector<std::uint64_t> frames[kObstacleModes];
};

const TReferenceRipple& ReferenceRipple() {
    static const TReferenceRipple ripple = [] {
        TReferenceRipple run;
        for (TObstacleMode mode : {omNone, omSquare, omSlit}) {
            PlayRipple(ChooseKernels("plain"), mode,
                       [&](int, const THeightField& cur, const TPicture* shown) {
                           run.fields[mode].push_back(Digest(cur));
                           if (shown != nullptr) run.frames[mode].push_back(Digest(*shown));
                       });
        }
        return run;
    }();
    return ripple;
}

// The ripple at this level, compared with the reference's at every tick.
TEST_P(KernelLevel, ChainedTicksStayIdentical) {
    const TReferenceRipple& reference = ReferenceRipple();
    for (TObstacleMode mode : {omNone, omSquare, omSlit}) {
        std::size_t frame = 0;
        PlayRipple(GetParam(), mode, [&](int tick, const THeightField& cur, const TPicture* shown) {
            ASSERT_EQ(Digest(cur), reference.fields[mode][tick])
                << "mode " << mode << " tick " << tick;
            if (shown != nullptr) {
                ASSERT_EQ(Digest(*shown), reference.frames[mode][frame++])
                    << "mode " << mode << " tick " << tick;
            }
        });
        if (HasFatalFailure()) return;
    }
}

// Walls drawn and erased while the water runs, through ponds at this level
// and at the plain one: the fields after every batch of ticks and the frame
// with the walls drawn over it stay identical, the walls touching the border
// band and the edges too.
TEST_P(KernelLevel, PondsWithWallsDrawnWhileTheWaterRunsStayIdentical) {
    TPond fast(GetParam());
    TPond plain(ChooseKernels("plain"));
    const TWalls strokes = DrawnStrokesWalls(99);
    const TWalls edges = DrawnAtTheEdgesWalls();
    std::mt19937 random(2026);
    std::uniform_int_distribution<int> cell(-3, 258);
    for (TPond* pond : {&fast, &plain}) pond->SetObstacle(omWalls);
    for (int round = 0; round < 120; ++round) {
        SCOPED_TRACE(round);
        // The same changes to both: a copied row of walls, a brush, a drop.
        const int y = static_cast<int>(random() % kFieldSize);
        const TWalls& source = round % 2 == 0 ? strokes : edges;
        const int cx = cell(random), cy = cell(random);
        const bool erase = random() % 3 == 0;
        const int dropX = cell(random), dropY = cell(random);
        for (TPond* pond : {&fast, &plain}) {
            for (int x = 0; x < kFieldSize; ++x) pond->SetWalls({x, y, x, y}, source.Wall(x, y));
            for (const TCellRectangle& rectangle : BrushRectangles(cx, cy)) {
                pond->SetWalls(rectangle, !erase);
            }
            if (round % 10 == 0) pond->DropAt(dropX, dropY, round % 20 == 0 ? 16 : -90);
            pond->StepWave(1 + round % 4);
        }
        ASSERT_EQ(fast.CurField(), plain.CurField());
        ASSERT_EQ(fast.OldField(), plain.OldField());
        ASSERT_TRUE(fast.Shown() == plain.Shown());
    }
}

}  // namespace
}  // namespace kt
