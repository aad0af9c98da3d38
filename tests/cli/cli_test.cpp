// Runs the built kieselteich-cli as a user would and checks what it leaves.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>
// Declarations only: the program's render library holds the decoder.
#include <stb_image.h>

#include "files/gif_writer.h"
#include "files/output_file.h"
#include "files/scenario_files.h"
#include "files/session_files.h"
#include "kernels/kernels.h"
#include "render/backgrounds.h"
#include "render/picture_file.h"
#include "render/png_file.h"
#include "session/scenario.h"
#include "session/scenario_player.h"
#include "session/session.h"

namespace kt {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

class Cli : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kieselteich-cli-test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path Write(const std::string& name, const std::string& text) const {
        std::ofstream(dir_ / name, std::ios::binary) << text;
        return dir_ / name;
    }
    static std::string Read(const fs::path& path) {
        std::ifstream file(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
    // Starts bash on `script` in the test's folder, with the program as $cli
    // and standard error going to stderr.txt; `output`, when given, becomes
    // standard output. The signals the program handles start at their
    // defaults, whatever the test runner ignores.
    pid_t Start(const std::string& script, int output = -1) const {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (output >= 0) posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&defaults, signal);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        std::string body = "cd '" + dir_.string() + "' || exit 99; cli='" + KT_CLI_PATH +
                           "'; exec 2>stderr.txt; " + script;
        std::string bash = "bash", dashC = "-c";
        char* argv[] = {bash.data(), dashC.data(), body.data(), nullptr};
        pid_t pid = -1;
        EXPECT_EQ(posix_spawn(&pid, "/bin/bash", &actions, &attributes, argv, environ), 0);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }
    // Waits for a script; returns its exit status (1000 + the signal when a
    // signal ended it) and keeps what it wrote on standard error.
    int Finish(pid_t pid) {
        int status = 0;
        waitpid(pid, &status, 0);
        errors_ = Read(dir_ / "stderr.txt");
        fs::remove(dir_ / "stderr.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    }
    int RunScript(const std::string& script) { return Finish(Start(script)); }
    // Runs the program with `arguments` (shell words) after `shellPrefix`.
    int Run(const std::string& arguments, const std::string& shellPrefix = "") {
        return RunScript(shellPrefix + " \"$cli\" " + arguments);
    }
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
            names.push_back(entry.path().lexically_relative(dir_).string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // What kind of file `name` is (S_IFLNK, S_IFIFO, ...), without following links.
    mode_t Kind(const std::string& name) const {
        struct stat info {};
        return lstat((dir_ / name).c_str(), &info) == 0 ? info.st_mode & S_IFMT : 0;
    }
    // Messages quote what they object to escaped: nothing in them steers a terminal.
    void ExpectPrintable(const std::string& context) const {
        for (const char c : errors_) {
            EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << context << errors_;
        }
    }

    fs::path dir_;
    std::string errors_;
};

const std::string kGif = "GIF89a";
const std::string kPng = "\x89PNG";

// Everything a command line or scenario gets wrong is reported before any
// output exists: the first save and the run's outputs never appear.
TEST_F(Cli, BadScenariosAndOptionsExitTwoAndWriteNothing) {
    struct Case {
        std::string scenario;
        std::string arguments;
        std::string message;
    };
    const std::string first = "save-frame first.png\n";
    const Case cases[] = {
        {first + "step 2\njump 1\n", "s.txt", "s.txt:3: unknown command 'jump'"},
        {first + "strength 99\n", "s.txt", "s.txt:2: '99' is out of range 1 to 50"},
        {first + "jump\x1b[2J\x07\n", "s.txt", "s.txt:2: unknown command 'jump\\x1b[2J\\x07'"},
        {first + "save-frame a\0b.png\n"s, "s.txt",
         "s.txt:2: 'a\\x00b.png': the file name holds a NUL byte"},
        {first + "save-fields out/\n", "s.txt", "s.txt:2: 'out/': the name is a folder's"},
        {first + "step 3\n", "--frames f --every 0 s.txt", "--every wants a number from 1"},
        {first + "step 3\n", "--gif a.gif --fps 0 s.txt", "--fps wants a number from 0.01 to 50"},
        {first + "step 3\n", "--gif a.gif --fps 51 s.txt", "not '51'"},
        {first + "step 3\n", "--gif a.gif --fps nan s.txt", "not 'nan'"},
        {first + "step 3\n", "--gif '' s.txt", "--gif '': the file name is empty"},
        {first + "step 3\n", "--gif out/ s.txt", "--gif 'out/': the name is a folder's"},
        {first + "step 3\n", "--frames '' s.txt", "--frames wants a folder's name"},
        {first + "step 3\n", "--gif a.gif --gif b.gif s.txt", "--gif is given twice"},
        {first + "step 3\n", "--every 1 --frames f --every 1 s.txt", "--every is given twice"},
        {first + "step 3\n", "--every 3 s.txt", "--every goes with --frames or --gif"},
        {first + "step 3\n", "--frames f --fps 10 s.txt", "--fps goes with --gif"},
        {first + "step 3\n", "--gif a.gif --every 4 s.txt",
         "--gif would get no frame: the scenario has 3 ticks, fewer than --every 4"},
        {first, "--gif a.gif s.txt", "--gif would get no frame: the scenario has 0 ticks"},
        {first + "step 3\n", "--gif a.gif --gif-from 0 s.txt", "--gif-from wants a number from 1"},
        {first + "step 3\n", "--frames f --gif-from 2 s.txt", "--gif-from goes with --gif"},
        {first + "step 3\n", "--gif a.gif --gif-from 4 s.txt",
         "--gif would get no frame: --gif-from 4 is past the scenario's 3 ticks"},
        {first + "step 3\n", "--gif a.gif --every 2 --gif-from 3 s.txt",
         "--gif would get no frame: no tick from --gif-from 3 to the scenario's last, 3, is a "
         "multiple of --every 2"},
        {first, "--scale 0 s.txt", "--scale wants a number from 1 to 8, not '0'"},
        {first, "--scale 9 s.txt", "not '9'"},
        {first, "--scale 2x s.txt", "not '2x'"},
        {first, "s.txt --scale", "--scale wants a value"},
        {first, "--scale 2 --scale 2 s.txt", "--scale is given twice"},
        {first, "--gif s.txt", "no scenario given"},
        {first, "--loud s.txt", "unknown option '--loud'"},
        {first, "--lo$'\\e'ud s.txt", "unknown option '--lo\\x1bud'"},
        {first, "s.txt s.txt", "only one scenario"},
        {first, "''", "the scenario's name is empty"},
        {first, "", "no scenario given"},
    };
    for (const Case& c : cases) {
        Write("s.txt", c.scenario);
        EXPECT_EQ(Run(c.arguments), 2) << c.arguments;
        EXPECT_NE(errors_.find(c.message), std::string::npos) << c.arguments << ": " << errors_;
        ExpectPrintable(c.arguments);
        EXPECT_EQ(Files(), std::vector<std::string>{"s.txt"}) << c.arguments;
    }
}

TEST_F(Cli, StandardInputErrorsNameIt) {
    EXPECT_EQ(Run("- <<< 'step x'"), 2);
    EXPECT_NE(errors_.find("<stdin>:1: 'x' is not a whole number"), std::string::npos) << errors_;
}

// A scenario that cannot be read, or never ends, is an error naming it; the
// limits end endless input early.
TEST_F(Cli, UnreadableAndEndlessScenariosExitTwo) {
    struct Case {
        std::string command;
        std::string message;
    };
    const std::string tooLong = ": the scenario is longer than 16 MiB";
    const Case cases[] = {
        {"mkdir d; $cli d", "cannot read scenario 'd': Is a directory"},
        {"$cli missing.txt", "cannot read scenario 'missing.txt': No such file or directory"},
        {"$cli - <&-", "cannot read standard input: Bad file descriptor"},
        {"$cli - < .", "cannot read standard input: Is a directory"},
        // A device named is refused; on standard input it is read to the limit.
        {"$cli /dev/zero", "cannot read scenario '/dev/zero': not a regular file"},
        {"$cli - < /dev/zero", "<stdin>:1" + tooLong},
        // The line that holds the first byte past the limit.
        {"yes 'step 0' | $cli -", "<stdin>:" + std::to_string(1 + kMaxScenarioBytes / 7) + tooLong},
        {"printf 'save-frame a.png\\n%09000d\\n' 0 | $cli -",
         "<stdin>:2: the line is longer than 8192 bytes"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunScript(c.command), 2) << c.command;
        EXPECT_NE(errors_.find(c.message), std::string::npos) << c.command << ": " << errors_;
        ExpectPrintable(c.command);
        for (const std::string& name : Files()) {
            EXPECT_EQ(name, "d") << c.command;
        }
        fs::remove(dir_ / "d");
    }
}

// Descriptors are written through, devices and pipes directly, regular files
// (at the end of any links) replaced beside themselves; nothing else changes.
TEST_F(Cli, OutputsAreWrittenAsWhatTheirPathsName) {
    struct Case {
        std::string setup;
        std::string command;
        int status;
        std::string message;
        std::vector<std::string> files;  ///< besides s.txt
        std::string output;              ///< a file that must hold the output
        std::string header;              ///< how that output starts
        std::string unchanged;           ///< a link, FIFO or file that must stay what it was
    };
    const std::string longName = std::string(251, 'n') + ".gif";  // the longest a name may be
    const Case cases[] = {
        {"ln -s /proc/self/fd/1 stdout",
         "$cli --gif stdout s.txt > out.gif",
         0,
         "",
         {"out.gif", "stdout"},
         "out.gif",
         kGif,
         "stdout"},
        {"", "$cli --gif /dev/fd/1 s.txt > out.gif", 0, "", {"out.gif"}, "out.gif", kGif, ""},
        {"ln -s /dev/fd/1 stdout",
         "set -o pipefail; $cli --gif stdout s.txt | cat > out.gif",
         0,
         "",
         {"out.gif", "stdout"},
         "out.gif",
         kGif,
         "stdout"},
        {"",
         "$cli - > f.png <<< 'save-frame /proc/self/fd/1'",
         0,
         "",
         {"f.png"},
         "f.png",
         kPng,
         ""},
        {"ln -s /proc/self/fd/1 stdout",
         "$cli --gif stdout s.txt >&-",
         1,
         "stdout: cannot write: Bad file descriptor",
         {"stdout"},
         "",
         "",
         "stdout"},
        {"ln -s /proc/self/fd/0 stdin",
         "$cli - <<< 'save-frame stdin'",
         1,
         "stdin: cannot write: Bad file descriptor",
         {"stdin"},
         "",
         "",
         "stdin"},
        {"mkfifo pipe",
         "cat pipe > out.gif & $cli --gif pipe s.txt; s=$?; wait; exit $s",
         0,
         "",
         {"out.gif", "pipe"},
         "out.gif",
         kGif,
         "pipe"},
        {"mkdir sub; echo old > sub/t.gif; chmod 600 sub/t.gif; ln -s sub/t.gif l1; "
         "ln -s l1 link.gif",
         "$cli --gif link.gif s.txt",
         0,
         "",
         {"l1", "link.gif", "sub", "sub/t.gif"},
         "sub/t.gif",
         kGif,
         "link.gif"},
        {"ln -s new.gif link.gif",
         "$cli --gif link.gif s.txt",
         0,
         "",
         {"link.gif", "new.gif"},
         "new.gif",
         kGif,
         "link.gif"},
        {"", "$cli --gif " + longName + " s.txt", 0, "", {longName}, longName, kGif, ""},
        {"mkdir d", "$cli --gif d s.txt", 1, "d: cannot write: Is a directory", {"d"}, "", "", "d"},
        {"",
         "$cli --frames s.txt s.txt",
         1,
         "s.txt: cannot make the folder: Not a directory",
         {},
         "",
         "",
         ""},
        {"",
         "$cli --help > /dev/full",
         1,
         "standard output: cannot write: No space left on device",
         {},
         "",
         "",
         ""},
        {"",
         "$cli --version >&-",
         1,
         "standard output: cannot write: Bad file descriptor",
         {},
         "",
         "",
         ""},
    };
    for (const Case& c : cases) {
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        Write("s.txt", "drop 128 128\nstep 3\n");
        ASSERT_EQ(RunScript(c.setup + "\ntrue"), 0) << c.setup << errors_;
        const mode_t kind = c.unchanged.empty() ? 0 : Kind(c.unchanged);
        EXPECT_EQ(RunScript(c.command), c.status) << c.command << ": " << errors_;
        if (c.message.empty()) {
            EXPECT_EQ(errors_, "") << c.command;
        } else {
            EXPECT_EQ(errors_, "kieselteich-cli: " + c.message + "\n") << c.command;
        }
        std::vector<std::string> files = c.files;
        files.push_back("s.txt");
        std::sort(files.begin(), files.end());
        EXPECT_EQ(Files(), files) << c.command;
        if (!c.output.empty()) {
            EXPECT_EQ(Read(dir_ / c.output).substr(0, c.header.size()), c.header) << c.command;
        }
        if (!c.unchanged.empty()) {
            EXPECT_EQ(Kind(c.unchanged), kind) << c.command;
        }
    }
    // The replaced file behind the links kept its permissions.
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    Write("s.txt", "step 1\n");
    ASSERT_EQ(RunScript("echo old > t.gif; chmod 640 t.gif; ln -s t.gif l.gif; "
                        "$cli --gif l.gif s.txt"),
              0);
    struct stat info {};
    ASSERT_EQ(stat((dir_ / "t.gif").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(Read(dir_ / "t.gif").substr(0, 6), kGif);
}

// A socket as standard output cannot be opened by name, only written through.
TEST_F(Cli, ASocketAsStandardOutputIsWrittenThrough) {
    Write("s.txt", "drop 128 128\nstep 3\n");
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    const pid_t pid = Start("exec \"$cli\" --gif /proc/self/fd/1 s.txt", ends[1]);
    close(ends[1]);
    std::string received;
    char buffer[4096];
    for (ssize_t got; (got = read(ends[0], buffer, sizeof buffer)) > 0;)
        received.append(buffer, got);
    close(ends[0]);
    EXPECT_EQ(Finish(pid), 0) << errors_;
    EXPECT_EQ(received.substr(0, 6), kGif);
    EXPECT_EQ(received.back(), ';');  // the GIF's trailer: all of it arrived
    EXPECT_EQ(Files(), std::vector<std::string>{"s.txt"});
}

// A signal in the middle of a run removes the GIF's temporary file; what was
// finished before stays.
TEST_F(Cli, SignalsRemoveTemporaryFilesAndExitAsShellsReportThem) {
    struct Case {
        int signal;
        int status;
        const char* name;
    };
    const Case cases[] = {
        {SIGINT, 130, "SIGINT"}, {SIGTERM, 143, "SIGTERM"}, {SIGHUP, 129, "SIGHUP"}};
    Write("long.txt", "save-frame before.png\ndrop 128 128\nstep 1000000000\n");
    for (const Case& c : cases) {
        const pid_t pid = Start("exec \"$cli\" --gif g.gif long.txt");
        // Signal once the temporary GIF and the finished picture are both there.
        bool started = false;
        for (int i = 0; i < 2000 && !started; ++i) {
            const std::vector<std::string> files = Files();
            started = fs::exists(dir_ / "before.png") &&
                      std::any_of(files.begin(), files.end(), [](const std::string& name) {
                          return name.starts_with(".g.gif.");
                      });
            if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(started) << c.name;
        kill(pid, started ? c.signal : SIGKILL);
        EXPECT_EQ(Finish(pid), c.status) << c.name;
        EXPECT_EQ(errors_, std::string("kieselteich-cli: stopped by ") + c.name + "\n");
        EXPECT_EQ(Files(), (std::vector<std::string>{"before.png", "long.txt"})) << c.name;
        fs::remove(dir_ / "before.png");
    }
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

    TSession session;
    TScenarioPlayer(session).Run(ParseScenario(scenario));
    const TPond& pond = session.Pond();
    const std::string fields = Read(dir_ / "f.bin");
    ASSERT_EQ(fields.size(), 2u * kFieldCells);
    EXPECT_EQ(fields.substr(0, kFieldCells),
              std::string(pond.CurField().begin(), pond.CurField().end()));
    EXPECT_EQ(fields.substr(kFieldCells),
              std::string(pond.OldField().begin(), pond.OldField().end()));
    EXPECT_NE(pond.CurField(), THeightField{});
    const std::string png = Read(dir_ / "f.png");
    EXPECT_EQ(DecodePng({reinterpret_cast<const std::uint8_t*>(png.data()), png.size()}),
              pond.Shown());
}

// A session changed while the timer stands, some of it undone and redone and
// shown at once by redraws, saved as its scenario: the runner's save-frame
// after it is the picture the session shows, and its fields the session's.
TEST_F(Cli, RedrawAndUndoneChangesSaveTheFrameTheSessionShows) {
    TSession session;
    session.ChangeSettings(30, 4);
    session.DropAt(90, 150, 70);
    session.Tick(35);
    session.SetTool(toolWalls);
    session.PointerDown(kMousePointer, 60, 60);
    session.PointerMove(kMousePointer, 300, 420);
    session.PointerUp(kMousePointer);
    session.Redraw();
    session.SetObstacle(omSquare);
    session.SetPlainBackground(true);
    session.Redraw();
    session.Undo();  // the background
    session.Undo();  // the obstacle
    session.Redraw();
    session.Redo();
    session.ClearWalls();
    session.Undo();
    session.Redraw();
    const std::string& scenario = session.Scenario();
    ASSERT_NE(scenario.find("redraw\n"), std::string::npos);
    ASSERT_NE(scenario.find("unwall 0 0 255 255\n"), std::string::npos);
    Write("s.txt", scenario + "save-frame f.png\nsave-fields f.bin\n");
    ASSERT_EQ(Run("s.txt"), 0) << errors_;
    EXPECT_EQ(errors_, "");
    const std::string png = Read(dir_ / "f.png");
    EXPECT_EQ(DecodePng({reinterpret_cast<const std::uint8_t*>(png.data()), png.size()}),
              session.Pond().Shown());
    const std::string fields = Read(dir_ / "f.bin");
    const TPond& pond = session.Pond();
    EXPECT_EQ(fields, std::string(pond.CurField().begin(), pond.CurField().end()) +
                          std::string(pond.OldField().begin(), pond.OldField().end()));
}

// Random pixels as a PNG or a JPEG (of `quality`) file's bytes.
std::string RandomPictureFile(int width, int height, int quality, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> rgb(std::size_t(width) * height * 3);
    for (std::uint8_t& byte : rgb) byte = static_cast<std::uint8_t>(random());
    std::string file;
    const auto append = [](void* out, void* data, int size) {
        static_cast<std::string*>(out)->append(static_cast<const char*>(data), size);
    };
    if (quality == 0) {
        stbi_write_png_to_func(append, &file, width, height, 3, rgb.data(), width * 3);
    } else {
        stbi_write_jpg_to_func(append, &file, width, height, 3, rgb.data(), quality);
    }
    return file;
}

TPicture Decoded(const std::string& file) {
    return DecodePictureFile({reinterpret_cast<const std::uint8_t*>(file.data()), file.size()});
}

// A session saved by save-session, played by the runner, is the session it
// came from: the same fields and pictures then and after, on every level of
// kernels, with an own picture's file read by its name again.
TEST_F(Cli, SavedSessionsGoOnAsTheSessionTheyCameFrom) {
    Write("stripes.png", RandomPictureFile(300, 200, 0, 7));
    const std::string before =
        "strength 40\ndamping 0\npicture stripes.png\nobstacle slit\n"
        "press 100 300\nstep 2500\nmove 140 320\nstep 1200\ntool walls\nwall 3 4 60 9\n";
    const std::string after =
        "save-fields f.bin\nsave-frame f.png\nmove 200 100\nstep 333\n"
        "release\nsave-fields g.bin\nsave-frame g.png\n";
    Write("whole.txt", before + "save-session saved.txt\n" + after);
    for (const TKernels& kernels : AllKernels()) {
        if (!Supported(kernels)) continue;
        SCOPED_TRACE(kernels.name);
        const std::string level = "KIESELTEICH_KERNELS="s + kernels.name;
        ASSERT_EQ(Run("whole.txt", level), 0) << errors_;
        const std::string saved = Read(dir_ / "saved.txt");
        EXPECT_TRUE(saved.starts_with("state ")) << saved.substr(0, 80);
        EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 1);
        const char* const outputs[] = {"f.bin", "f.png", "g.bin", "g.png"};
        std::vector<std::string> expected;
        for (const char* output : outputs) expected.push_back(Read(dir_ / output));
        Write("opened.txt", saved + after);
        ASSERT_EQ(Run("opened.txt", level), 0) << errors_;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(Read(dir_ / outputs[i]), expected[i]) << outputs[i];
        }
    }
    // The state names its picture, which must be there to be read.
    fs::remove(dir_ / "stripes.png");
    EXPECT_EQ(Run("opened.txt"), 2);
    EXPECT_NE(errors_.find("opened.txt:1:"), std::string::npos) << errors_;
}

// A picture line puts the file, decoded as DecodePictureFile decodes it, under
// the water: the frame of flat water is its bytes, and the run is the
// session's with those pictures.
TEST_F(Cli, PictureLinesPutTheDecodedFileUnderTheWater) {
    const std::string png = RandomPictureFile(300, 211, 0, 1);
    const std::string jpeg = RandomPictureFile(97, 130, 85, 2);
    Write("See im Mai.png", png);
    fs::create_directory(dir_ / "Bilder");
    Write("Bilder/b.jpg", jpeg);
    const std::string scenario =
        "picture See im Mai.png\nsave-frame flat.png\n"
        "drop 100 100\nstep 7\npicture Bilder/b.jpg\nstep 2\npicture texture\nstep 1\n"
        "picture Bilder/b.jpg\nobstacle walls\nwall 20 30 90 40\nstep 3\n";
    Write("s.txt", scenario + "save-frame end.png\nsave-fields end.bin\n");
    ASSERT_EQ(Run("s.txt"), 0) << errors_;
    EXPECT_EQ(errors_, "");
    const std::string flat = Read(dir_ / "flat.png");
    EXPECT_TRUE(DecodePng({reinterpret_cast<const std::uint8_t*>(flat.data()), flat.size()}) ==
                Decoded(png));

    TSession session;
    TScenarioPlayer player(session);
    TScenarioPictures pictures;
    pictures.emplace("See im Mai.png", Decoded(png));
    pictures.emplace("Bilder/b.jpg", Decoded(jpeg));
    player.UsePictures(std::move(pictures));
    player.Run(ParseScenario(scenario));
    const std::string end = Read(dir_ / "end.png");
    EXPECT_TRUE(DecodePng({reinterpret_cast<const std::uint8_t*>(end.data()), end.size()}) ==
                session.Pond().Shown());
    const TPond& pond = session.Pond();
    EXPECT_EQ(Read(dir_ / "end.bin"),
              std::string(pond.CurField().begin(), pond.CurField().end()) +
                  std::string(pond.OldField().begin(), pond.OldField().end()));
}

// A relative picture name is looked for beside its scenario first, then in
// the working directory; an absolute one is read as it is. A `state` line's
// picture alike; standard input has no folder of its own.
TEST_F(Cli, PicturesAreLookedForBesideTheirScenarioFirst) {
    const std::string beside = RandomPictureFile(64, 64, 0, 11);
    const std::string here = RandomPictureFile(64, 64, 0, 12);
    const std::string absolute = RandomPictureFile(64, 64, 0, 13);
    fs::create_directories(dir_ / "Szenen/Bilder");
    fs::create_directories(dir_ / "Bilder");
    Write("Szenen/Bilder/a.png", beside);
    Write("Bilder/a.png", here);
    Write("b.png", here);
    Write("Fern.png", absolute);
    const std::string absoluteName = (dir_ / "Fern.png").string();
    Write("Szenen/state.txt", "picture Bilder/a.png\nstep 4000\nsave-session Szenen/saved.txt\n");
    ASSERT_EQ(Run("Szenen/state.txt"), 0) << errors_;
    const std::string saved = Read(dir_ / "Szenen/saved.txt");
    ASSERT_TRUE(saved.starts_with("state ")) << saved.substr(0, 40);
    const struct {
        std::string scenario;  // in Szenen/, or standard input for "-"
        std::string arguments;
        std::string shown;
    } cases[] = {
        {"picture Bilder/a.png\n", "Szenen/s.txt", beside},
        {"picture Bilder/a.png\n", "\"$PWD/Szenen/s.txt\"", beside},
        {"picture Bilder/a.png\n", "- < Szenen/s.txt", here},
        {"picture b.png\n", "Szenen/s.txt", here},
        {PictureLine(absoluteName) + "\n", "Szenen/s.txt", absolute},
        {saved, "Szenen/s.txt", beside},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario.substr(0, 40) + " " + c.arguments);
        Write("Szenen/s.txt", c.scenario + "save-frame f.png\n");
        ASSERT_EQ(Run(c.arguments), 0) << errors_;
        const std::string frame = Read(dir_ / "f.png");
        EXPECT_TRUE(DecodePng({reinterpret_cast<const std::uint8_t*>(frame.data()),
                               frame.size()}) == Decoded(c.shown));
    }

    // The window's reader, given the opened file's folder.
    const std::string folder = (dir_ / "Szenen").string();
    EXPECT_EQ(ScenarioFolder((dir_ / "Szenen/s.txt").string()), folder);
    EXPECT_EQ(ScenarioFolder("s.txt"), ".");
    EXPECT_EQ(ScenarioFolder("/s.txt"), "/");
    const TScenarioPictures pictures =
        ReadScenarioPictures(ParseScenario("picture Bilder/a.png\n" + saved), folder);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_TRUE(pictures.at("Bilder/a.png") == Decoded(beside));
    // Missing in both places, the error names the line's name.
    try {
        ReadScenarioPictures(ParseScenario("step 1\npicture Bilder/fehlt.png\n"), folder);
        ADD_FAILURE() << "read a missing picture";
    } catch (const TScenarioError& error) {
        EXPECT_EQ(error.line, 2u);
        EXPECT_EQ(std::string(error.what()),
                  "„Bilder/fehlt.png“ kann nicht gelesen werden (No such file or directory)");
    }
}

// A saved session rewritten for its folder names the pictures in it or below
// it relatively, and read back from there it gives the same pictures, from
// wherever the runner runs.
TEST_F(Cli, SavedSessionsNameTheirFoldersPicturesRelatively) {
    fs::create_directories(dir_ / "Szenen/Bilder");
    fs::create_directories(dir_ / "Andere");
    const std::string inside = RandomPictureFile(80, 80, 0, 21);
    const std::string texture = RandomPictureFile(80, 80, 0, 22);
    const std::string outside = RandomPictureFile(80, 80, 0, 23);
    Write("Szenen/Bilder/See im Mai.png", inside);
    Write("Szenen/texture", texture);
    Write("Andere/a.png", outside);
    const std::string folder = (dir_ / "Szenen").string();
    const auto name = [&](const std::string& relative) { return (dir_ / relative).string(); };
    for (const std::int64_t ticks : {std::int64_t{10}, std::int64_t{4000}}) {
        SCOPED_TRACE(ticks);
        TSession session;
        session.SetPicture(name("Andere/a.png"), Decoded(outside));
        session.DropAt(100, 100, 40);
        session.Tick(3);
        session.SetPicture(name("Szenen/texture"), Decoded(texture));
        session.Tick(2);
        session.SetPicture(name("Szenen/Bilder/See im Mai.png"), Decoded(inside));
        session.Tick(ticks);
        const std::string scenario = session.SavedScenario();
        const std::string relative = WithPicturesRelativeTo(scenario, folder + "/");
        EXPECT_EQ(WithPicturesRelativeTo(scenario, folder), relative);
        if (ticks < 3000) {
            EXPECT_NE(relative.find("\npicture " + name("Andere/a.png") + "\n"), std::string::npos)
                << relative;
            EXPECT_NE(relative.find("\npicture \"texture\"\n"), std::string::npos) << relative;
            EXPECT_NE(relative.find("\npicture Bilder/See im Mai.png\n"), std::string::npos)
                << relative;
        } else {
            ASSERT_TRUE(relative.starts_with("state ")) << relative.substr(0, 40);
            const TCommand state = ParseScenario(relative).front();
            EXPECT_EQ(state.state->pictureName, "Bilder/See im Mai.png");
        }
        Write("Szenen/saved.txt", relative + "save-frame " + name("f.png") + "\n");
        ASSERT_EQ(RunScript("cd Andere && \"$cli\" ../Szenen/saved.txt"), 0) << errors_;
        const std::string frame = Read(dir_ / "f.png");
        EXPECT_TRUE(DecodePng({reinterpret_cast<const std::uint8_t*>(frame.data()),
                               frame.size()}) == session.Pond().Shown());
    }
    // Names that only begin as the folder's do, and relative ones, stay.
    const std::string others = "picture " + folder + "x/a.png\npicture Bilder/b.png\nstep 2\n";
    EXPECT_EQ(WithPicturesRelativeTo(others, folder), others);
    EXPECT_EQ(WithPicturesRelativeTo("picture /a/b.png\npicture texture", "/"),
              "picture a/b.png\npicture texture");
}

// Files whose names no unquoted line holds are named in quotes, and the
// runner reads exactly those files.
TEST_F(Cli, PictureLinesInQuotesNameTheirFilesExactly) {
    const std::string names[] = {"a#b \"c\"\nd\\e.png", " Rand\t.png ", "texture"};
    const std::string png = RandomPictureFile(64, 64, 0, 4);
    std::string scenario;
    for (std::size_t i = 0; i < std::size(names); ++i) {
        Write(names[i], png);
        scenario += PictureLine(names[i]) + "\nsave-frame " + std::to_string(i) + ".png\n";
        scenario += "picture texture\n";
    }
    // The same name unquoted reads as it always did: "texture" is the
    // built-in picture, and a name ends at a "#".
    scenario += "picture a#b \"c\"\nsave-frame last.png\n";
    Write("s.txt", scenario);
    Write("a", png);
    ASSERT_EQ(Run("s.txt"), 0) << errors_;
    EXPECT_EQ(errors_, "");
    for (std::size_t i = 0; i < std::size(names); ++i) {
        const std::string frame = Read(dir_ / (std::to_string(i) + ".png"));
        EXPECT_TRUE(DecodePng({reinterpret_cast<const std::uint8_t*>(frame.data()),
                               frame.size()}) == Decoded(png))
            << i;
    }
    const std::string last = Read(dir_ / "last.png");
    EXPECT_TRUE(DecodePng({reinterpret_cast<const std::uint8_t*>(last.data()), last.size()}) ==
                Decoded(png));
}

// A picture that cannot be read or decoded is an error of its line, found
// before the run: nothing is written, not even what the lines before it save.
TEST_F(Cli, BadPicturesExitTwoBeforeTheRunAndWriteNothing) {
    // A JPEG's header of 9000 x 6000 pixels, and no data.
    const std::string tooLarge = {'\xFF',    '\xD8',      '\xFF',    '\xC0',      0, 17,   8,
                                  6000 >> 8, 6000 & 0xFF, 9000 >> 8, 9000 & 0xFF, 3, 1,    0x11,
                                  0,         2,           0x11,      0,           3, 0x11, 0};
    const std::string png = RandomPictureFile(40, 40, 0, 3);
    const struct {
        const char* name;
        std::string file;  // none for a missing one
        std::string message;
    } cases[] = {
        {"fehlt.png", "", "„fehlt.png“ kann nicht gelesen werden (No such file or directory)"},
        {"leer.png", "-", "„leer.png“ ist leer"},
        {"README", "Kein Bild.\n", "„README“ ist kein PNG- oder JPEG-Bild"},
        {"halb.png", png.substr(0, png.size() / 2), "„halb.png“ ist beschädigt"},
        {"riesig.jpg", tooLarge,
         "„riesig.jpg“ ist zu groß (9000 × 6000 Bildpunkte, höchstens 50 Megapixel)"},
        {"\x1b[2J.png", "", "„\\x1b[2J.png“ kann nicht gelesen werden"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.file.empty()) Write(c.name, c.file == "-" ? "" : c.file);
        Write("s.txt", "save-frame early.png\npicture ok.png\nstep 3\npicture "s + c.name +
                           "\nsave-fields late.bin\n");
        Write("ok.png", png);
        ASSERT_EQ(Run("--gif a.gif --frames out s.txt"), 2);
        EXPECT_EQ(errors_.find("s.txt:4: " + c.message), 0u) << errors_;
        ExpectPrintable(c.name);
        for (const char* output : {"early.png", "late.bin", "a.gif", "out"}) {
            EXPECT_FALSE(fs::exists(dir_ / output)) << output;
        }
        fs::remove(dir_ / c.name);
    }
    // A folder is no picture either.
    fs::create_directory(dir_ / "Ordner.png");
    Write("s.txt", "picture Ordner.png\n");
    EXPECT_EQ(Run("s.txt"), 2);
    EXPECT_EQ(errors_, "s.txt:1: „Ordner.png“ kann nicht gelesen werden (Is a directory)\n");
}

// A FIFO, a device or a folder named as a picture or a scenario is refused
// at once, by the runner and by the window's readers alike: nothing waits
// for a writer or reads on without end.
TEST_F(Cli, FilesThatAreNoRegularFilesAreRefusedAtOnce) {
    ASSERT_EQ(mkfifo((dir_ / "Rohr").c_str(), 0600), 0);
    fs::create_directory(dir_ / "Ordner");
    const struct {
        std::string path, words, german;
    } cases[] = {
        {(dir_ / "Rohr").string(), "not a regular file", kSystemErrorNotRegularFileText},
        {"/dev/zero", "not a regular file", kSystemErrorNotRegularFileText},
        {(dir_ / "Ordner").string(), "Is a directory", "Das ist ein Ordner."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Write("s.txt", PictureLine(c.path) + "\nsave-frame f.png\n");
        // `timeout` ends a runner that would wait, and the test with it.
        ASSERT_EQ(Run("s.txt", "timeout 20"), 2);
        EXPECT_EQ(errors_,
                  "s.txt:1: „" + c.path + "“ kann nicht gelesen werden (" + c.words + ")\n");
        ASSERT_EQ(Run("'" + c.path + "'", "timeout 20"), 2);
        EXPECT_EQ(
            errors_.find("kieselteich-cli: cannot read scenario '" + c.path + "': " + c.words), 0u)
            << errors_;
        EXPECT_FALSE(fs::exists(dir_ / "f.png"));

        try {
            ReadPictureFile(c.path);
            ADD_FAILURE() << "read as a picture";
        } catch (const TPictureFileError& error) {
            EXPECT_EQ(error.German(), "kann nicht gelesen werden: " + c.german);
        }
        try {
            ReadScenarioFile(c.path);
            ADD_FAILURE() << "read as a scenario";
        } catch (const TReadError& error) {
            EXPECT_EQ(error.German(), "„" + c.path + "“: " + c.german);
        }
        EXPECT_FALSE(LooksLikePictureFile(c.path));
    }
    // Standard input is read whatever it is.
    ASSERT_EQ(Run("- < Rohr", "(sleep 0.2; echo 'step 1' > Rohr) &"), 0) << errors_;
}

// The window's messages of files the system refuses end in German
// sentences, the runner's stay in its words: a path through a file (which
// no one may write, root neither), a missing folder, a folder.
TEST_F(Cli, RefusedFilesSayWhyInGerman) {
    Write("Datei.txt", "kein Ordner\n");
    fs::create_directory(dir_ / "Ordner");
    const struct {
        std::string path, words, german;
    } cases[] = {
        {(dir_ / "Datei.txt/a.png").string(), "Not a directory",
         "Ein Teil des Pfades ist kein Ordner."},
        {(dir_ / "fehlt/a.png").string(), "No such file or directory",
         "Die Datei oder der Ordner existiert nicht."},
        {(dir_ / "Ordner").string(), "Is a directory", "Das ist ein Ordner."},
    };
    TSession session;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            WritePictureFile(c.path, session.Pond());
            ADD_FAILURE() << "written";
        } catch (const TWriteError& error) {
            EXPECT_NE(std::string(error.what()).find(c.words), std::string::npos) << error.what();
            EXPECT_EQ(error.German(), "„" + c.path + "“: " + c.german);
        }
        try {
            ReadScenarioFile(c.path);
            ADD_FAILURE() << "read";
        } catch (const TReadError& error) {
            EXPECT_EQ(error.German(), "„" + c.path + "“: " + c.german);
        }
        try {
            ReadPictureFile(c.path);
            ADD_FAILURE() << "read";
        } catch (const TPictureFileError& error) {
            EXPECT_EQ(std::string(error.what()), "kann nicht gelesen werden (" + c.words + ")");
            EXPECT_EQ(error.German(), "kann nicht gelesen werden: " + c.german);
        }
    }
}

TEST_F(Cli, FlatStartFrameIsTheTexture) {
    ASSERT_EQ(Run("- <<< 'save-frame start.png'"), 0) << errors_;
    const std::string png = Read(dir_ / "start.png");
    EXPECT_EQ(DecodePng({reinterpret_cast<const std::uint8_t*>(png.data()), png.size()}),
              TexturedPicture());
    struct stat info {};
    ASSERT_EQ(stat((dir_ / "start.png").c_str(), &info), 0);
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

TEST_F(Cli, FramesAndGifKeepEveryNthTick) {
    Write("s.txt", "drop 128 128\nstep 4\nreset\nstep 3\n");
    ASSERT_EQ(Run("--frames out --every 3 --gif a.gif s.txt"), 0) << errors_;
    EXPECT_EQ(Files(), (std::vector<std::string>{"a.gif", "out", "out/frame-000003.png",
                                                 "out/frame-000006.png", "s.txt"}));
    EXPECT_EQ(Read(dir_ / "a.gif").substr(0, 6), "GIF89a");
    // Tick 6 is the second after the reset: calm water shows the texture.
    const std::string png = Read(dir_ / "out/frame-000006.png");
    EXPECT_EQ(DecodePng({reinterpret_cast<const std::uint8_t*>(png.data()), png.size()}),
              TexturedPicture());
}

// --gif-from leaves the GIF's earlier frames out and nothing else: the
// frames folder keeps them, and the GIF is the one written of just the
// frames of the ticks from there on.
TEST_F(Cli, GifFromLeavesOutTheEarlierFrames) {
    const std::string scenario = "drop 128 128\nstep 4\nobstacle slit\ndrop 30 30 -60\nstep 5\n";
    Write("s.txt", scenario);
    ASSERT_EQ(Run("--frames out --every 2 --gif-from 4 --gif late.gif s.txt"), 0) << errors_;
    ASSERT_EQ(Run("--every 2 --gif-from 1 --gif all.gif s.txt"), 0) << errors_;
    ASSERT_EQ(Run("--every 2 --gif whole.gif s.txt"), 0) << errors_;
    EXPECT_EQ(Files(),
              (std::vector<std::string>{"all.gif", "late.gif", "out", "out/frame-000002.png",
                                        "out/frame-000004.png", "out/frame-000006.png",
                                        "out/frame-000008.png", "s.txt", "whole.gif"}));
    EXPECT_EQ(Read(dir_ / "all.gif"), Read(dir_ / "whole.gif"));

    {
        TGifWriter expected((dir_ / "expected.gif").string(), 50);
        TSession session;
        TScenarioPlayer(session, [&](std::uint64_t tick, const TPicture& frame) {
            if (tick >= 4 && tick % 2 == 0) expected.AddFrame(frame);
        }).Run(ParseScenario(scenario));
        expected.Finish();
    }
    EXPECT_EQ(Read(dir_ / "late.gif"), Read(dir_ / "expected.gif"));
    EXPECT_NE(Read(dir_ / "late.gif"), Read(dir_ / "whole.gif"));
}

// A PNG's side and its pixels' red, green and blue, row by row.
std::pair<int, std::string> DecodedPng(const std::string& png) {
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels =
        stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png.data()),
                              static_cast<int>(png.size()), &width, &height, &channels, 3);
    if (pixels == nullptr || width != height) {
        ADD_FAILURE() << "not a square PNG";
        return {};
    }
    std::string rgb(reinterpret_cast<const char*>(pixels),
                    3 * static_cast<std::size_t>(width) * height);
    stbi_image_free(pixels);
    return {width, rgb};
}

// Each pixel of the 256 x 256 picture `small` as a scale x scale block.
std::string Enlarged(const std::string& small, int scale) {
    const int side = kPictureSize * scale;
    std::string big;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            big += small.substr(
                3 * (static_cast<std::size_t>(y / scale) * kPictureSize + x / scale), 3);
        }
    }
    return big;
}

