#include "pond/pond.h"

#include <gtest/gtest.h>

#include "render/backgrounds.h"
#include "render/frame.h"
#include "sim/drop.h"
#include "sim/wave_step.h"

namespace kt {
namespace {

TEST(Pond, StartsAsTheWindowAfterShowing) {
    const TPond pond;
    EXPECT_EQ(pond.Settings(), TSettings{});
    EXPECT_EQ(pond.Radius(), 20);
    EXPECT_EQ(pond.Damping(), 0.002f);
    EXPECT_EQ(pond.CurField(), THeightField{});
    EXPECT_EQ(pond.OldField(), THeightField{});
    EXPECT_EQ(pond.Background(), TexturedPicture());
    EXPECT_EQ(pond.Shown(), TexturedPicture());
}

TEST(Pond, SettingsGiveRadiusAndThousandthsOfDamping) {
    struct Case {
        int strength, damping;
        float expected;
    };
    const Case cases[] = {{1, 0, 0.0f}, {20, 2, 0.002f}, {33, 7, 0.007f}, {50, 100, 0.1f}};
    TPond pond;
    for (const Case& c : cases) {
        pond.ChangeSettings(c.strength, c.damping);
        EXPECT_EQ(pond.Radius(), c.strength);
        EXPECT_EQ(pond.Damping(), c.expected) << c.damping;
    }
}

TEST(Pond, SelectBackgroundChoosesAndShowsThePicture) {
    struct Case {
        bool plain;
        const TPicture& picture;
    };
    const Case cases[] = {{true, PlainPicture()}, {false, TexturedPicture()}};
    TPond pond;
    for (const Case& c : cases) {
        pond.SelectBackground(c.plain);
        EXPECT_EQ(pond.Settings().plainBackground, c.plain);
        EXPECT_EQ(pond.Background(), c.picture) << c.plain;
        EXPECT_EQ(pond.Shown(), c.picture) << c.plain;
    }
}

// Each tick steps into OldField, exchanges the fields, composes the new state
// over the background and draws the obstacle: the pond's fast kernels end
// where the plain step, exchange, frame and drawing do.
TEST(Pond, StepWaveIsStepExchangeFrameAndObstacle) {
    for (TObstacleMode mode : {omNone, omSquare, omSlit}) {
        TPond pond;
        pond.SetObstacle(mode);
        pond.DropAt(90, 140, kDropAmplitude);
        pond.DropAt(200, 40, -70);
        THeightField cur{}, old{};
        StampDrop(old, 90, 140, 20, kDropAmplitude);
        StampDrop(old, 200, 40, 20, -70);
        for (int i = 0; i < 40; ++i) {
            pond.StepWave();
            StepWaveReference(cur, old, 0.002f, TObstacleMask(kObstacles[mode]));
            std::swap(cur, old);
        }
        TPicture expected;
        expected.CopyFrom(TexturedPicture());  // the frame keeps each pixel's fourth byte
        ComposeFrameReference(cur, TexturedPicture(), expected.Rows());
        DrawObstacle(kObstacles[mode], expected.Rows());
        EXPECT_EQ(pond.CurField(), cur) << mode;
        EXPECT_EQ(pond.OldField(), old) << mode;
        EXPECT_EQ(pond.Shown(), expected) << mode;
        EXPECT_EQ(pond.Background(), TexturedPicture());
    }
}

TEST(Pond, ABatchOfTicksShowsWhatEveryFrameWould) {
    TPond every, batch;
    for (TPond* pond : {&every, &batch}) {
        pond->SetObstacle(omSlit);
        pond->DropAt(100, 128, kDropAmplitude);
    }
    for (int i = 0; i < 30; ++i) every.StepWave();
    batch.StepWave(29);
    EXPECT_NE(batch.Shown(), every.Shown());
    batch.StepWave(1);
    EXPECT_EQ(batch.CurField(), every.CurField());
    EXPECT_EQ(batch.OldField(), every.OldField());
    EXPECT_EQ(batch.Shown(), every.Shown());
}

TEST(Pond, BackgroundChangeKeepsTheWaves) {
    TPond pond;
    pond.DropAt(128, 128, kDropAmplitude);
    pond.StepWave(10);
    const THeightField cur = pond.CurField();
    pond.SelectBackground(true);
    EXPECT_EQ(pond.CurField(), cur);
    EXPECT_EQ(pond.Shown(), PlainPicture());
    pond.StepWave();
    EXPECT_NE(pond.Shown(), PlainPicture());
}

TEST(Pond, ResetShowsBackgroundKeepsSettingsAndClearsFields) {
    TPond pond;
    pond.ChangeSettings(7, 40);
    pond.SetObstacle(omSlit);
    pond.DropAt(30, 30, kDropAmplitude);
    pond.StepWave();
    pond.Reset();
    EXPECT_EQ(pond.Radius(), 7);
    EXPECT_EQ(pond.Damping(), 0.04f);
    EXPECT_EQ(pond.Shown(), TexturedPicture());  // no obstacle until the next frame
    EXPECT_EQ(pond.CurField(), THeightField{});
    EXPECT_EQ(pond.OldField(), THeightField{});
}

// Calm water: ticks of two zero fields change nothing but the frame after a
// change of background, obstacle or a reset, so the pond skips them; what it
// shows is what ticking would show, and it wakes at the next drop.
TEST(Pond, CalmWaterIsStillAndShowsWhatTickingWould) {
    TPond pond;
    EXPECT_FALSE(pond.Still());  // the start shows no frame yet
    pond.StepWave();
    EXPECT_TRUE(pond.Still());

    pond.SetObstacle(omSquare);
    EXPECT_FALSE(pond.Still());
    pond.StepWave(1'000'000'000);  // at once: nothing is stepped
    EXPECT_TRUE(pond.Still());
    TPicture expected;
    expected.CopyFrom(TexturedPicture());
    DrawObstacle(kObstacles[omSquare], expected.Rows());
    EXPECT_EQ(pond.Shown(), expected);

    pond.SelectBackground(true);
    EXPECT_FALSE(pond.Still());
    pond.StepWave();
    EXPECT_TRUE(pond.Still());

    pond.DropAt(60, 60, kDropAmplitude);
    EXPECT_FALSE(pond.Still());
    pond.StepWave();
    EXPECT_NE(pond.CurField(), THeightField{});
}

// A drop that writes no height (outside the field, or of amplitude 0) wakes
// the pond, which finds itself calm again within 64 ticks; a drop into the
// border band, which the step never clears, keeps it awake.
TEST(Pond, DropsThatLeaveTheWaterCalmLetItBeStillAgain) {
    struct Case {
        int x, y, amplitude;
        bool still;
    };
    const Case cases[] = {{-100, 40, 16, true}, {128, 128, 0, true}, {0, 100, 16, false}};
    for (const Case& c : cases) {
        TPond pond;
        pond.ChangeSettings(1, 2);
        pond.StepWave();
        pond.DropAt(c.x, c.y, c.amplitude);
        EXPECT_FALSE(pond.Still());
        pond.StepWave(64);
        EXPECT_EQ(pond.Still(), c.still) << c.x << "," << c.y;
    }
}

}  // namespace
}  // namespace kt
