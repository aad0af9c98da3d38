// The ripple tank through the session: its lines replay it, its state
// carries it, its instruments write what the fields held, and the lessons
// in examples/ play within the field's range.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "session/measurement.h"
#include "session/scenario.h"
#include "session/scenario_player.h"
#include "session/session.h"
#include "session/session_state.h"
#include "tests/support/played.h"

namespace kt {
namespace {

using test::Played;

// What the user sets in the tank is written as lines that replay it from a
// fresh session, and a state that carries it goes on exactly alike.
TEST(Tank, ItsLinesAndItsStateReplayIt) {
    TSession session;
    session.PlaceSource({100, 90, {12, 25, 0}});
    session.PlaceSource({100, 160, {12, 25, 180}});
    session.PlaceSource({100, 90, {16, 20, 45}});  // in place of the first
    session.Tick(40);
    session.SetBarrier({150, 2, 6, 30});
    session.SetObstacle(omBarrier);
    session.SetPlaneWave({sideTop, {20, 10, 0}});
    session.SetEdges(edOpen);
    session.Tick(30);
    session.RemoveSource(100, 160);
    session.Tick(30);
    EXPECT_EQ(session.Settings().tank.sources.size(), 1u);
    EXPECT_NE(session.Scenario().find("unsource 100 160\n"), std::string::npos);

    TSession replayed;
    Played(replayed, session.Scenario());
    EXPECT_EQ(replayed.Settings(), session.Settings());
    EXPECT_EQ(replayed.Pond().CurField(), session.Pond().CurField());
    EXPECT_EQ(replayed.Pond().OldField(), session.Pond().OldField());
    EXPECT_EQ(replayed.Pond().Shown(), session.Pond().Shown());

    const TDecodedState decoded = DecodeState(EncodeState(session.State()));
    ASSERT_TRUE(decoded.state);
    EXPECT_EQ(*decoded.state, session.State());
    TSession restored;
    restored.Restore(*decoded.state, nullptr);
    restored.Tick(50);
    session.Tick(50);
    EXPECT_EQ(restored.Pond().CurField(), session.Pond().CurField());
    EXPECT_EQ(restored.Pond().Shown(), session.Pond().Shown());

    // Calmed, the water is driven on by the sources.
    TSession calmed;
    calmed.PlaceSource({128, 128, {12, 25, 90}});
    calmed.Tick(20);
    calmed.ResetWater();
    calmed.Tick(3);
    EXPECT_NE(GetCell(calmed.Pond().CurField(), 128, 128), 0);

    // Undo takes the last change back, and writes it as lines too.
    session.Undo();
    EXPECT_EQ(session.Settings().tank.sources.size(), 2u);
    TSession undone;
    Played(undone, session.Scenario());
    EXPECT_EQ(undone.Settings(), session.Settings());
}

// A state of nothing in the tank is written as before the tank was, and a
// tank's state changed in its settings is no state.
TEST(Tank, StatesWithoutItAreWrittenAsBefore) {
    TSession plain;
    plain.DropAt(100, 100, 16);
    plain.Tick(10);
    TSession tanked;
    tanked.DropAt(100, 100, 16);
    tanked.Tick(10);
    tanked.SetBarrier({40, 1, 10, 0});
    tanked.SetBarrier(TBarrier{});
    EXPECT_EQ(EncodeState(tanked.State()), EncodeState(plain.State()));
    tanked.SetBarrier({40, 1, 10, 0});
    EXPECT_NE(EncodeState(tanked.State()), EncodeState(plain.State()));
}

// The probe's heights and the screen's mean squares are those of the
// fields the ticks left.
TEST(Tank, ProbeAndScreenWriteWhatTheFieldsHeld) {
    std::vector<THeightField> fields;
    std::map<std::string, std::string> csv;
    TSession session;
    Played(
        session,
        "source 128 128 10 30\nstep 20\nprobe 130 128 5 p.csv\nscreen 120 120 123 123 4 s.csv\n"
        "step 6\n",
        [&](std::uint64_t, const TPicture&) { fields.push_back(session.Pond().CurField()); }, &csv);
    ASSERT_EQ(fields.size(), 26u);
    std::string probe = "tick,height\n";
    for (int i = 0; i < 5; ++i) {
        probe += std::to_string(21 + i) + "," +
                 std::to_string(GetCell(fields[20 + static_cast<std::size_t>(i)], 130, 128)) + "\n";
    }
    EXPECT_EQ(csv["p.csv"], probe);

    const int cells[][2] = {{120, 120}, {121, 121}, {122, 122}, {123, 123}};
    std::istringstream screen(csv["s.csv"]);
    std::string line;
    std::getline(screen, line);
    EXPECT_EQ(line, "cell,x,y,intensity");
    for (int i = 0; i < 4; ++i) {
        long sum = 0;
        for (int t = 20; t < 24; ++t) {
            const int h = GetCell(fields[static_cast<std::size_t>(t)], cells[i][0], cells[i][1]);
            sum += h * h;
        }
        std::getline(screen, line);
        const long thousandths = (sum * 2000 + 4) / 8;
        char expected[64];
        std::snprintf(expected, sizeof expected, "%d,%d,%d,%ld.%03ld", i, cells[i][0], cells[i][1],
                      thousandths / 1000, thousandths % 1000);
        EXPECT_EQ(line, expected);
    }
    EXPECT_FALSE(std::getline(screen, line));
}

// A line out of range is refused in German, naming its range.
TEST(Tank, RefusesWordsOutOfRange) {
    const struct {
        const char* text;
        const char* german;
    } cases[] = {
        {"source 10 10 3 20", "Zeile 1: „3“ liegt nicht zwischen 4 und 1000"},
        {"source 256 10 10 20", "Zeile 1: „256“ liegt nicht zwischen 0 und 255"},
        {"wave sideways 10 20", nullptr},
        {"barrier 30 3 4 40", "Zeile 1: „3“ liegt nicht zwischen 1 und 2"},
        {"probe 10 10 1000001 p.csv", "Zeile 1: „1000001“ liegt nicht zwischen 1 und 1000000"},
        {"place-probe 300 0", "Zeile 1: „300“ liegt nicht zwischen 0 und 255"},
        {"place-screen 1 2 3", nullptr},
        {"tool pebbles", nullptr},
    };
    for (const auto& c : cases) {
        try {
            ParseScenario(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const TScenarioError& error) {
            if (c.german) {
                EXPECT_EQ(error.German(), c.german) << error.what();
            }
        }
    }
}

// The lessons play, their heights within the field's range at every tick:
// no source runs into the eight-bit wrap.
TEST(Tank, LessonsPlayWithinTheFieldsRange) {
    const std::filesystem::path examples =
        std::filesystem::path(KT_README_PATH).parent_path() / "examples";
    for (const char* name : {"two-sources.txt", "double-slit.txt", "single-slit.txt",
                             "reflection.txt", "standing-waves.txt"}) {
        std::ifstream file(examples / name);
        ASSERT_TRUE(file) << name;
        std::stringstream text;
        text << file.rdbuf();
        TSession session;
        int highest = 0;
        std::map<std::string, std::string> csv;
        Played(
            session, text.str(),
            [&](std::uint64_t, const TPicture&) {
                for (const std::int8_t h : session.Pond().CurField()) {
                    highest = std::max(highest, std::abs(static_cast<int>(h)));
                }
            },
            &csv);
        EXPECT_LT(highest, 120) << name;
        EXPECT_TRUE(session.Settings().tank.Driven()) << name;
    }
}

}  // namespace
}  // namespace kt