// --scale K writes every picture K times as large, each pixel a block of
// its colour, and the window's files at the same scale are the runner's;
// --scale 1 writes what a run without it writes.
TEST_F(Cli, ScaleWritesEveryPictureLarger) {
    const std::string scenario = "drop 128 128\nobstacle square\nstep 4\nsave-frame f.png\n";
    Write("s.txt", scenario);
    const auto run = [&](const std::string& folder, const std::string& scale) {
        fs::create_directory(dir_ / folder);
        Write(folder + "/s.txt", scenario);
        ASSERT_EQ(RunScript("cd " + folder + " && \"$cli\" --frames out --every 2 --gif a.gif " +
                            scale + " s.txt"),
                  0)
            << errors_;
    };
    run("none", "");
    run("one", "--scale 1");
    run("three", "--scale 3");
    for (const char* name : {"f.png", "a.gif", "out/frame-000002.png", "out/frame-000004.png"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Read(dir_ / "one" / name), Read(dir_ / "none" / name));
        EXPECT_NE(Read(dir_ / "three" / name), Read(dir_ / "none" / name));
    }
    for (const char* name : {"f.png", "out/frame-000002.png", "out/frame-000004.png"}) {
        SCOPED_TRACE(name);
        const auto [side, rgb] = DecodedPng(Read(dir_ / "three" / name));
        const auto [smallSide, smallRgb] = DecodedPng(Read(dir_ / "none" / name));
        EXPECT_EQ(side, 3 * kPictureSize);
        ASSERT_EQ(smallSide, kPictureSize);
        EXPECT_TRUE(rgb == Enlarged(smallRgb, 3));
    }

    TSession session;
    TScenarioPlayer(session).Run(ParseScenario(scenario));
    WritePictureFile((dir_ / "window.png").string(), session.Pond(), 3);
    EXPECT_EQ(Read(dir_ / "window.png"), Read(dir_ / "three/f.png"));
    // The window's GIF of a recorded stretch is the runner's of its scenario.
    ASSERT_EQ(Run("--gif runner.gif --every 7 --gif-from 2 --scale 2 s.txt",
                  "printf 'step 20\\n' >> s.txt;"),
              0)
        << errors_;
    const TRecording recording{scenario + "step 20\n", 2, 24, {}};
    WriteGifFile((dir_ / "window.gif").string(), recording, {}, 2);
    EXPECT_EQ(Read(dir_ / "window.gif"), Read(dir_ / "runner.gif"));
}

