// kieselteich-cli: plays a scenario headless and writes what it asks for.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "files/gif_writer.h"
#include "files/input_file.h"
#include "files/output_file.h"
#include "files/scenario_files.h"
#include "files/temporary_files.h"
#include "kernels/kernels.h"
#include "render/png_file.h"
#include "session/gif_frames.h"
#include "session/scenario.h"
#include "session/scenario_player.h"
#include "text/escaped.h"

namespace {

constexpr int kExitWriteError = 1;
constexpr int kExitUsage = 2;

// Written out by hand: the limits in this text come from kMinPictureScale, kMaxPictureScale,
// kMinFramesPerSecond, kMaxFramesPerSecond and kMaxScenarioBytes, so a change to one of them has
// to be repeated here.
constexpr const char* kUsage = R"(Usage: kieselteich-cli [OPTIONS] SCENARIO
Plays a Kieselteich scenario (a file, or - for standard input) headless.

  --frames DIR   write every composed frame as DIR/frame-000001.png, ... (by tick;
                 the numbers have as many digits as the run's last tick needs)
  --gif FILE     write the composed frames as an animated GIF
  --every N      with --frames and --gif, keep every Nth frame only (default 1)
  --gif-from T   the GIF begins at tick T (from 1): of the frames kept, it
                 leaves out those of earlier ticks (default 1)
  --fps F        the GIF's frame rate, 0.01 to 50 (default 50); a frame lasts
                 100/F hundredths of a second rounded to the nearest, halves up
  --scale K      write every picture (save-frame, --frames, --gif) K times as
                 large, 1 to 8 (default 1): each cell K x K pixels
  --help         show this help
  --version      show the version and the kernels in use

A scenario holds at most 16 MiB, a line at most 8192 bytes. The files its
picture lines name (PNG or JPEG) are read relative to the scenario file's
folder, else to the working directory, and checked before the run.
Outputs are written beside their names and renamed into place; devices,
pipes and descriptors (/dev/stdout) are written directly.

Exit status: 0 done, 1 an output could not be written, 2 bad options or an
unreadable or bad scenario; 129, 130, 143 stopped by SIGHUP, SIGINT, SIGTERM
(temporary files removed).
)";

// What the command line asks for. An empty framesDir or gifPath turns that output off, and an
// answer that is not empty makes main print it and play nothing.
struct TOptions {
    std::string answer;  ///< what --help or --version print instead of a run
    std::string scenario;
    std::string framesDir;
    std::string gifPath;
    kt::TGifFrames frames;  ///< --every for --frames too
    int scale = 1;
};

// Something to put right on the command line or in the choice of scenario: main adds a hint at
// --help and exits with 2. Errors inside a scenario are not among them, as Run reports those
// itself with their line.
struct TUsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Appended rather than added up, as the scenario's own quoting: GCC 12 at
// -O3 takes "'" + text for an overlapping copy and warns.
std::string Quoted(const std::string& text) {
    std::string quoted(1, '\'');
    quoted += kt::Escaped(text, 80);
    quoted += '\'';
    return quoted;
}

// Takes a number only when from_chars uses up the whole text and the value lies from `least` to
// `most`. "10x" stops at the x and is refused, as are an empty text, a leading blank or plus sign,
// and a number too large for the type.
template <typename Number>
Number ParseOptionNumber(const std::string& option, const std::string& text, Number least,
                         Number most) {
    Number value{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The range is tested as "not inside" rather than "below or above" because from_chars reads
    // "nan" as a double. Comparisons with it are false, so only this form refuses it for --fps.
    if (error != std::errc() || stop != end || !(value >= least && value <= most)) {
        std::ostringstream message;
        message << option << " wants a number from " << least << " to " << most << ", not "
                << Quoted(text);
        throw TUsageError(message.str());
    }
    return value;
}

// Reads the words from left to right and checks how options go together only after the last one,
// so --every may stand before the --gif it needs. --help and --version return at once: later words
// are not looked at and no scenario is needed.
TOptions ParseOptions(int argc, char* argv[]) {
    TOptions options;
    // Refuses repeats, and lets the checks after the loop tell an option typed with its default
    // value from one left out.
    std::set<std::string> given;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        // Moves `i` on to the value, so that the loop does not read it as a word of its own. The
        // next word is taken whatever it looks like: "--frames --gif" names a folder "--gif".
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw TUsageError(word + " wants a value");
            return argv[++i];
        };
        // A lone "-" is too short to be an option and passes on as the scenario's name, for
        // standard input.
        const bool option = word.size() > 1 && word[0] == '-';
        if (option && !given.insert(word).second) throw TUsageError(word + " is given twice");
        if (word == "--help") {
            options.answer = kUsage;
            return options;
        } else if (word == "--version") {
            options.answer = std::string("kieselteich-cli " KT_VERSION "\nkernels: ") +
                             kt::ActiveKernels().name + "\n";
            return options;
        } else if (word == "--frames") {
            options.framesDir = value();
            if (options.framesDir.empty()) throw TUsageError("--frames wants a folder's name");
        } else if (word == "--gif") {
            options.gifPath = value();
            // TOutputFile makes the same check, but there it would count as a write error with
            // status 1, after the scenario and its pictures had been read.
            if (const std::string problem = kt::OutputNameProblem(options.gifPath);
                !problem.empty()) {
                throw TUsageError("--gif " + Quoted(options.gifPath) + ": " + problem);
            }
        } else if (word == "--every") {
            options.frames.every =
                ParseOptionNumber<std::uint64_t>(word, value(), 1, kt::TGifFrames::kMaxEvery);
        } else if (word == "--gif-from") {
            options.frames.from =
                ParseOptionNumber<std::uint64_t>(word, value(), 1, kt::TGifFrames::kMaxFrom);
        } else if (word == "--scale") {
            options.scale =
                ParseOptionNumber<int>(word, value(), kt::kMinPictureScale, kt::kMaxPictureScale);
        } else if (word == "--fps") {
            options.frames.framesPerSecond = ParseOptionNumber<double>(
                word, value(), kt::kMinFramesPerSecond, kt::kMaxFramesPerSecond);
        } else if (option) {
            throw TUsageError("unknown option " + Quoted(word));
        } else if (!options.scenario.empty()) {
            throw TUsageError("only one scenario, please: " + Quoted(options.scenario) + " and " +
                              Quoted(word));
        } else if (word.empty()) {
            // Needs its own message, since an empty options.scenario stands for none given.
            throw TUsageError("the scenario's name is empty");
        } else {
            options.scenario = word;
        }
    }
    if (options.scenario.empty()) throw TUsageError("no scenario given");
    // --scale is not tied to an output in this way, because it also sets the size of the pictures
    // the scenario itself saves.
    if (given.contains("--every") && options.framesDir.empty() && options.gifPath.empty()) {
        throw TUsageError("--every goes with --frames or --gif");
    }
    for (const char* gifOption : {"--fps", "--gif-from"}) {
        if (given.contains(gifOption) && options.gifPath.empty()) {
            throw TUsageError(std::string(gifOption) + " goes with --gif");
        }
    }
    return options;
}

