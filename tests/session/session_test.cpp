// A session does to its pond what its input means and writes it down so
// that the scenario player, playing the text on a fresh session, arrives at
// the same pond and the same text.
#include "session/session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "render/backgrounds.h"
#include "render/picture_file.h"
#include "session/scenario.h"
#include "session/scenario_player.h"
#include "sim/drop.h"
#include "sim/walls.h"

namespace kt {
namespace {

constexpr const char* kStartLines = "strength 20\ndamping 2\nbackground textured\nobstacle none\n";

// The pond driven by the rules of the mouse stated plainly: a press drops at
// the cell under it and holds, a move drops while held, a release lets go.
struct TDirectPond {
    TPond pond;
    bool held = false;

    void Press(int x, int y) {
        held = true;
        pond.DropAt(CellOfView(x), CellOfView(y), kDropAmplitude);
    }
    void Move(int x, int y) {
        if (held) pond.DropAt(CellOfView(x), CellOfView(y), kDropAmplitude);
    }
    void SetPlainBackground(bool plain) {
        if (plain != pond.Settings().plainBackground) pond.SelectBackground(plain);
    }
    const TPond& Pond() const { return pond; }
    bool Held() const { return held; }
};

template <typename A, typename B>
void ExpectSamePond(const A& a, const B& b) {
    EXPECT_TRUE(a.Pond().CurField() == b.Pond().CurField());
    EXPECT_TRUE(a.Pond().OldField() == b.Pond().OldField());
    EXPECT_TRUE(a.Pond().Shown() == b.Pond().Shown());
    EXPECT_TRUE(a.Pond().Background() == b.Pond().Background());
    EXPECT_EQ(a.Pond().Settings(), b.Pond().Settings());
    EXPECT_EQ(a.Held(), b.Held());
    EXPECT_TRUE(std::ranges::equal(a.Pond().Walls().Cells(), b.Pond().Walls().Cells()));
    EXPECT_EQ(a.Pond().HasOwnPicture(), b.Pond().HasOwnPicture());
}

// One event, given alike to a session and to the plain pond.
using TEvent = std::function<void(TSession&, TDirectPond&)>;

TEvent RandomEvent(std::mt19937& random) {
    auto number = [&](int least, int most) {
        return std::uniform_int_distribution<int>(least, most)(random);
    };
    // Positions and values a little beyond the view and the ranges, as a
    // mouse dragged off the view or a script gives them.
    const int x = number(-40, 560), y = number(-40, 560);
    switch (number(0, 11)) {
        case 0:
        case 1:
            return [=](TSession& s, TDirectPond& e) {
                s.PointerDown(kMousePointer, x, y);
                e.Press(x, y);
            };
        case 2:
        case 3:
            return [=](TSession& s, TDirectPond& e) {
                s.PointerMove(kMousePointer, x, y);
                e.Move(x, y);
            };
        case 4:
            return [](TSession& s, TDirectPond& e) {
                s.PointerUp(kMousePointer);
                e.held = false;
            };
        case 5: {
            const int strength = number(-2, 53), damping = number(-2, 103);
            return [=](TSession& s, TDirectPond& e) {
                s.ChangeSettings(strength, damping);
                e.pond.ChangeSettings(strength, damping);
            };
        }
        case 6: {
            const bool plain = number(0, 1) == 1;
            return [=](TSession& s, TDirectPond& e) {
                s.SetPlainBackground(plain);
                e.SetPlainBackground(plain);
            };
        }
        case 7: {
            const auto mode = static_cast<TObstacleMode>(number(0, kObstacleModes - 1));
            return [=](TSession& s, TDirectPond& e) {
                s.SetObstacle(mode);
                e.pond.SetObstacle(mode);
            };
        }
        case 8:
            return [](TSession& s, TDirectPond& e) {
                s.ResetWater();
                e.pond.Reset();
            };
        case 9: {
            const int amplitude = number(0, 1) ? kDropAmplitude : number(-300, 300);
            const int cellX = CellOfView(x), cellY = CellOfView(y);
            return [=](TSession& s, TDirectPond& e) {
                s.DropAt(cellX, cellY, amplitude);
                e.pond.DropAt(cellX, cellY, amplitude);
            };
        }
        default: {
            const int ticks = number(0, 3) == 0 ? number(100, 400) : number(0, 5);
            return [=](TSession& s, TDirectPond& e) {
                s.Tick(ticks);
                e.pond.StepWave(ticks);
            };
        }
    }
}

TEST(Session, PlayedScenarioIsTheSessionAgain) {
    for (const unsigned seed : {1u, 2u, 3u, 17u, 4242u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        TSession session;
        TDirectPond direct;
        for (int i = 0; i < 300; ++i) RandomEvent(random)(session, direct);
        ExpectSamePond(session, direct);

        const std::vector<TCommand> scenario = ParseScenario(session.Scenario());
        TSession played;
        TScenarioPlayer(played).Run(scenario);
        ExpectSamePond(played, session);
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
        const char* written;
    };
    const TCase cases[] = {
        {"nothing", [](TSession&) {}, ""},
        {"ticks merge across calls",
         [](TSession& s) {
             s.Tick();
             s.Tick(3);
             s.Tick(0);
             s.Tick();
         },
         "step 5\n"},
        {"a drag with moves before and after it",
         [](TSession& s) {
             s.PointerMove(kMousePointer, 1, 2);
             s.PointerUp(kMousePointer);
             s.PointerDown(kMousePointer, 10, 20);
             s.Tick(2);
             s.PointerMove(kMousePointer, -3, 600);
             s.Tick();
             s.PointerUp(kMousePointer);
             s.PointerMove(kMousePointer, 5, 5);
             s.PointerUp(kMousePointer);
         },
         "press 10 20\nstep 2\nmove -3 600\nstep 1\nrelease\n"},
        {"settings clamped, unchanged ones left out",
         [](TSession& s) {
             s.ChangeSettings(20, 2);
             s.ChangeSettings(99, 2);
             s.ChangeSettings(50, -5);
             s.ChangeSettings(7, 100);
         },
         "strength 50\ndamping 0\nstrength 7\ndamping 100\n"},
        {"background and obstacle only when they change",
         [](TSession& s) {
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
             s.DropAt(3, 4, kDropAmplitude);
             s.Tick(4);
             s.DropAt(-1, 300, -70);
             s.ResetWater();
             s.Tick(1);
         },
         "drop 3 4\nstep 4\ndrop -1 300 -70\nreset\nstep 1\n"},
        {"walls only where they change a cell",
         [](TSession& s) {
             s.Wall(300, 300, 256, 256);
             s.Wall(10, 20, -5, 0);
             s.Wall(0, 0, 3, 3);
             s.Unwall(200, 200, 201, 201);
             s.Unwall(3, 3, 3, 3);
         },
         "wall 10 20 -5 0\nunwall 3 3 3 3\n"},
        {"a stroke: a brush at every cell of the walk, only its new rectangles written",
         [](TSession& s) {
             s.SetTool(toolWalls);
             s.PointerDown(kMousePointer, 200, 100);  // cell 100, 50
             s.PointerMove(kMousePointer, 201, 101);  // the same cell
             s.PointerMove(kMousePointer, 204, 100);  // cell 102, 50, by 101, 50
             s.PointerUp(kMousePointer);
             // a new stroke, erasing at 102, 50
             s.PointerDown(kMousePointer, 205, 101, TButton::Secondary);
         },
         "tool walls\nobstacle walls\n"
         "wall 99 48 101 48\nwall 98 49 102 51\nwall 99 52 101 52\n"
         "wall 100 48 102 48\nwall 99 49 103 51\nwall 100 52 102 52\n"
         "wall 101 48 103 48\nwall 100 49 104 51\nwall 101 52 103 52\n"
         "unwall 101 48 103 48\nunwall 100 49 104 51\nunwall 101 52 103 52\n"},
        {"a stroke off the field writes nothing but the obstacle",
         [](TSession& s) {
             s.SetObstacle(omWalls);
             s.SetTool(toolWalls);
             s.PointerDown(kMousePointer, -100, -100);
             s.PointerMove(kMousePointer, -100, 2000);
         },
         "obstacle walls\ntool walls\n"},
        {"pictures by their names, the texture when it changes",
         [](TSession& s) {
             s.SetTexture();
             s.SetPicture("/home/anna/Meine Bilder/See.png", TexturedPicture());
             s.SetPicture("bild", TexturedPicture());
             s.SetTexture();
             s.SetTexture();
             s.SetPicture("texture", TexturedPicture());
         },
         "picture /home/anna/Meine Bilder/See.png\npicture bild\npicture texture\n"
         "picture \"texture\"\n"},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.name);
        TSession session;
        test.events(session);
        EXPECT_EQ(session.Scenario(), std::string(kStartLines) + test.written);
    }
}

// Strokes drawn and erased by a pointer anywhere on and off the view, with
// ticks between: the lines written give the same walls, pond and text when
// played, and the cells are those of the brush at every cell of each walk.
TEST(Session, StrokesPlayBackAsTheWallsTheyDrew) {
    for (const unsigned seed : {5u, 6u, 7u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> position(-300, 800);
        TSession session;
        TWalls expected;
        session.DropAt(128, 128, kDropAmplitude);
        session.SetTool(toolWalls);
        for (int stroke = 0; stroke < 25; ++stroke) {
            const bool erase = stroke % 4 == 3;
            int x = position(random), y = position(random);
            // The secondary button and Shift both erase.
            session.PointerDown(kMousePointer, x, y,
                                erase && stroke % 8 == 3 ? TButton::Secondary : TButton::Primary,
                                erase && stroke % 8 == 7);
            for (const TCellRectangle& r : BrushRectangles(CellOfView(x), CellOfView(y))) {
                expected.Set(r, !erase);
            }
            for (int move = 0; move < 6; ++move) {
                const int toX = position(random), toY = position(random);
                session.PointerMove(kMousePointer, toX, toY);
                for (const auto& [cx, cy] :
                     LineWalk(CellOfView(x), CellOfView(y), CellOfView(toX), CellOfView(toY), 2)) {
                    for (const TCellRectangle& r : BrushRectangles(cx, cy)) expected.Set(r, !erase);
                }
                x = toX;
                y = toY;
                session.Tick(move);
            }
            session.PointerUp(kMousePointer);
        }
        EXPECT_TRUE(std::ranges::equal(session.Pond().Walls().Cells(), expected.Cells()));
        EXPECT_EQ(session.Settings().obstacle, omWalls);

        TSession played;
        TScenarioPlayer(played).Run(ParseScenario(session.Scenario()));
        EXPECT_TRUE(std::ranges::equal(played.Pond().Walls().Cells(), expected.Cells()));
        ExpectSamePond(played, session);
        EXPECT_EQ(played.Scenario(), session.Scenario());
    }
}

// A session with pictures of its own plays back with those pictures loaded
// under their names, and says that it used one.
TEST(Session, PicturesPlayBackUnderTheirNames) {
    TPicture own;
    for (int y = 0; y < kPictureSize; ++y) {
        for (int x = 0; x < TPicture::kBytesPerLine; ++x) {
            own.Row(y)[x] = static_cast<std::uint8_t>(x * 7 + y);
        }
    }
    TSession session;
    EXPECT_FALSE(session.UsedOwnPicture());
    session.DropAt(100, 100, kDropAmplitude);
    session.Tick(10);
    session.SetPicture("See im Mai.jpg", own);
    session.Tick(10);
    session.SetPlainBackground(true);
    session.SetTexture();
    session.SetPlainBackground(false);
    session.SetPicture("See im Mai.jpg", own);
    session.Tick(3);
    EXPECT_TRUE(session.UsedOwnPicture());
    EXPECT_TRUE(session.Pond().Background() == own);

    const std::vector<TCommand> scenario = ParseScenario(session.Scenario());
    int loads = 0;
    TScenarioPictures pictures = LoadScenarioPictures(scenario, [&](const std::string& name) {
        EXPECT_EQ(name, "See im Mai.jpg");
        ++loads;
        return own;
    });
    EXPECT_EQ(loads, 1) << "each name is loaded once";
    TSession played;
    TScenarioPlayer player(played);
    player.UsePictures(std::move(pictures));
    player.Run(scenario);
    ExpectSamePond(played, session);
    EXPECT_EQ(played.Scenario(), session.Scenario());

    // A picture the player was not given is that line's error.
    TSession unloaded;
    try {
        TScenarioPlayer(unloaded).Run(scenario);
        ADD_FAILURE() << "played without its picture";
    } catch (const TScenarioError& error) {
        EXPECT_EQ(error.line, 7u);
        EXPECT_STREQ(error.what(), "Bild „See im Mai.jpg“ ist nicht geladen");
        EXPECT_EQ(error.German(), "Zeile 7: Bild „See im Mai.jpg“ ist nicht geladen");
    }
    // Asked to, the player plays a picture it lacks as the texture and names
    // it: the rest of the session (the drop, the ticks) plays as ever.
    TSession textured;
    TScenarioPlayer lacking(textured);
    lacking.UseTextureForMissingPictures();
    lacking.Run(scenario);
    EXPECT_EQ(lacking.MissingPictures(), std::vector<std::string>{"See im Mai.jpg"});
    std::string withTexture = session.Scenario();
    for (std::size_t at; (at = withTexture.find("See im Mai.jpg")) != std::string::npos;) {
        withTexture.replace(at, std::string("See im Mai.jpg").size(), "texture");
    }
    TSession expected;
    TScenarioPlayer(expected).Run(ParseScenario(withTexture));
    ExpectSamePond(textured, expected);
    EXPECT_EQ(textured.Scenario(), expected.Scenario());
    EXPECT_FALSE(textured.UsedOwnPicture());
    // A loader's refusal is an error of the first line naming the picture.
    try {
        LoadScenarioPictures(scenario, [](const std::string&) -> TPicture {
            throw std::runtime_error("„See im Mai.jpg“ ist beschädigt");
        });
        ADD_FAILURE() << "loaded a refused picture";
    } catch (const TScenarioError& error) {
        EXPECT_EQ(error.line, 7u);
        EXPECT_STREQ(error.what(), "„See im Mai.jpg“ ist beschädigt");
        EXPECT_EQ(error.German(), "Zeile 7: „See im Mai.jpg“ ist beschädigt");
    }
    // A picture file's refusal has German words of its own for the front-ends.
    try {
        LoadScenarioPictures(scenario, [](const std::string&) -> TPicture {
            throw TPictureFileError("kann nicht gelesen werden (Permission denied)",
                                    "kann nicht gelesen werden (keine Berechtigung)");
        });
        ADD_FAILURE() << "loaded a refused picture";
    } catch (const TScenarioError& error) {
        EXPECT_STREQ(error.what(), "kann nicht gelesen werden (Permission denied)");
        EXPECT_EQ(error.German(), "Zeile 7: kann nicht gelesen werden (keine Berechtigung)");
    }
}

// Hours of ticks stay one line, until a line would ask for more ticks than
// a step command may hold.
TEST(Session, LongRunsStayShort) {
    TSession session;
    session.Tick(kMaxStepTicks - 2);
    session.Tick(1);
    EXPECT_EQ(session.Scenario(), std::string(kStartLines) + "step 999999999\n");
    session.Tick(5);
    EXPECT_EQ(session.Scenario(), std::string(kStartLines) + "step 1000000000\nstep 4\n");
    EXPECT_EQ(session.Ticks(), 1'000'000'004u);
    EXPECT_EQ(CountTicks(ParseScenario(session.Scenario())), session.Ticks());
}

}  // namespace
}  // namespace kt
