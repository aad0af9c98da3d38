// A session's state, written as a `state` line and played on a fresh
// session, is the session again: the same fields, picture, settings, walls
// and held pointer now, and the same after whatever follows.
#include "session/session_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "render/backgrounds.h"
#include "session/scenario.h"
#include "session/scenario_player.h"
#include "session/session.h"
#include "text/catalogue.h"

namespace kt {
namespace {

void ExpectSameSession(const TSession& a, const TSession& b) {
    EXPECT_TRUE(a.Pond().CurField() == b.Pond().CurField());
    EXPECT_TRUE(a.Pond().OldField() == b.Pond().OldField());
    EXPECT_TRUE(a.Pond().Shown() == b.Pond().Shown());
    EXPECT_TRUE(a.Pond().Background() == b.Pond().Background());
    EXPECT_EQ(a.Settings(), b.Settings());
    EXPECT_EQ(a.Held(), b.Held());
    EXPECT_EQ(a.Ticks(), b.Ticks());
    EXPECT_TRUE(std::ranges::equal(a.Pond().Walls().Cells(), b.Pond().Walls().Cells()));
    EXPECT_EQ(a.Pond().HasOwnPicture(), b.Pond().HasOwnPicture());
}

// A picture unlike both built-in ones.
TPicture Stripes() {
    TPicture picture;
    for (int y = 0; y < kPictureSize; ++y) {
        for (int x = 0; x < kPictureSize * 4; ++x) picture.Row(y)[x] = (x / 8 + y) % 2 ? 200 : 30;
    }
    return picture;
}

// Plays `scenario` on a fresh session on `kernels`, with the stripes as every picture.
void Play(TSession& session, const std::string& scenario) {
    const std::vector<TCommand> commands = ParseScenario(scenario);
    TScenarioPlayer player(session);
    player.UsePictures(
        LoadScenarioPictures(commands, [](const std::string&) { return Stripes(); }));
    player.Run(commands);
}

using TSteps = std::function<void(TSession&)>;

// Moments whose state is worth taking: each leaves the shown picture, the
// pointers or the picture in another condition.
struct TMoment {
    const char* name;
    TSteps before;  // from a fresh session
    TSteps after;   // what both sessions then do alike
};

const TMoment kMoments[] = {
    {"ticked: the frame shows",
     [](TSession& s) {
         s.DropAt(100, 120, -90);
         s.Tick(300);
     },
     [](TSession& s) { s.Tick(50); }},
    {"reset: the background shows",
     [](TSession& s) {
         s.DropAt(30, 30, 70);
         s.Tick(10);
         s.ResetWater();
         s.DropAt(60, 60, 40);
     },
     [](TSession& s) { s.Tick(20); }},
    {"walls drawn since the tick: neither shows",
     [](TSession& s) {
         s.DropAt(128, 128, 100);
         s.Tick(40);
         s.SetTool(toolWalls);
         s.PointerDown(kMousePointer, 20, 20);
         s.PointerMove(kMousePointer, 200, 260);
     },
     [](TSession& s) {
         s.PointerMove(kMousePointer, 400, 100);  // the stroke goes on from its last cell
         s.PointerUp(kMousePointer);
         s.Tick(30);
     }},
    {"held with a picture of one's own, undamped",
     [](TSession& s) {
         s.ChangeSettings(35, 0);
         s.SetPicture("stripes.png", Stripes());
         s.SetObstacle(omSlit);
         s.PointerDown(kMousePointer, 256, 256);
         s.Tick(700);
     },
     [](TSession& s) {
         s.PointerMove(kMousePointer, 100, 300);  // still held: drops
         s.PointerUp(kMousePointer);
         s.SetPlainBackground(true);
         s.Tick(25);
     }},
};

TEST(SessionState, ARestoredSessionGoesOnAsTheOriginalAtEveryKernelLevel) {
    for (const TKernels& kernels : AllKernels()) {
        if (!Supported(kernels)) continue;
        for (const TMoment& moment : kMoments) {
            SCOPED_TRACE(std::string(kernels.name) + ": " + moment.name);
            TSession original(kernels);
            moment.before(original);
            const std::string saved = StateLine(original.State()) + "\n";
            TSession restored(kernels);
            Play(restored, saved);
            ExpectSameSession(restored, original);
            EXPECT_EQ(restored.Scenario(), saved);

            moment.after(original);
            moment.after(restored);
            ExpectSameSession(restored, original);
        }
    }
}

TEST(SessionState, AStateIsWrittenAndReadBackExactly) {
    TSession session;
    kMoments[3].before(session);
    const TSessionState state = session.State();
    const TDecodedState decoded = DecodeState(EncodeState(state));
    ASSERT_TRUE(decoded.state);
    EXPECT_TRUE(*decoded.state == state);
    EXPECT_EQ(decoded.state->pictureName, "stripes.png");
    EXPECT_EQ(CountTicks(ParseScenario(StateLine(state) + "\nstep 5\n")), state.ticks + 5);
}

// A changed, cut or made-up state is refused as the line it stands on.
TEST(SessionState, DamagedAndForgedStatesAreRefusedWithTheirLine) {
    TSession session;
    kMoments[0].before(session);
    const std::string word = EncodeState(session.State());
    TSessionState outOfRange = session.State();
    outOfRange.settings.strength = 99;
    TSessionState nulInName = session.State();
    nulInName.pictureName = std::string("a\0b", 3);
    std::string flipped = word;
    flipped[word.size() / 2] = flipped[word.size() / 2] == 'A' ? 'B' : 'A';
    std::string later = word;
    later[0] = 'B';  // the version's high bits

    const struct {
        const char* name;
        std::string word;
        TScenarioProblem problem;
    } cases[] = {
        {"a letter changed", flipped, TScenarioProblem::StateDamaged},
        {"cut short", word.substr(0, word.size() - 7), TScenarioProblem::StateDamaged},
        {"cut to its header", word.substr(0, 12), TScenarioProblem::StateDamaged},
        {"a letter added", word + "A", TScenarioProblem::StateDamaged},
        {"not base64url", word.substr(0, 20) + "+" + word.substr(21),
         TScenarioProblem::StateDamaged},
        {"a setting out of range", EncodeState(outOfRange), TScenarioProblem::StateDamaged},
        {"a NUL in the picture's name", EncodeState(nulInName), TScenarioProblem::StateDamaged},
        {"a later version", later, TScenarioProblem::StateUnknown},
        {"no word at all", "", TScenarioProblem::OneArgument},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ParseScenario("step 3\nstate " + c.word + "\n");
            ADD_FAILURE() << "accepted";
        } catch (const TScenarioError& error) {
            EXPECT_EQ(error.line, 2u);
            EXPECT_EQ(error.message.problem, c.problem);
        }
    }
    try {
        ParseScenario("state " + flipped);
    } catch (const TScenarioError& error) {
        EXPECT_STREQ(error.what(), "the session's state is damaged");
        EXPECT_EQ(error.German(), "Zeile 1: der Zustand der Sitzung ist beschädigt");
    }
}

TEST(SessionState, AStateLineMayBeLongerThanOtherLines) {
    TSession session;
    session.ChangeSettings(50, 0);
    for (int i = 0; i < 64; ++i) {
        session.DropAt(i * 37 % 256, i * 91 % 256, 127);
        session.Tick(60);
    }
    const std::string line = StateLine(session.State());
    ASSERT_GT(line.size(), kMaxLineBytes);
    EXPECT_LE(line.size(), kMaxStateLineBytes);
    EXPECT_EQ(ParseScenario(line).size(), 1u);
    EXPECT_THROW(ParseScenario("drop 1 2 " + std::string(kMaxLineBytes, '0')), TScenarioError);
}

// Saved, a short session is what was done in it; a long one its state.
TEST(SessionState, SavedSessionsOpenAtOnce) {
    TSession session;
    session.DropAt(10, 10, 50);
    session.Tick(100);
    EXPECT_EQ(session.SavedScenario(), session.Scenario());
    session.Tick(kMostTicksSavedAsDone);
    const std::string saved = session.SavedScenario();
    EXPECT_TRUE(saved.starts_with("state "));
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 1);
    TSession opened;
    Play(opened, saved);
    ExpectSameSession(opened, session);
}