// Stands before the line number of a scenario's error, as in "<stdin>:3: ...".
std::string ScenarioName(const std::string& name) {
    return name == "-" ? "<stdin>" : kt::Escaped(name);
}

// Reads no more than the parser needs to tell that a scenario is too long;
// standard input may be anything, a named scenario only a regular file.
std::string ReadScenario(const std::string& name) {
    try {
        // The one byte more tells a scenario of exactly kMaxScenarioBytes from a longer one, which
        // a read cut off at the limit could not.
        const std::vector<std::uint8_t> bytes =
            name == "-" ? kt::ReadAtMost(STDIN_FILENO, kt::kMaxScenarioBytes + 1)
                        : kt::TInputFile(name).Read(kt::kMaxScenarioBytes + 1);
        return {bytes.begin(), bytes.end()};
    } catch (const kt::TInputFileError& error) {
        throw TUsageError("cannot read " +
                          (name == "-" ? "standard input" : "scenario " + Quoted(name)) + ": " +
                          error.Words());
    }
}

// A bar on standard error, for runs of over a second on a terminal.
class TProgressBar {
public:
    // When standard error is not a terminal, Update returns at once and nothing of the bar ends up
    // in a log.
    explicit TProgressBar(std::uint64_t total) : total_(total), shown_(isatty(STDERR_FILENO)) {}
    // Blanks out the line, 60 columns for a bar of at most 47, and returns to its start. This also
    // happens when an exception leaves Run's try block, before the handler prints its message.
    ~TProgressBar() {
        if (drawn_) std::fprintf(stderr, "\r%*s\r", 60, "");
    }

