#include "pond/pond.h"

#include <gtest/gtest.h>

#include <climits>

#include "render/backgrounds.h"
#include "render/frame.h"
#include "sim/drop.h"
#include "sim/wave_step.h"

namespace kt {
namespace {

TEST(Pond, StartsAsTheWindowAfterShowing) {
    TPond pond;
    EXPECT_EQ(pond.BackgroundKey, "s03");
    EXPECT_EQ(pond.Radius, 20);
    EXPECT_EQ(pond.Damping, 0.002f);
    EXPECT_EQ(pond.ObstacleMode, omNone);
    EXPECT_EQ(*pond.CurField, THeightField{});
    EXPECT_EQ(*pond.OldField, THeightField{});
    EXPECT_EQ(pond.Background, TexturedPicture());
    EXPECT_EQ(pond.Shown, TexturedPicture());
}

TEST(Pond, ReadSettingsConvertsTheControlValues) {
    TPond pond;
    for (int k = 0; k <= 100; ++k) {
        pond.ReadSettings(1 + k % 50, k);
        EXPECT_EQ(pond.Radius, 1 + k % 50);
        EXPECT_EQ(pond.Damping, static_cast<float>(k / 1000.0L)) << k;
    }
    pond.ReadSettings(50, 100);
    EXPECT_EQ(pond.Damping, 0.1f);
}

TEST(Pond, BackgroundKeyChoosesThePicture) {
    struct Case {
        const char* key;
        const TPicture& picture;
    };
    const Case cases[] = {{"s03", TexturedPicture()},
                          {"s04", PlainPicture()},
                          {"", PlainPicture()},
                          {"S03", PlainPicture()}};
    for (const Case& c : cases) {
        TPond pond;
        pond.BackgroundKey = c.key;
        pond.LoadBackground();
        EXPECT_EQ(pond.Background, c.picture) << c.key;
        EXPECT_EQ(pond.Shown, c.picture) << c.key;
    }
}

TEST(Pond, StepComputesIntoOldFieldThenSwapsAndComposes) {
    TPond pond;
    pond.ObstacleMode = omSquare;
    pond.DropAt(60, 60, kDropAmplitude);
    pond.StepWave();
    pond.StepWave();
    // The same two steps done by hand on copies of the fields.
    THeightField cur{}, old{};
    StampDrop(old, 60, 60, 20, kDropAmplitude);
    StepWaveReference(cur, old, 0.002f, omSquare);
    StepWaveReference(old, cur, 0.002f, omSquare);
    EXPECT_EQ(*pond.CurField, cur);
    EXPECT_EQ(*pond.OldField, old);
    TPicture expected;
    expected.CopyFrom(TexturedPicture());
    ComposeFrameReference(cur, TexturedPicture(), expected.Rows());
    DrawObstacle(omSquare, expected.Rows());
    EXPECT_EQ(pond.Shown, expected);
    EXPECT_EQ(pond.Background, TexturedPicture());
}

// StepWave runs the step and the composition in one pass where the kernels
// allow; it ends as the plain step followed by RenderFrame would.
TEST(Pond, StepWaveEndsAsTheStepThenRenderFrameWould) {
    TPond pond, byHand;
    for (TPond* p : {&pond, &byHand}) {
        p->ObstacleMode = omSlit;
        p->DropAt(90, 140, kDropAmplitude);
        p->DropAt(200, 40, -70);
    }
    for (int i = 0; i < 40; ++i) {
        pond.StepWave();
        StepWaveReference(*byHand.CurField, *byHand.OldField, byHand.Damping, omSlit);
        byHand.RenderFrame();
    }
    EXPECT_EQ(*pond.CurField, *byHand.CurField);
    EXPECT_EQ(*pond.OldField, *byHand.OldField);
    EXPECT_EQ(pond.Shown, byHand.Shown);
    EXPECT_NE(pond.Shown, pond.Background);
}

TEST(Pond, UnseenTicksEndingInAFrameShowWhatEveryFrameWould) {
    TPond every, unseen;
    for (TPond* pond : {&every, &unseen}) {
        pond->ObstacleMode = omSlit;
        pond->DropAt(100, 128, kDropAmplitude);
    }
    for (int i = 0; i < 30; ++i) every.StepWave();
    for (int i = 0; i < 29; ++i) unseen.StepWaveUnseen();
    EXPECT_NE(unseen.Shown, every.Shown);
    unseen.StepWave();
    EXPECT_EQ(*unseen.CurField, *every.CurField);
    EXPECT_EQ(*unseen.OldField, *every.OldField);
    EXPECT_EQ(unseen.Shown, every.Shown);
}

TEST(Pond, BackgroundChangeKeepsTheWaves) {
    TPond pond;
    pond.DropAt(128, 128, kDropAmplitude);
    for (int i = 0; i < 10; ++i) pond.StepWave();
    const THeightField cur = *pond.CurField;
    pond.SelectBackground(true);
    EXPECT_EQ(*pond.CurField, cur);
    EXPECT_EQ(pond.Shown, PlainPicture());
}

TEST(Pond, ResetShowsBackgroundReadsSettingsAndClearsFields) {
    TPond pond;
    pond.ObstacleMode = omSlit;
    pond.DropAt(30, 30, kDropAmplitude);
    pond.StepWave();
    pond.Reset(7, 40);
    EXPECT_EQ(pond.Radius, 7);
    EXPECT_EQ(pond.Damping, 0.04f);
    EXPECT_EQ(pond.Shown, TexturedPicture());
    EXPECT_EQ(*pond.CurField, THeightField{});
    EXPECT_EQ(*pond.OldField, THeightField{});
}

TEST(CellOfView, HalvesTowardZero) {
    EXPECT_EQ(CellOfView(-3), -1);
    EXPECT_EQ(CellOfView(-1), 0);
    EXPECT_EQ(CellOfView(0), 0);
    EXPECT_EQ(CellOfView(511), 255);
    EXPECT_EQ(CellOfView(INT_MIN), INT_MIN / 2);
}

}  // namespace
}  // namespace kt