// A link carries no picture: its state opens over the texture, when asked
// to, and names the picture it lacked; else the missing picture is an error.
TEST(SessionState, AStateWithoutItsPictureOpensOverTheTextureWhenAsked) {
    TSession session;
    kMoments[3].before(session);
    const std::vector<TCommand> saved = ParseScenario(StateLine(session.State()));
    TSession strict;
    EXPECT_THROW(TScenarioPlayer(strict).Run(saved), TScenarioError);

    TSession opened;
    TScenarioPlayer player(opened);
    player.UseTextureForMissingPictures();
    player.Run(saved);
    EXPECT_EQ(player.MissingPictures(), std::vector<std::string>{"stripes.png"});
    EXPECT_FALSE(opened.Pond().HasOwnPicture());
    EXPECT_TRUE(opened.Pond().CurField() == session.Pond().CurField());
    EXPECT_EQ(opened.Settings(), session.Settings());
    // What it then saves names no picture it does not have.
    EXPECT_TRUE(ParseScenario(opened.Scenario()).front().state->pictureName.empty());
}

// A recording's frames, played from the checkpoint at its start, are those
// of the whole session played from its beginning.
TEST(SessionState, ACheckpointGivesTheFramesThatFollowIt) {
    TSession session;
    session.DropAt(50, 60, 80);
    session.Tick(1234);
    session.PointerDown(kMousePointer, 300, 300);
    const TCheckpoint checkpoint = session.Checkpoint();
    session.Tick(5);
    session.PointerMove(kMousePointer, 320, 310);
    session.PointerUp(kMousePointer);
    session.SetObstacle(omSquare);
    session.Tick(40);

    const auto framesFrom = [](const std::string& scenario, std::uint64_t first) {
        std::vector<std::pair<std::uint64_t, TPicture>> frames;
        TSession played;
        TScenarioPlayer player(played, [&](std::uint64_t tick, const TPicture& frame) {
            if (tick >= first) frames.emplace_back(tick, frame);
        });
        player.Run(ParseScenario(scenario));
        return frames;
    };
    const std::uint64_t first = checkpoint.state.ticks + 1;
    const auto whole = framesFrom(session.Scenario(), first);
    const std::string since = session.ScenarioSince(checkpoint);
    EXPECT_TRUE(since.starts_with("state "));
    EXPECT_EQ(framesFrom(since, first), whole);
    EXPECT_EQ(whole.size(), 45u);
}

}  // namespace
}  // namespace kt
