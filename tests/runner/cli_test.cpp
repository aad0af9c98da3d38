// Runs the built kieselteich-cli as a user would and checks what it leaves.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "pond/pond_events.h"
#include "render/backgrounds.h"
#include "tools/scenario.h"
#include "tools/scenario_player.h"

namespace kt {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh temporary folder, writes a scenario there or feeds one through standard
// input, runs the program in a shell and checks its exit status, its error text and the files left
// in the folder. The tests take status 2 for bad input found before anything is written and status
// 1 for output that could not be written. Where pixels or fields matter, the saved bytes are
// decoded or split and compared with a pond played in-process. The folder path and the last run's
// error text are the state the helpers share, so the error text has to be checked before the next
// run replaces it.
class Cli : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X's in place, so the pattern has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/kieselteich-cli-test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The stream is a temporary that closes at the end of its statement, so the text is on disk
    // before the path is returned. A file of the same name is overwritten.
    fs::path Write(const std::string& name, const std::string& text) const {
        std::ofstream(dir_ / name, std::ios::binary) << text;
        return dir_ / name;
    }
    // A file that cannot be opened reads as an empty string, so a missing output shows up as a
    // failed comparison in the calling test.
    static std::string Read(const fs::path& path) {
        std::ifstream file(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
    // Runs the program in the test's folder with `arguments` (shell words);
    // returns its exit status and keeps what it wrote on standard error.
    int Run(const std::string& arguments, const std::string& shellPrefix = "") {
        // The prefix has to end with its own semicolon, as it stands directly before the program.
        // The whole command is put in double quotes for bash, so arguments may contain single
        // quotes but no double quotes. Bash is named explicitly because the tests use its <<<
        // operator, which a plain sh may not know.
        const std::string command = "cd '" + dir_.string() + "' && " + shellPrefix + " '" +
                                    KT_CLI_PATH + "' " + arguments + " 2>stderr.txt";
        const int status = std::system(("bash -c \"" + command + "\"").c_str());
        errors_ = Read(dir_ / "stderr.txt");
        // Removed once read, so that Files() lists just what the test and the program made.
        fs::remove(dir_ / "stderr.txt");
        // A shell that did not exit normally gives -1, which matches none of the statuses the
        // tests expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Paths are relative to the folder and include subdirectories themselves, such as "out".
    // Directory iteration has no fixed order, hence the sort.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
            names.push_back(fs::relative(entry.path(), dir_).string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
    std::string errors_;
};

TEST_F(Cli, BadScenariosAndOptionsExitTwoAndWriteNothing) {
    struct Case {
        const char* scenario;
        const char* arguments;
        const char* message;
    };
    // The first two scenarios put a valid save command before the bad line: were commands carried
    // out while reading, a.png or a.bin would appear and the file check below would fail. In
    // "--gif s.txt" the option takes s.txt as its value, which leaves no scenario.
    const Case cases[] = {
        {"save-frame a.png\nstep 2\njump 1\n", "s.txt", "s.txt:3: unknown command 'jump'"},
        {"save-fields a.bin\nstrength 99\n", "s.txt", "s.txt:2: '99' is out of range 1 to 50"},
        {"step\n", "--frames f --every 0 s.txt", "--every wants a number from 1"},
        {"step\n", "--gif a.gif --fps 0 s.txt", "--fps wants a number from"},
        {"step\n", "--gif s.txt", "no scenario given"},
        {"step\n", "--loud s.txt", "unknown option --loud"},
        {"step\n", "s.txt s.txt", "only one scenario"},
        {"step\n", "missing.txt", "cannot read scenario 'missing.txt'"},
        {"step\n", "", "no scenario given"},
    };
    for (const Case& c : cases) {
        Write("s.txt", c.scenario);
        EXPECT_EQ(Run(c.arguments), 2) << c.arguments;
        EXPECT_NE(errors_.find(c.message), std::string::npos) << c.arguments << ": " << errors_;
        EXPECT_EQ(Files(), std::vector<std::string>{"s.txt"}) << c.arguments;
    }
}

TEST_F(Cli, StandardInputErrorsNameIt) {
    EXPECT_EQ(Run("- <<< 'step x'"), 2);
    EXPECT_NE(errors_.find("<stdin>:1: 'x' is not a whole number"), std::string::npos) << errors_;
}

// The files hold what playing the same scenario in-process leaves.
TEST_F(Cli, FieldsAndFrameHoldThePlayedState) {
    const std::string scenario =
        "strength 12\ndamping 5\nobstacle square\n"
        "press 101 200\nmove 150 -7\nrelease\nmove 300 300\n"
        "drop 30 40 -50\nstep 25\nbackground plain\nstep 3\n";
    Write("s.txt", scenario + "save-fields f.bin\nsave-frame f.png\n");
    ASSERT_EQ(Run("s.txt"), 0) << errors_;
    EXPECT_EQ(errors_, "");

    // The text without its two save lines is played here, so both sides go through the same
    // commands up to the moment of saving.
    TPondEvents events;
    TScenarioPlayer(events).Run(ParseScenario(scenario));
    const TPond& pond = events.Pond();
    const std::string fields = Read(dir_ / "f.bin");
    // The file is one byte per cell: the current field first, then the old one, with nothing
    // before or between them.
    ASSERT_EQ(fields.size(), 2u * kFieldCells);
    EXPECT_EQ(fields.substr(0, kFieldCells),
              std::string(pond.CurField().begin(), pond.CurField().end()));
    EXPECT_EQ(fields.substr(kFieldCells),
              std::string(pond.OldField().begin(), pond.OldField().end()));
    // Guards the comparisons above: two fields still in their initial state would match without
    // proving that the scenario was played.
    EXPECT_NE(pond.CurField(), THeightField{});
    const std::string png = Read(dir_ / "f.png");
    EXPECT_EQ(DecodePng({reinterpret_cast<const std::uint8_t*>(png.data()), png.size()}),
              pond.Shown());
}

TEST_F(Cli, FlatStartFrameIsTheTexture) {
    ASSERT_EQ(Run("- <<< 'save-frame start.png'"), 0) << errors_;
    const std::string png = Read(dir_ / "start.png");
    EXPECT_EQ(DecodePng({reinterpret_cast<const std::uint8_t*>(png.data()), png.size()}),
              TexturedPicture());
    struct stat info {};
    ASSERT_EQ(stat((dir_ / "start.png").c_str(), &info), 0);
    // umask can be read only by setting it, so it is set to 0 and put back at once. With a mask of
    // 022 the expected mode is 0644, that of an ordinarily created file.
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

TEST_F(Cli, FramesAndGifKeepEveryNthTick) {
    Write("s.txt", "drop 128 128\nstep 4\nreset\nstep 3\n");
    ASSERT_EQ(Run("--frames out --every 3 --gif a.gif s.txt"), 0) << errors_;
    // The scenario has 4 + 3 = 7 ticks, so with --every 3 frames are due at ticks 3 and 6, and
    // tick 7 leaves none. The reset is not a tick and does not restart the count.
    EXPECT_EQ(Files(), (std::vector<std::string>{"a.gif", "out", "out/frame-000003.png",
                                                 "out/frame-000006.png", "s.txt"}));
    EXPECT_EQ(Read(dir_ / "a.gif").substr(0, 6), "GIF89a");
    // Tick 6 is the second after the reset: calm water shows the texture.
    const std::string png = Read(dir_ / "out/frame-000006.png");
    EXPECT_EQ(DecodePng({reinterpret_cast<const std::uint8_t*>(png.data()), png.size()}),
              TexturedPicture());
}

TEST_F(Cli, WritingToAFullDeviceFailsAndKeepsTheDevice) {
    // Writes to /dev/full fail with "No space left on device" although opening it succeeds, so
    // this reaches the failure after creation.
    for (const char* command : {"save-frame /dev/full", "save-fields /dev/full"}) {
        EXPECT_EQ(Run(std::string("- <<< '") + command + "'"), 1);
        EXPECT_NE(errors_.find("/dev/full: cannot write: No space left on device"),
                  std::string::npos)
            << errors_;
    }
    EXPECT_EQ(Run("--gif /dev/full - <<< 'step 2'"), 1);
    EXPECT_NE(errors_.find("/dev/full: cannot write: No space left on device"), std::string::npos)
        << errors_;
    struct stat info {};
    ASSERT_EQ(stat("/dev/full", &info), 0);
    // Cleaning up after a failed write must not delete the device or put a regular file in its
    // place.
    EXPECT_TRUE(S_ISCHR(info.st_mode));
}

TEST_F(Cli, AFailedWriteLeavesNoFileBehind) {
    fs::create_directory(dir_ / "out");
    Write("s.txt", "drop 100 100\nstep 5\nsave-frame out/frame.png\n");
    // A file size limit of one block makes the write fail half way (also for root).
    EXPECT_EQ(Run("s.txt", "trap '' XFSZ; ulimit -f 1;"), 1);
    EXPECT_NE(errors_.find("out/frame.png: cannot write: File too large"), std::string::npos)
        << errors_;
    EXPECT_EQ(Run("--gif out/a.gif s.txt", "trap '' XFSZ; ulimit -f 1;"), 1);
    EXPECT_NE(errors_.find("out/a.gif"), std::string::npos) << errors_;
    // Neither the cut-off PNG nor the GIF may remain; the folder "out" was there before the runs
    // and stays.
    EXPECT_EQ(Files(), (std::vector<std::string>{"out", "s.txt"}));
    // Without the limit, a missing folder fails at creation, which has its own message.
    EXPECT_EQ(Run("- <<< 'save-frame nowhere/frame.png'"), 1);
    EXPECT_NE(errors_.find("nowhere/frame.png: cannot create: No such file or directory"),
              std::string::npos)
        << errors_;
}

TEST_F(Cli, HelpAndVersionAnswer) {
    // The redirection happens after the cd in Run(), so the output lands in the test's folder.
    EXPECT_EQ(Run("--help > help.txt"), 0);
    EXPECT_NE(Read(dir_ / "help.txt").find("--frames DIR"), std::string::npos);
    EXPECT_EQ(Run("--version > version.txt"), 0);
    // rfind with position 0 can match only at the start, which makes this a prefix test that
    // leaves the version itself open.
    EXPECT_EQ(Read(dir_ / "version.txt").rfind("kieselteich-cli ", 0), 0u);
}

}  // namespace
}  // namespace kt
