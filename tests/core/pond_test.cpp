/*
 * Drives a pond through its public calls and checks the heights, settings and pictures it exposes
 * afterwards. For the waves, the expected state is built beside it from the plain pieces: drops
 * stamped into the older field, a reference step, an exchange of the fields, then a composed frame
 * with the obstacle drawn on top. The remaining tests pin which calls refresh the shown picture
 * and which leave it or the waves alone.
 */
#include "pond/pond.h"

#include <gtest/gtest.h>

#include "render/backgrounds.h"
#include "render/frame.h"
#include "sim/drop.h"
#include "sim/wave_step.h"

namespace kt {
namespace {

TEST(Pond, StartsAsTheWindowAfterShowing) {
    const TPond pond(20, 2);
    EXPECT_EQ(pond.BackgroundKey(), "s03");
    EXPECT_EQ(pond.Radius(), 20);
    EXPECT_EQ(pond.Damping(), 0.002f);
    EXPECT_EQ(pond.CurField(), THeightField{});
    EXPECT_EQ(pond.OldField(), THeightField{});
    EXPECT_EQ(pond.Background(), TexturedPicture());
    EXPECT_EQ(pond.Shown(), TexturedPicture());
}

// One pond takes all the cases in turn, so each call must replace both settings. The floats are
// compared exactly: 7 has to give the very float 0.007f, not one close to it.
TEST(Pond, ReadSettingsTakesRadiusAndThousandthsOfDamping) {
    struct Case {
        int strength, damping;
        float expected;
    };
    const Case cases[] = {{1, 0, 0.0f}, {20, 2, 0.002f}, {33, 7, 0.007f}, {50, 100, 0.1f}};
    TPond pond(20, 2);
    for (const Case& c : cases) {
        pond.ReadSettings(c.strength, c.damping);
        EXPECT_EQ(pond.Radius(), c.strength);
        EXPECT_EQ(pond.Damping(), c.expected) << c.damping;
    }
}

TEST(Pond, SelectBackgroundChoosesKeyAndPictureAndShowsIt) {
    struct Case {
        bool plain;
        const char* key;
        const TPicture& picture;
    };
    // The plain picture comes first because a new pond already shows the textured one, which would
    // let that case pass without any change.
    const Case cases[] = {{true, "s04", PlainPicture()}, {false, "s03", TexturedPicture()}};
    TPond pond(20, 2);
    for (const Case& c : cases) {
        pond.SelectBackground(c.plain);
        EXPECT_EQ(pond.BackgroundKey(), c.key);
        EXPECT_EQ(pond.Background(), c.picture) << c.key;
        EXPECT_EQ(pond.Shown(), c.picture) << c.key;
    }
}

// Each tick steps into OldField, exchanges the fields, composes the new state
// over the background and draws the obstacle: the pond's fast kernels end
// where the plain step, exchange, frame and drawing do.
TEST(Pond, StepWaveIsStepExchangeFrameAndObstacle) {
    for (TObstacleMode mode : {omNone, omSquare, omSlit}) {
        TPond pond(20, 2);
        pond.DropAt(90, 140, kDropAmplitude);
        pond.DropAt(200, 40, -70);
        THeightField cur{}, old{};
        // The radius of 20 matches the first constructor argument, and 0.002f below matches its
        // second, 2 thousandths. Drops go into the older field, which the next step reads and
        // overwrites.
        StampDrop(old, 90, 140, 20, kDropAmplitude);
        StampDrop(old, 200, 40, 20, -70);
        for (int i = 0; i < 40; ++i) {
            pond.StepWave(mode);
            StepWaveReference(cur, old, 0.002f, mode);
            std::swap(cur, old);
        }
        TPicture expected;
        expected.CopyFrom(TexturedPicture());  // the frame keeps each pixel's fourth byte
        // Composing once after the last step is enough, although the pond composes on each of its
        // 40 ticks: a frame depends on the current heights and the background, not on earlier
        // frames.
        ComposeFrameReference(cur, TexturedPicture(), expected.Rows());
        // The obstacle is drawn last, since composing would paint over it.
        DrawObstacle(mode, expected.Rows());
        EXPECT_EQ(pond.CurField(), cur) << mode;
        EXPECT_EQ(pond.OldField(), old) << mode;
        EXPECT_EQ(pond.Shown(), expected) << mode;
        EXPECT_EQ(pond.Background(), TexturedPicture());
    }
}

TEST(Pond, UnseenTicksEndingInAFrameShowWhatEveryFrameWould) {
    TPond every(20, 2), unseen(20, 2);
    every.DropAt(100, 128, kDropAmplitude);
    unseen.DropAt(100, 128, kDropAmplitude);
    for (int i = 0; i < 30; ++i) every.StepWave(omSlit);
    for (int i = 0; i < 29; ++i) unseen.StepWaveUnseen(omSlit);
    // After 29 unseen ticks the picture must still lag behind. This proves that StepWaveUnseen
    // leaves it alone, and that the equality at the end comes from the one StepWave that completes
    // the 30.
    EXPECT_NE(unseen.Shown(), every.Shown());
    unseen.StepWave(omSlit);
    EXPECT_EQ(unseen.CurField(), every.CurField());
    EXPECT_EQ(unseen.OldField(), every.OldField());
    EXPECT_EQ(unseen.Shown(), every.Shown());
}

TEST(Pond, BackgroundChangeKeepsTheWaves) {
    TPond pond(20, 2);
    pond.DropAt(128, 128, kDropAmplitude);
    for (int i = 0; i < 10; ++i) pond.StepWave(omNone);
    // This must be a copy, not a reference, or the comparison after the background change would
    // set the field against itself.
    const THeightField cur = pond.CurField();
    pond.SelectBackground(true);
    EXPECT_EQ(pond.CurField(), cur);
    EXPECT_EQ(pond.Shown(), PlainPicture());
    // The bare background stays visible only until the next frame, which brings the surviving
    // ripples back over it.
    pond.StepWave(omNone);
    EXPECT_NE(pond.Shown(), PlainPicture());
}

TEST(Pond, ResetShowsBackgroundReadsSettingsAndClearsFields) {
    TPond pond(20, 2);
    pond.DropAt(30, 30, kDropAmplitude);
    pond.StepWave(omSlit);
    pond.Reset(7, 40);
    EXPECT_EQ(pond.Radius(), 7);
    EXPECT_EQ(pond.Damping(), 0.04f);
    EXPECT_EQ(pond.Shown(), TexturedPicture());  // no obstacle until the next frame
    // Both fields have to be cleared: each step computes from the two together, so heights left in
    // either would start the waves again.
    EXPECT_EQ(pond.CurField(), THeightField{});
    EXPECT_EQ(pond.OldField(), THeightField{});
}

}  // namespace
}  // namespace kt
