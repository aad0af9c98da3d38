// kieselteich-cli: plays a scenario headless and writes what it asks for.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tools/gif_writer.h"
#include "tools/output_file.h"
#include "tools/scenario.h"
#include "tools/scenario_files.h"
#include "tools/scenario_player.h"

namespace {

// Both values are also promised in the exit status line of kUsage, so change them together.
constexpr int kExitWriteError = 1;
constexpr int kExitUsage = 2;

constexpr const char* kUsage = R"(Usage: kieselteich-cli [OPTIONS] SCENARIO
Plays a Kieselteich scenario (a file, or - for standard input) headless.

  --frames DIR   write every composed frame as DIR/frame-000001.png, ... (by tick)
  --gif FILE     write the composed frames as an animated GIF
  --every N      with --frames and --gif, keep every Nth frame only (default 1)
  --fps F        the GIF's frame rate (default 50)
  --help         show this help
  --version      show the version

Exit status: 0 done, 1 an output could not be written, 2 bad options or scenario.
)";

// An empty framesDir or gifPath means that output was not asked for. The defaults of every and fps
// are repeated in the text of kUsage.
struct TOptions {
    std::string scenario;
    std::string framesDir;
    std::string gifPath;
    std::uint64_t every = 1;
    double fps = 50;
};

// Thrown for bad options and for a scenario that cannot be opened; main turns it into a message, a
// hint at --help and exit status 2.
struct TUsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

template <typename Number>
Number ParseOptionNumber(const std::string& option, const std::string& text, Number least,
                         Number most) {
    Number value{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The whole text must be consumed, so "5x" is refused. The range test is written as a negation
    // because a NaN fails every comparison and would slip through the opposite form.
    if (error != std::errc() || stop != end || !(value >= least && value <= most)) {
        std::ostringstream message;
        message << option << " wants a number from " << least << " to " << most << ", not '" << text
                << "'";
        throw TUsageError(message.str());
    }
    return value;
}

// Returns nothing when --help or --version has been answered.
std::optional<TOptions> ParseOptions(int argc, char* argv[]) {
    TOptions options;
    bool haveScenario = false;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        // Advances the loop's own index, so the value is not read again as an option or a
        // scenario. Call it once per option.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw TUsageError(word + " wants a value");
            return argv[++i];
        };
        if (word == "--help") {
            std::cout << kUsage;
            return std::nullopt;
        } else if (word == "--version") {
            std::cout << "kieselteich-cli " KT_VERSION "\n";
            return std::nullopt;
        } else if (word == "--frames") {
            options.framesDir = value();
        } else if (word == "--gif") {
            options.gifPath = value();
        } else if (word == "--every") {
            options.every = ParseOptionNumber<std::uint64_t>(word, value(), 1, 1'000'000'000);
        } else if (word == "--fps") {
            options.fps = ParseOptionNumber<double>(word, value(), 0.01, 100);
        } else if (word.size() > 1 && word[0] == '-') {
            // The size test lets a lone "-" through to become the scenario name, which
            // ReadScenario takes as standard input.
            throw TUsageError("unknown option " + word);
        } else if (haveScenario) {
            throw TUsageError("only one scenario, please: '" + options.scenario + "' and '" + word +
                              "'");
        } else {
            options.scenario = word;
            haveScenario = true;
        }
    }
    if (!haveScenario) throw TUsageError("no scenario given");
    return options;
}

