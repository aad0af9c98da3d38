// The tank's tools through the session's raw input: sources placed, dragged
// and removed by pointers and keys, written so that a replay gives the same
// water; the probe and the screen recording what the fields held, without
// changing the water.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "session/instruments.h"
#include "session/scenario.h"
#include "session/scenario_player.h"
#include "session/session.h"
#include "session/session_state.h"

namespace kt {
namespace {

constexpr int kView = kViewScale;  // view positions a cell

void Replay(TSession& replayed, const std::string& scenario) {
    TScenarioPlayer player(replayed);
    player.Run(ParseScenario(scenario));
}

void ExpectSameWater(const TSession& a, const TSession& b) {
    EXPECT_EQ(a.Settings().tank, b.Settings().tank);
    EXPECT_EQ(a.Pond().CurField(), b.Pond().CurField());
    EXPECT_EQ(a.Pond().OldField(), b.Pond().OldField());
    EXPECT_EQ(a.Pond().Shown(), b.Pond().Shown());
}

// A press places a source with the session's oscillation and drags it; a
// press near it grabs it again; Shift or the secondary button removes the
// nearest. Each press to release is one undo step, and the scenario replays
// every stage exactly.
TEST(TankTools, SourcesArePlacedDraggedAndRemovedByPointers) {
    TSession session;
    session.SetTool(toolSources);
    session.SetOscillation({16, 24, 90});
    session.PointerDown(3, 100 * kView, 80 * kView);
    session.Tick(5);
    session.PointerMove(3, 104 * kView, 80 * kView);
    session.PointerMove(3, 110 * kView + 1, 90 * kView);
    session.PointerUp(3);
    ASSERT_EQ(session.Settings().tank.sources.size(), 1u);
    const TPointSource placed = *session.Settings().tank.sources.begin();
    EXPECT_EQ(placed, (TPointSource{110, 90, {16, 24, 90}}));
    session.Tick(10);

    // Grabbed within kGrabRadius, not at its cell; a second source.
    session.PointerDown(kMousePointer, 112 * kView, 92 * kView);
    session.PointerMove(kMousePointer, 60 * kView, 40 * kView);
    session.PointerUp(kMousePointer);
    session.PointerDown(kMousePointer, 200 * kView, 200 * kView);
    session.PointerUp(kMousePointer);
    ASSERT_EQ(session.Settings().tank.sources.size(), 2u);
    EXPECT_NE(session.Settings().tank.sources.At(60, 40), nullptr);
    session.Tick(10);

    // A dragged source waits rather than pushing another aside.
    session.PointerDown(kMousePointer, 60 * kView, 40 * kView);
    session.PointerMove(kMousePointer, 200 * kView, 200 * kView);
    session.PointerUp(kMousePointer);
    EXPECT_NE(session.Settings().tank.sources.At(60, 40), nullptr);

    // Removed by the secondary button near it, and by Shift.
    session.PointerDown(kMousePointer, 62 * kView, 41 * kView, TButton::Secondary);
    session.PointerUp(kMousePointer);
    EXPECT_EQ(session.Settings().tank.sources.At(60, 40), nullptr);
    session.PointerDown(kMousePointer, 150 * kView, 150 * kView, TButton::Primary, true);
    session.PointerUp(kMousePointer);
    EXPECT_EQ(session.Settings().tank.sources.size(), 1u) << "nothing near: nothing removed";
    session.Tick(7);

    TSession replayed;
    Replay(replayed, session.Scenario());
    ExpectSameWater(replayed, session);

    // Undo takes back the removal, then the drag that waited (no step), then
    // the second source, then the whole first drag from (60, 40) to (110, 90).
    session.Undo();
    EXPECT_NE(session.Settings().tank.sources.At(60, 40), nullptr);
    session.Undo();
    EXPECT_EQ(session.Settings().tank.sources.At(200, 200), nullptr);
    session.Undo();
    EXPECT_NE(session.Settings().tank.sources.At(110, 90), nullptr);
    EXPECT_EQ(session.Settings().tank.sources.size(), 1u);
    session.Tick(3);
    TSession undone;
    Replay(undone, session.Scenario());
    ExpectSameWater(undone, session);
}

// While a source is dragged there is nothing to undo: the step is still open.
TEST(TankTools, ASourceHeldIsAnOpenStepThatAnotherToolCloses) {
    TSession session;
    session.SetTool(toolSources);
    session.PointerDown(kMousePointer, 20, 20);
    session.PointerUp(kMousePointer);
    session.PointerDown(kMousePointer, 20, 20);
    EXPECT_TRUE(session.Grabbing());
    EXPECT_FALSE(session.CanUndo());
    session.PointerUp(kMousePointer);
    EXPECT_TRUE(session.CanUndo());

    // Another tool lets the source go where it is; the pointer then moves
    // nothing of the new tool's.
    session.PointerDown(kMousePointer, 20, 20);
    session.PointerMove(kMousePointer, 60, 20);
    session.SetTool(toolProbe);
    EXPECT_FALSE(session.Grabbing());
    session.PointerMove(kMousePointer, 100, 20);
    session.PointerUp(kMousePointer);
    EXPECT_NE(session.Settings().tank.sources.At(30, 10), nullptr);
    EXPECT_FALSE(session.Probe());
    session.Undo();
    EXPECT_NE(session.Settings().tank.sources.At(10, 10), nullptr);
}

// The keyboard's cursor does what a pointer does: Space places and holds,
// the arrows drag, Shift and Space remove.
TEST(TankTools, TheKeyboardPlacesDragsAndRemovesSources) {
    TSession session;
    session.SetTool(toolSources);
    session.PlaceCursor({50, 50});
    session.KeyDown(TViewKey::Space);
    session.KeyDown(TViewKey::Right, true);
    session.KeyDown(TViewKey::Down);
    session.KeyUp(TViewKey::Space);
    ASSERT_EQ(session.Settings().tank.sources.size(), 1u);
    EXPECT_NE(session.Settings().tank.sources.At(50 + kCursorStride, 51), nullptr);
    session.KeyDown(TViewKey::Space, true);
    session.KeyUp(TViewKey::Space);
    EXPECT_TRUE(session.Settings().tank.sources.empty());
}

// No more than kMostSources stand at once: a press beyond them places nothing.
TEST(TankTools, APressBeyondTheMostSourcesPlacesNone) {
    TSession session;
    session.SetTool(toolSources);
    for (int i = 0; i <= kMostSources; ++i) {
        session.PointerUp(kMousePointer);
        session.PointerDown(kMousePointer, (20 + 12 * i) * kView, 100 * kView);
    }
    EXPECT_EQ(session.Settings().tank.sources.size(), static_cast<std::size_t>(kMostSources));
    EXPECT_FALSE(session.Grabbing());
    EXPECT_TRUE(session.SourceRefused());
    // Said once: the pointer's next event ends it.
    session.PointerUp(kMousePointer);
    EXPECT_FALSE(session.SourceRefused());
    // A press that grabs one standing is no refusal.
    session.PointerDown(kMousePointer, 20 * kView, 100 * kView);
    EXPECT_FALSE(session.SourceRefused());
    EXPECT_TRUE(session.Grabbing());
}

// The oscillation's period and amplitude drive every source and the plane
// wave; phases stay each source's own; the plane wave's phase is always 0,
// as its line and state carry none.
TEST(TankTools, OneOscillationDrivesEverySourceAndTheWave) {
    TSession session;
    session.PlaceSource({40, 40, {12, 20, 0}});
    session.PlaceSource({80, 40, {12, 20, 180}});
    session.SetPlaneWave({sideLeft, {12, 20, 45}});
    EXPECT_EQ(session.Settings().tank.wave.oscillation.phase, 0);
    session.SetOscillation({30, 10, 90});
    const TTankSettings& tank = session.Settings().tank;
    EXPECT_EQ(tank.sources.At(40, 40)->oscillation, (TOscillation{30, 10, 0}));
    EXPECT_EQ(tank.sources.At(80, 40)->oscillation, (TOscillation{30, 10, 180}));
    EXPECT_EQ(tank.wave.oscillation, (TOscillation{30, 10, 0}));
    session.Tick(25);
    TSession replayed;
    Replay(replayed, session.Scenario());
    ExpectSameWater(replayed, session);
    session.Undo();
    EXPECT_EQ(session.Settings().tank.sources.At(80, 40)->oscillation, (TOscillation{12, 20, 180}));
}

// What drives the water sets the oscillation the controls show whenever it
// changes otherwise than by them: a scenario's sources or wave, undo, a
// state. A source placed next then keeps in step with those standing, and
// the phase set stays the controls' own.
TEST(TankTools, OscillationFollowsWhatDrivesTheWater) {
    TSession session;
    session.SetOscillation({20, 30, 90});
    Replay(session, "wave top 40 12\n");
    EXPECT_EQ(session.Oscillation(), (TOscillation{40, 12, 90}));
    Replay(session, "source 30 30 12 20 45\nsource 10 90 16 8\n");
    EXPECT_EQ(session.Oscillation(), (TOscillation{12, 20, 90}));
    session.SetOscillation({50, 5, 90});
    session.Undo();
    EXPECT_EQ(session.Oscillation(), (TOscillation{12, 20, 90}));

    TSession restored;
    restored.Restore(session.State(), nullptr);
    EXPECT_EQ(restored.Oscillation(), (TOscillation{12, 20, 0}));
    // Without a driver the controls keep what they hold, until undo brings
    // the sources back.
    restored.SetTank({});
    restored.SetOscillation({7, 3, 0});
    EXPECT_EQ(restored.Oscillation(), (TOscillation{7, 3, 0}));
    restored.Undo();
    EXPECT_EQ(restored.Oscillation(), (TOscillation{12, 20, 0}));
}

// The probe records the height of its cell at every tick, calm ones too;
// the screen the squares along its line. Neither changes the water; their
// places are written, so that a replay has them too.
TEST(TankTools, InstrumentsRecordEveryTickAndChangeNothing) {
    TSession measured;
    TSession bare;
    for (TSession* session : {&measured, &bare}) {
        session->PlaceSource({100, 100, {10, 30, 0}});
        session->Tick(15);
    }
    measured.SetTool(toolProbe);
    measured.PointerDown(kMousePointer, 90 * kView, 100 * kView);
    measured.PointerMove(kMousePointer, 104 * kView, 100 * kView);
    measured.PointerUp(kMousePointer);
    measured.SetTool(toolScreen);
    measured.PointerDown(kMousePointer, 110 * kView, 90 * kView);
    measured.PointerMove(kMousePointer, 110 * kView, 93 * kView);
    measured.PointerUp(kMousePointer);
    ASSERT_TRUE(measured.Probe() && measured.Screen());
    EXPECT_EQ(measured.Probe()->X(), 104);
    EXPECT_EQ(measured.Screen()->Cells().size(), 4u);

    for (int tick = 0; tick < 12; ++tick) measured.Tick(tick % 3 == 0 ? 1 : 0);
    measured.Tick(4);
    measured.Tick(9);
    std::vector<std::int8_t> heights;
    std::vector<std::uint64_t> sums(4, 0);
    for (int tick = 0; tick < 17; ++tick) {
        bare.Tick(1);
        heights.push_back(static_cast<std::int8_t>(GetCell(bare.Pond().CurField(), 104, 100)));
        for (int i = 0; i < 4; ++i) {
            const int h = GetCell(bare.Pond().CurField(), 110, 90 + i);
            sums[static_cast<std::size_t>(i)] += static_cast<std::uint64_t>(h * h);
        }
    }
    ExpectSameWater(measured, bare);
    EXPECT_THAT(measured.Probe()->Heights(), testing::ElementsAreArray(heights));
    EXPECT_EQ(measured.Screen()->Sums(), sums);
    EXPECT_EQ(measured.Screen()->Ticks(), 17u);

    // A drag is written as one line, where it ended; replayed, the
    // instruments stand there again.
    const std::string& scenario = measured.Scenario();
    EXPECT_NE(
        scenario.find("tool probe\nplace-probe 104 100\ntool screen\nplace-screen 110 90 110 93\n"),
        std::string::npos)
        << scenario;
    TSession replayed;
    Replay(replayed, scenario);
    ASSERT_TRUE(replayed.Probe() && replayed.Screen());
    EXPECT_EQ(replayed.Probe()->X(), 104);
    EXPECT_EQ(replayed.Screen()->Cells(), measured.Screen()->Cells());

    // Removed by Shift; a calm pond's probe still counts its ticks.
    measured.PointerDown(kMousePointer, 0, 0, TButton::Primary, true);
    measured.PointerUp(kMousePointer);
    EXPECT_FALSE(measured.Screen());
    EXPECT_TRUE(measured.Scenario().ends_with("remove-screen\n"));
    TSession calm;
    calm.PlaceProbe(300, -5);
    calm.Tick(100);
    EXPECT_EQ(calm.Probe()->X(), 255);
    EXPECT_THAT(calm.Probe()->Heights(),
                testing::ElementsAreArray(std::vector<std::int8_t>(100, 0)));
}

// A drag of the probe is one line, where it ended; a line of an earlier
// press, or one before a checkpoint (a recording's start), stays as written.
TEST(TankTools, ADragIsOneLineAndWhatCameBeforeStays) {
    TSession session;
    session.SetTool(toolProbe);
    const auto press = [&](std::initializer_list<std::array<int, 2>> cells) {
        const std::array<int, 2>& first = *cells.begin();
        session.PointerDown(kMousePointer, first[0] * kView, first[1] * kView);
        for (const auto& [x, y] : cells) session.PointerMove(kMousePointer, x * kView, y * kView);
        session.PointerUp(kMousePointer);
    };
    press({{5, 5}, {8, 5}, {10, 5}});
    press({{20, 20}});
    const TCheckpoint checkpoint = session.Checkpoint();
    press({{30, 30}, {40, 40}});
    EXPECT_TRUE(session.Scenario().ends_with(
        "tool probe\nplace-probe 10 5\nplace-probe 20 20\nplace-probe 40 40\n"))
        << session.Scenario();
    const std::string since = session.ScenarioSince(checkpoint);
    EXPECT_TRUE(since.ends_with("\nplace-probe 40 40\n")) << since;
    TSession replayed;
    Replay(replayed, since);
    ASSERT_TRUE(replayed.Probe());
    EXPECT_EQ(replayed.Probe()->X(), 40);
}

// A lesson's probe or screen line that plays while the user drags one of
// them is a line of its own: the drag's line is neither cut out nor
// written over it, and the saved session opens with both where they stand.
TEST(TankTools, ALinePlayedDuringADragKeepsTheDragsLine) {
    struct TCase {
        TTool tool;
        bool lessonPlacesTheProbe;
    };
    for (const TCase& c : {TCase{toolScreen, true}, TCase{toolScreen, false},
                           TCase{toolProbe, true}, TCase{toolProbe, false}}) {
        SCOPED_TRACE(c.tool == toolScreen ? "dragging the screen" : "dragging the probe");
        SCOPED_TRACE(c.lessonPlacesTheProbe ? "the lesson places the probe"
                                            : "the lesson places the screen");
        TSession session;
        session.SetTool(c.tool);
        session.PointerDown(kMousePointer, 30 * kView, 30 * kView);
        session.PointerMove(kMousePointer, 40 * kView, 35 * kView);
        if (c.lessonPlacesTheProbe) {
            session.PlaceProbe(60, 128);
        } else {
            session.PlaceScreen(175, 40, 175, 215);
        }
        session.PointerMove(kMousePointer, 50 * kView, 45 * kView);
        session.PointerUp(kMousePointer);

        TSession replayed;
        Replay(replayed, session.SavedScenario());
        ASSERT_EQ(replayed.Probe().has_value(), session.Probe().has_value());
        ASSERT_EQ(replayed.Screen().has_value(), session.Screen().has_value());
        if (session.Probe()) {
            EXPECT_EQ(replayed.Probe()->X(), session.Probe()->X());
            EXPECT_EQ(replayed.Probe()->Y(), session.Probe()->Y());
        }
        if (session.Screen()) {
            EXPECT_EQ(replayed.Screen()->Cells(), session.Screen()->Cells());
        }
        // The dragged one stands where the drag ended.
        if (c.tool == toolProbe) {
            EXPECT_EQ(session.Probe()->X(), 50);
        } else {
            EXPECT_EQ(session.Screen()->Cells().back(), (std::array<int, 2>{50, 45}));
        }
    }
}

// A probe left in for hours, or through a scenario's billion calm ticks,
// keeps the newest million: the same however the ticks came, and at once
// for calm ones, which the screen counts at once too.
TEST(TankTools, AProbeKeepsTheNewestMillionTicks) {
    THeightField field{};
    TProbe byTick(3, 4);
    TProbe inRuns(3, 4);
    std::uint64_t tick = 0;
    for (const std::uint64_t run : {1u, 700'000u, 2u, 999'999u, 300'001u, 5u}) {
        SetCell(field, 3, 4, static_cast<int>(run % 100) - 50);
        for (std::uint64_t i = 0; i < run; ++i) byTick.Record(field, ++tick);
        inRuns.Record(field, tick, run);
    }
    ASSERT_EQ(byTick.Heights().size(), kProbeTicks);
    EXPECT_TRUE(std::ranges::equal(byTick.Heights(), inRuns.Heights()));
    const std::string csv = byTick.Csv();
    EXPECT_EQ(csv, inRuns.Csv());
    EXPECT_TRUE(csv.starts_with("tick,height\n" + std::to_string(tick - kProbeTicks + 1) + ","))
        << csv.substr(0, 40);
    EXPECT_TRUE(csv.ends_with("\n" + std::to_string(tick) + ",-45\n"));

    TSession calm;
    calm.PlaceProbe(10, 10);
    calm.PlaceScreen(0, 0, 9, 0);
    calm.Tick(kMaxStepTicks);
    EXPECT_EQ(calm.Probe()->Heights().size(), kProbeTicks);
    EXPECT_TRUE(calm.Probe()->Csv().ends_with("\n1000000000,0\n"));
    EXPECT_EQ(calm.Screen()->Ticks(), static_cast<std::uint64_t>(kMaxStepTicks));
}

// The screen's mean starts afresh when what shapes the waves changes.
TEST(TankTools, TheScreensMeanStartsAfreshWhenTheTankChanges) {
    TSession session;
    session.PlaceScreen(10, 10, 20, 10);
    session.Tick(30);
    EXPECT_EQ(session.Screen()->Ticks(), 30u);
    session.SetEdges(edOpen);
    EXPECT_EQ(session.Screen()->Ticks(), 0u);
    session.Tick(5);
    session.SetObstacle(omSquare);
    session.Tick(2);
    EXPECT_EQ(session.Screen()->Ticks(), 2u);
    session.ResetWater();
    EXPECT_EQ(session.Screen()->Ticks(), 0u);
    session.Tick(3);
    session.ChangeSettings(session.Settings().strength, 40);
    EXPECT_EQ(session.Screen()->Ticks(), 0u);
    Replay(session, "obstacle walls\n");
    session.Tick(3);
    Replay(session, "wall 100 100 110 110\n");
    EXPECT_EQ(session.Screen()->Ticks(), 0u);
    EXPECT_EQ(session.Screen()->Cells().size(), 11u);
}

// A session saved as its state opens with its instruments where they stood.
TEST(TankTools, ASavedStateOpensWithTheInstruments) {
    TSession session;
    session.PlaceProbe(40, 50);
    session.PlaceScreen(10, 20, 200, 20);
    session.DropAt(60, 60, 16);
    session.Tick(static_cast<std::int64_t>(kMostTicksSavedAsDone) + 1);
    const std::string saved = session.SavedScenario();
    EXPECT_TRUE(saved.starts_with("state ")) << saved.substr(0, 40);
    TSession opened;
    Replay(opened, saved);
    ASSERT_TRUE(opened.Probe() && opened.Screen());
    EXPECT_EQ(opened.Probe()->X(), 40);
    EXPECT_EQ(opened.Screen()->Cells(), session.Screen()->Cells());
    EXPECT_EQ(opened.Pond().CurField(), session.Pond().CurField());
    EXPECT_EQ(opened.SavedScenario(), saved);
}

// A state keeps the tank's tools as it keeps the others.
TEST(TankTools, AStateKeepsTheTool) {
    for (TTool tool : {toolSources, toolProbe, toolScreen}) {
        TSession session;
        session.SetTool(tool);
        const TDecodedState decoded = DecodeState(EncodeState(session.State()));
        ASSERT_TRUE(decoded.state);
        EXPECT_EQ(decoded.state->settings.tool, tool);
    }
}

}  // namespace
}  // namespace kt