// Frame files of any run sort in the order of their ticks.
TEST(FrameFileName, PadsToTheRunsLastTick) {
    EXPECT_EQ(FrameFileName("f", 3, 7), "f/frame-000003.png");
    EXPECT_EQ(FrameFileName("f", 999999, 999999), "f/frame-999999.png");
    EXPECT_EQ(FrameFileName("f", 1, 1000000), "f/frame-0000001.png");
    EXPECT_EQ(FrameFileName("f", 1000000, 1000000), "f/frame-1000000.png");
    const std::uint64_t last = 10'000'000'000;
    std::vector<std::string> names;
    for (const std::uint64_t tick : {std::uint64_t{9}, std::uint64_t{10}, std::uint64_t{999999},
                                     std::uint64_t{1000000}, last}) {
        names.push_back(FrameFileName("f", tick, last));
    }
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}

TEST_F(Cli, WritingToAFullDeviceFailsAndKeepsTheDevice) {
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
    EXPECT_EQ(Files(), (std::vector<std::string>{"out", "s.txt"}));
    EXPECT_EQ(Run("- <<< 'save-frame nowhere/frame.png'"), 1);
    EXPECT_NE(errors_.find("nowhere/frame.png: cannot create: No such file or directory"),
              std::string::npos)
        << errors_;
}

TEST_F(Cli, HelpAndVersionAnswer) {
    EXPECT_EQ(Run("--help > help.txt"), 0);
    EXPECT_NE(Read(dir_ / "help.txt").find("--frames DIR"), std::string::npos);
    EXPECT_EQ(Run("--version > version.txt"), 0);
    const std::string version = Read(dir_ / "version.txt");
    EXPECT_EQ(version.rfind("kieselteich-cli ", 0), 0u);
    // The variant is measured in each process, so only its level is certain.
    const std::size_t named = version.find("\nkernels: ");
    ASSERT_NE(named, std::string::npos) << version;
    const std::string name = version.substr(named + 10, version.find('\n', named + 1) - named - 10);
    EXPECT_EQ(ChooseKernels(name.c_str()).level, ActiveKernels().level) << version;
    EXPECT_STREQ(ChooseKernels(name.c_str()).name, name.c_str());
    EXPECT_EQ(Run("--version > plain.txt", "KIESELTEICH_KERNELS=plain"), 0);
    EXPECT_NE(Read(dir_ / "plain.txt").find("\nkernels: plain\n"), std::string::npos);
}

}  // namespace
}  // namespace kt
