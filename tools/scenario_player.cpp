#include "tools/scenario_player.h"

#include "sim/drop.h"
#include "tools/output_file.h"

namespace kt {

namespace {
// How many ticks pass between two progress reports.
constexpr std::uint64_t kProgressEvery = 256;

// A field's cells as two's-complement bytes in index order.
std::span<const std::uint8_t> CellBytes(const THeightField& field) {
    return {reinterpret_cast<const std::uint8_t*>(field.data()), field.size()};
}
}  // namespace

TScenarioPlayer::TScenarioPlayer(TFrameSink frameSink, TProgress progress, const TKernels& kernels)
    : frameSink_(std::move(frameSink)),
      progress_(std::move(progress)),
      pond_(kStartStrength, kStartDamping, kernels) {}

void TScenarioPlayer::Run(const std::vector<TCommand>& scenario) {
    for (const TCommand& command : scenario) Do(command);
}

void TScenarioPlayer::Do(const TCommand& command) {
    const auto a = static_cast<int>(command.a);
    const auto b = static_cast<int>(command.b);
    switch (command.kind) {
        case TCommandKind::Strength:
            strength_ = a;
            pond_.ReadSettings(strength_, damping_);
            break;
        case TCommandKind::Damping:
            damping_ = a;
            pond_.ReadSettings(strength_, damping_);
            break;
        case TCommandKind::Background:
            pond_.SelectBackground(a == 1);
            pond_.ReadSettings(strength_, damping_);
            break;
        case TCommandKind::Obstacle:
            obstacle_ = static_cast<TObstacleMode>(a);
            break;
        case TCommandKind::Drop:
            pond_.DropAt(a, b, static_cast<int>(command.c));
            break;
        case TCommandKind::Press:
            mouseHeld_ = true;
            pond_.DropAt(CellOfView(a), CellOfView(b), kDropAmplitude);
            break;
        case TCommandKind::Move:
            if (mouseHeld_) pond_.DropAt(CellOfView(a), CellOfView(b), kDropAmplitude);
            break;
        case TCommandKind::Release:
            mouseHeld_ = false;
            break;
        case TCommandKind::Step:
            for (std::int64_t i = 1; i <= command.a; ++i) Tick(i == command.a);
            break;
        case TCommandKind::Reset:
            pond_.Reset(strength_, damping_);
            break;
        case TCommandKind::SaveFrame:
            WriteWholeFile(command.path, EncodePng(pond_.Shown));
            break;
        case TCommandKind::SaveFields: {
            TOutputFile file(command.path);
            file.Write(CellBytes(*pond_.CurField));
            file.Write(CellBytes(*pond_.OldField));
            file.Commit();
            break;
        }
    }
}

void TScenarioPlayer::Tick(bool last) {
    pond_.ObstacleMode = obstacle_;
    // Frames that no output takes and the next tick replaces need no composing.
    if (frameSink_ || last) {
        pond_.StepWave();
    } else {
        pond_.StepWaveUnseen();
    }
    ++ticks_;
    if (frameSink_) frameSink_(ticks_, pond_.Shown);
    if (progress_ && ticks_ % kProgressEvery == 0) progress_(ticks_);
}

}  // namespace kt
