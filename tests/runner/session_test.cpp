// A session does what the pond's events do and writes it down so that the
// scenario player, playing the text on a fresh session, arrives at the same
// pond and the same text.
#include "tools/session.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "sim/drop.h"
#include "tools/scenario.h"
#include "tools/scenario_player.h"

namespace kt {
namespace {

// Random events go in parallel to a session and to bare pond events, which must stay equal; the
// session's text is then parsed and played on a fresh session, which must reach the same pond,
// text and tick count. Fixed sequences pin down the exact text: what is left out, what is clamped
// and where ticks merge. A last test covers the split of a tick count too large for one line. The
// random seeds are fixed, so a failing sequence can be repeated.
constexpr const char* kStartLines = "strength 20\ndamping 2\nbackground textured\nobstacle none\n";

// Settings and the held mouse button are compared as well, since equal fields and pictures would
// not reveal a difference there. The large arrays are compared inside EXPECT_TRUE, so a mismatch
// does not print their contents.
void ExpectSamePond(const TPondEvents& a, const TPondEvents& b) {
    EXPECT_TRUE(a.Pond().CurField() == b.Pond().CurField());
    EXPECT_TRUE(a.Pond().OldField() == b.Pond().OldField());
    EXPECT_TRUE(a.Pond().Shown() == b.Pond().Shown());
    EXPECT_TRUE(a.Pond().Background() == b.Pond().Background());
    EXPECT_EQ(a.Settings(), b.Settings());
    EXPECT_EQ(a.MouseHeld(), b.MouseHeld());
}

// One event, given alike to a session and to the pond's events.
using TEvent = std::function<void(TSession&, TPondEvents&)>;

// All random numbers are drawn before the event is returned and are captured by value, so the
// session and the pond's events receive identical arguments. Position x and y are drawn even for
// events that do not use them.
TEvent RandomEvent(std::mt19937& random) {
    auto number = [&](int least, int most) {
        return std::uniform_int_distribution<int>(least, most)(random);
    };
    // Positions and values a little beyond the view and the ranges, as a
    // mouse dragged off the view or a script gives them.
    const int x = number(-40, 560), y = number(-40, 560);
    // Presses, moves and ticks each take two of the twelve numbers, 10 and 11 falling to the
    // default; the other kinds take one.
    switch (number(0, 11)) {
        case 0:
        case 1:
            return [=](TSession& s, TPondEvents& e) {
                s.Press(x, y);
                e.Press(x, y);
            };
        case 2:
        case 3:
            return [=](TSession& s, TPondEvents& e) {
                s.Move(x, y);
                e.Move(x, y);
            };
        case 4:
            return [](TSession& s, TPondEvents& e) {
                s.Release();
                e.Release();
            };
        case 5: {
            const int strength = number(-2, 53), damping = number(-2, 103);
            return [=](TSession& s, TPondEvents& e) {
                s.ChangeSettings(strength, damping);
                e.ChangeSettings(strength, damping);
            };
        }
        case 6: {
            const bool plain = number(0, 1) == 1;
            return [=](TSession& s, TPondEvents& e) {
                s.SetPlainBackground(plain);
                e.SetPlainBackground(plain);
            };
        }
        case 7: {
            const auto mode = static_cast<TObstacleMode>(number(0, kObstacleModes - 1));
            return [=](TSession& s, TPondEvents& e) {
                s.SetObstacle(mode);
                e.SetObstacle(mode);
            };
        }
        case 8:
            return [](TSession& s, TPondEvents& e) {
                s.ResetWater();
                e.ResetWater();
            };
        case 9: {
            // About half the drops use the click's amplitude, which the session leaves out of the
            // text; the others mostly exercise the written form.
            const int amplitude = number(0, 1) ? kDropAmplitude : number(-300, 300);
            const int cellX = CellOfView(x), cellY = CellOfView(y);
            return [=](TSession& s, TPondEvents& e) {
                s.DropAt(cellX, cellY, amplitude);
                e.DropAt(cellX, cellY, amplitude);
            };
        }
        default: {
            // About one in four is a long run of 100 to 400 ticks. The short ones include 0, which
            // must change nothing and write nothing.
            const int ticks = number(0, 3) == 0 ? number(100, 400) : number(0, 5);
            return [=](TSession& s, TPondEvents& e) {
                s.Tick(ticks);
                e.Tick(ticks);
            };
        }
    }
}

TEST(Session, PlayedScenarioIsTheSessionAgain) {
    for (const unsigned seed : {1u, 2u, 3u, 17u, 4242u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        TSession session;
        TPondEvents direct;
        for (int i = 0; i < 300; ++i) RandomEvent(random)(session, direct);
        ExpectSamePond(session.Events(), direct);

        // Parsing also proves that what the session wrote is a valid scenario, including positions
        // outside the view.
        const std::vector<TCommand> scenario = ParseScenario(session.Scenario());
        TSession played;
        TScenarioPlayer(played).Run(scenario);
        ExpectSamePond(played.Events(), session.Events());
        // Playing must write the same text again, so recording a recorded session changes nothing.
        EXPECT_EQ(played.Scenario(), session.Scenario());
        EXPECT_EQ(played.Ticks(), session.Ticks());
        EXPECT_EQ(session.Ticks(), CountTicks(scenario));
        // Every tick merged with the ones before it: no two step lines in a row.
        EXPECT_EQ(session.Scenario().find("\nstep 0"), std::string::npos);
        std::uint64_t lastStep = 0;
        for (const TCommand& command : scenario) {
            if (command.kind == TCommandKind::Step) {
                EXPECT_NE(command.line, lastStep + 1) << "line " << command.line;
                lastStep = command.line;
            }
        }
    }
}

// What each sequence of events writes after the start lines.
TEST(Session, WritesEachChangeOnceAndMergesTicks) {
    struct TCase {
        const char* name;
        std::function<void(TSession&)> events;
        // Just the part after the start lines, which the loop below puts in front.
        const char* written;
    };
    const TCase cases[] = {
        {"nothing", [](TSession&) {}, ""},
        {"ticks merge across calls",
         [](TSession& s) {
             // 1 + 3 + 0 + 1 = 5, written as one line.
             s.Tick();
             s.Tick(3);
             s.Tick(0);
             s.Tick();
         },
         "step 5\n"},
        {"a drag with moves before and after it",
         [](TSession& s) {
             // Without a press before it, a move or release leaves no line; the same holds after
             // the drag has ended. The move to -3, 600 during the drag is written as given, not
             // clamped.
             s.Move(1, 2);
             s.Release();
             s.Press(10, 20);
             s.Tick(2);
             s.Move(-3, 600);
             s.Tick();
             s.Release();
             s.Move(5, 5);
             s.Release();
         },
         "press 10 20\nstep 2\nmove -3 600\nstep 1\nrelease\n"},
        {"settings clamped, unchanged ones left out",
         [](TSession& s) {
             // The first call repeats the start values and writes nothing. 99 becomes 50, so the
             // third call's 50 is no change and only the damping, -5 raised to 0, is written. When
             // both change, strength comes first.
             s.ChangeSettings(20, 2);
             s.ChangeSettings(99, 2);
             s.ChangeSettings(50, -5);
             s.ChangeSettings(7, 100);
         },
         "strength 50\ndamping 0\nstrength 7\ndamping 100\n"},
        {"background and obstacle only when they change",
         [](TSession& s) {
             // Textured and none are the start values, so these calls count as repeats until
             // something else has been set.
             s.SetPlainBackground(false);
             s.SetPlainBackground(true);
             s.SetPlainBackground(true);
             s.SetObstacle(omNone);
             s.SetObstacle(omSlit);
             s.SetObstacle(omSlit);
             s.SetObstacle(omSquare);
             s.SetPlainBackground(false);
         },
         "background plain\nobstacle slit\nobstacle square\nbackground textured\n"},
        {"drops, with the amplitude when it is not a click's",
         [](TSession& s) {
             // The cell -1, 300 is kept as given, though it lies off the field. The reset between
             // the ticks keeps them apart: step 4 and step 1 do not merge.
             s.DropAt(3, 4, kDropAmplitude);
             s.Tick(4);
             s.DropAt(-1, 300, -70);
             s.ResetWater();
             s.Tick(1);
         },
         "drop 3 4\nstep 4\ndrop -1 300 -70\nreset\nstep 1\n"},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.name);
        TSession session;
        test.events(session);
        EXPECT_EQ(session.Scenario(), std::string(kStartLines) + test.written);
    }
}

// Hours of ticks stay one line, until a line would ask for more ticks than
// a step command may hold.
TEST(Session, LongRunsStayShort) {
    TSession session;
    // The limit is 1,000,000,000: the first two calls reach 999,999,999. Of the next 5 ticks, 1
    // fills that line to the limit and the other 4 open a new one.
    session.Tick(kMaxStepTicks - 2);
    session.Tick(1);
    EXPECT_EQ(session.Scenario(), std::string(kStartLines) + "step 999999999\n");
    session.Tick(5);
    EXPECT_EQ(session.Scenario(), std::string(kStartLines) + "step 1000000000\nstep 4\n");
    EXPECT_EQ(session.Ticks(), 1'000'000'004u);
    // Both lines must be accepted by the parser, the full one included, and add up to the
    // session's own count.
    EXPECT_EQ(CountTicks(ParseScenario(session.Scenario())), session.Ticks());
}

}  // namespace
}  // namespace kt