    // A total of 0 has to return here, ahead of the divisions below.
    void Update(std::uint64_t done) {
        if (!shown_ || total_ == 0) return;
        const auto now = std::chrono::steady_clock::now();
        // last_ starts at the clock's epoch, so start_ alone holds back the first drawing; after
        // that there are at most ten a second.
        if (now - start_ < std::chrono::seconds(1) ||
            now - last_ < std::chrono::milliseconds(100)) {
            return;
        }
        last_ = now;
        drawn_ = true;
        const int width = 40;
        // The product is formed in 64 bits before the division. With 50 of 200 done, 40 * 50 / 200
        // gives 10 signs and 30 blanks, shown as 25%. `done` must not exceed total_, or the count
        // of blanks turns negative.
        const int filled = static_cast<int>(width * done / total_);
        std::fprintf(stderr, "\r[%s%s] %3d%%", std::string(filled, '#').c_str(),
                     std::string(width - filled, ' ').c_str(),
                     static_cast<int>(100 * done / total_));
    }

private:
    std::uint64_t total_;
    bool shown_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point last_{};
};

// A folder that exists already is used as it is, also through a symbolic link, since stat follows
// it. Only the last part of the path is made; a missing parent is an error.
void MakeFramesFolder(const std::string& folder) {
    struct stat info {};
    if (mkdir(folder.c_str(), 0777) != 0 &&
        (errno != EEXIST || stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))) {
        // EEXIST left over at this point means that something other than a folder has the name, so
        // "Not a directory" is reported in its place. If stat failed, errno is its own.
        throw kt::TWriteError(kt::Escaped(folder) + ": cannot make the folder: " +
                              std::strerror(errno == EEXIST ? ENOTDIR : errno));
    }
}

