#include "web/core_runs.h"

#include <cmath>
#include <exception>
#include <stdexcept>

#include "text/catalogue.h"
#include "text/escaped.h"
#include "text/format.h"

namespace kt::web {
namespace {

// How many lines are read for one unit of a piece's work: a line costs far
// less than a tick.
constexpr std::uint64_t kLinesPerUnit = 64;

// Makes the run's player once its scenario has been read, with the pictures
// its lines name.
void StartPlayer(TRun& run) {
    run.ticks = CountStepTicks(run.scenario);
    const TScenarioPictures& library = *run.pictures;
    TScenarioPictures pictures;
    if (run.texturesForMissing) {
        for (const TCommand& command : run.scenario) {
            const auto loaded = library.find(PictureNamed(command));
            if (loaded != library.end()) pictures.insert(*loaded);
        }
    } else {
        pictures = LoadScenarioPictures(run.scenario, [&library](const std::string& name) {
            const auto loaded = library.find(name);
            if (loaded == library.end()) {
                throw std::runtime_error(Format(kPictureNotLoadedHereText, {Escaped(name)}));
            }
            return loaded->second;
        });
    }
    TScenarioPictures().swap(run.ownPictures);
    run.pictures = nullptr;
    TScenarioPlayer::TFrameSink frames;
    if (run.framesFor) frames = run.framesFor(run.scenario);
    run.player.emplace(*run.session, std::move(frames),
                       [&run](std::uint64_t done) { run.ticksDone = done; });
    run.placed.emplace(*run.session);
    run.player->UseInstruments(&*run.placed);
    run.player->UsePictures(std::move(pictures));
    if (run.texturesForMissing) run.player->UseTextureForMissingPictures();
}

}  // namespace

std::unique_ptr<TRun> BeginRun(const TKernels& kernels, std::size_t size) {
    try {
        return std::make_unique<TRun>(kernels, size);
    } catch (const std::exception&) {
        return nullptr;
    }
}

int Resume(TRun& run, std::uint64_t units, TRunError& error) {
    error.Clear();
    try {
        if (!run.player) {
            if (!run.reader) run.reader.emplace(run.text);
            if (!run.reader->Read(units * kLinesPerUnit)) return 0;
            run.scenario = std::move(run.reader->Commands());
            run.reader.reset();
            std::string().swap(run.text);
            StartPlayer(run);
            run.player->Start(run.scenario);
            return 0;
        }
        if (!run.player->Resume(units)) return 0;
        run.ticksDone = *run.ticks;
        if (run.finish) run.finish();
    } catch (const TScenarioError& failure) {
        error.german = failure.German();
        error.runner = failure.what();
        // Lines are counted in 64 bits; a double holds every count a 16 MiB
        // scenario can reach.
        error.line = static_cast<double>(failure.line);
        return 2;
    } catch (const std::exception&) {
        // bad_alloc, or a length_error of a vector asked for more than it holds.
        error.german = kOutOfMemoryText;
        error.runner = "out of memory";
        return 2;
    }
    return 1;
}

std::uint64_t WholeNumber(double value) {
    return value >= 0 && value < 0x1p64 && value == std::floor(value)
               ? static_cast<std::uint64_t>(value)
               : 0;
}

}  // namespace kt::web