std::string ReadScenario(const std::string& name) {
    if (name == "-") {
        return {std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    }
    std::ifstream file(name, std::ios::binary);
    std::string text;
    if (file) text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    // A failed open sets the fail bit without the end-of-file bit, and that leads here. An empty
    // file opens normally and gives an empty text.
    if (!file && !file.eof()) {
        throw TUsageError("cannot read scenario '" + name + "': " + std::strerror(errno));
    }
    return text;
}

// A bar on standard error, for runs of over a second on a terminal.
class TProgressBar {
public:
    // The terminal test is made on standard error, where the bar goes, so redirecting that stream
    // turns the bar off while redirecting standard output does not.
    explicit TProgressBar(std::uint64_t total) : total_(total), shown_(isatty(STDERR_FILENO)) {}
    ~TProgressBar() {
        // Blanks the line and returns to its start. The bar takes 47 columns, which 60 spaces
        // cover. When a write error unwinds Run, this happens before the handler prints its
        // message.
        if (drawn_) std::fprintf(stderr, "\r%*s\r", 60, "");
    }

    void Update(std::uint64_t done) {
        if (!shown_ || total_ == 0) return;
        const auto now = std::chrono::steady_clock::now();
        // Nothing is drawn in the first second, and after that at most ten times a second, however
        // often the player reports.
        if (now - start_ < std::chrono::seconds(1) ||
            now - last_ < std::chrono::milliseconds(100)) {
            return;
        }
        last_ = now;
        drawn_ = true;
        const int width = 40;
        // The product is computed in 64 bits before dividing: 50 of 200 ticks gives 40 * 50 / 200
        // = 10 marks, 30 spaces and 25%. The zero total was turned away above.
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

std::string FrameFileName(const std::string& folder, std::uint64_t tick) {
    char name[32];
    // Six digits are a minimum width, so larger ticks just make longer names. Even a 20-digit tick
    // needs 31 bytes with the terminator, which fits the buffer.
    std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(tick));
    return folder + "/" + name;
}

// Reads and parses the whole scenario before touching any output, so a scenario that does not
// parse leaves no folder or GIF behind. A TUsageError from ReadScenario is not caught here and
// passes on to main.
int Run(const TOptions& options) {
    std::vector<kt::TCommand> scenario;
    try {
        scenario = kt::ParseScenario(ReadScenario(options.scenario));
    } catch (const kt::TScenarioError& error) {
        const std::string name = options.scenario == "-" ? "<stdin>" : options.scenario;
        std::cerr << name << ":" << error.line << ": " << error.what() << "\n";
        return kExitUsage;
    }

    try {
        // A folder that already exists is accepted, so a repeated run can write into it again.
        // Only the last part of the path is created; its parents must exist.
        if (!options.framesDir.empty() && mkdir(options.framesDir.c_str(), 0777) != 0 &&
            errno != EEXIST) {
            throw kt::TWriteError(options.framesDir +
                                  ": cannot make the folder: " + std::strerror(errno));
        }
        std::unique_ptr<kt::TGifWriter> gif;
        if (!options.gifPath.empty()) {
            gif = std::make_unique<kt::TGifWriter>(options.gifPath, options.fps);
        }
        // Stays empty when neither frames nor a GIF are wanted. Otherwise it refers to options and
        // gif by reference, so both must outlive the player's run.
        kt::TScenarioPlayer::TFrameSink sink;
        if (!options.framesDir.empty() || gif) {
            sink = [&](std::uint64_t tick, const kt::TPicture& frame) {
                // ParseOptionNumber keeps every at 1 or more, so this never divides by zero. With
                // 5, ticks 5 and 10 pass while 6 to 9 are dropped, and the files keep their tick
                // numbers, leaving gaps.
                if (tick % options.every != 0) return;
                if (!options.framesDir.empty()) {
                    kt::WriteWholeFile(FrameFileName(options.framesDir, tick),
                                       kt::EncodePng(frame));
                }
                if (gif) gif->AddFrame(frame);
            };
        }
        TProgressBar bar(kt::CountTicks(scenario));
        kt::TPondEvents events;
        kt::TScenarioPlayer player(
            events, sink, [&](std::uint64_t done) { bar.Update(done); }, kt::SaveToFile);
        player.Run(scenario);
        // Comes last because Finish is what commits the file. If the run throws a TWriteError, gif
        // is destroyed without it.
        if (gif) gif->Finish();
    } catch (const kt::TWriteError& error) {
        std::cerr << "kieselteich-cli: " << error.what() << "\n";
        return kExitWriteError;
    }
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    try {
        const std::optional<TOptions> options = ParseOptions(argc, argv);
        // No options means that --help or --version has already been answered, which counts as
        // success.
        return options ? Run(*options) : 0;
    } catch (const TUsageError& error) {
        std::cerr << "kieselteich-cli: " << error.what() << "\n"
                  << "Try 'kieselteich-cli --help'.\n";
        return kExitUsage;
    }
}