// Goes from checks to outputs: the scenario is parsed, its pictures are read and the GIF is known
// to get a frame before the first file or folder is made. Problems these checks find give status
// 2, failed outputs status 1.
int Run(const TOptions& options) {
    std::vector<kt::TCommand> scenario;
    kt::TScenarioPictures pictures;
    try {
        scenario = kt::ParseScenario(ReadScenario(options.scenario));
        // Pictures are read and checked before anything is written.
        pictures = kt::ReadScenarioPictures(scenario, options.scenario == "-"
                                                          ? std::string()
                                                          : kt::ScenarioFolder(options.scenario));
    } catch (const kt::TScenarioError& error) {
        std::cerr << ScenarioName(options.scenario) << ":" << error.line << ": " << error.what()
                  << "\n";
        return kExitUsage;
    }
    // Sets how many digits the names of the frames get, and whether --every and --gif-from leave
    // the GIF any frame.
    const std::uint64_t ticks = kt::CountTicks(scenario);
    if (!options.gifPath.empty()) {
        const std::string problem = options.frames.NoFrameProblem(ticks, kt::kRunnerGifWords);
        if (!problem.empty()) throw TUsageError(problem);
    }

    try {
        // Made before the GIF is opened, because the GIF may lie in it, as with "--frames out
        // --gif out/a.gif", and its temporary file needs the folder.
        if (!options.framesDir.empty()) MakeFramesFolder(options.framesDir);
        // If an exception ends the run before Finish, destroying the writer removes the unfinished
        // GIF's temporary file.
        std::unique_ptr<kt::TGifWriter> gif;
        if (!options.gifPath.empty()) {
            gif = std::make_unique<kt::TGifWriter>(options.gifPath, options.frames.framesPerSecond,
                                                   options.scale);
        }
        kt::TScenarioPlayer::TFrameSink sink;
        if (!options.framesDir.empty() || gif) {
            sink = [&](std::uint64_t tick, const kt::TPicture& frame) {
                // --every thins out both outputs, while --gif-from holds for the GIF alone; hence
                // the second test, Keeps, further down.
                if (!options.frames.OnEvery(tick)) return;
                if (!options.framesDir.empty()) {
                    // Each picture is a finished file of its own, so a run that fails later leaves
                    // the frames written so far in the folder.
                    kt::WriteWholeFile(kt::FrameFileName(options.framesDir, tick, ticks),
                                       kt::EncodePng(frame, options.scale));
                }
                if (gif && options.frames.Keeps(tick)) gif->AddFrame(frame);
            };
        }
        TProgressBar bar(kt::CountStepTicks(scenario));
        kt::TSession session;
        kt::TScenarioPlayer player(
            session, sink, [&](std::uint64_t done) { bar.Update(done); },
            kt::FileSaver(options.scale));
        player.UsePictures(std::move(pictures));
        kt::TMeasurements instruments(kt::MeasurementWriter());
        // Handed over by address: `instruments` has to stay alive until player.Run is done.
        player.UseInstruments(&instruments);
        player.Run(scenario);
        if (gif) gif->Finish();
    } catch (const kt::TWriteError& error) {
        std::cerr << "kieselteich-cli: " << error.what() << "\n";
        return kExitWriteError;
    }
    return 0;
}

// A closed standard descriptor would go to the next file opened, and
// /dev/stdout would then name that file. Each closed one is held by /dev/null
// opened the wrong way round, so that using it fails as a closed one does.
void HoldClosedStandardDescriptors() {
    // Goes upwards because open() returns the lowest free number. Once the lower ones are taken,
    // /dev/null lands on `fd` itself: with 1 and 2 closed, the first open gives 1 and the second
    // 2.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) < 0) open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    HoldClosedStandardDescriptors();
    // A closed pipe or the file size limit is an error to report, not an end.
    std::signal(SIGPIPE, SIG_IGN);
    // With both signals ignored, write() fails with EPIPE or EFBIG instead, which TOutputFile
    // turns into a TWriteError and so into status 1.
    std::signal(SIGXFSZ, SIG_IGN);
    // Set up before the first output is opened, so that temporary files are covered from the
    // start.
    kt::RemoveTemporariesOnSignals("kieselteich-cli");
    try {
        const TOptions options = ParseOptions(argc, argv);
        if (options.answer.empty()) return Run(options);
        // Printed through TOutputFile so that a full disk or a closed pipe is noticed and ends in
        // status 1.
        kt::TOutputFile out(STDOUT_FILENO, "standard output");
        out.Write(
            {reinterpret_cast<const std::uint8_t*>(options.answer.data()), options.answer.size()});
        out.Commit();
        return 0;
    } catch (const TUsageError& error) {
        std::cerr << "kieselteich-cli: " << error.what() << "\n"
                  << "Try 'kieselteich-cli --help'.\n";
        return kExitUsage;
    } catch (const kt::TWriteError& error) {
        std::cerr << "kieselteich-cli: " << error.what() << "\n";
        return kExitWriteError;
    }
}
