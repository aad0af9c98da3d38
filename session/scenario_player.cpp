/*
 * Feeds parsed scenario commands to a session one at a time. Start notes the list and Resume works
 * through it: a command goes through Do, and a step command leaves its count in ticksLeft_, which
 * Ticks then runs down before the next command is taken. This split lets a caller stop in the
 * middle of a long step and go on later with the same result. Pictures are loaded beforehand and
 * looked up by name during play, while saves, records, frames and progress go out through sinks
 * that may be absent.
 */
#include "session/scenario_player.h"

#include <algorithm>
#include <exception>

#include "render/picture_file.h"
#include "text/escaped.h"

namespace kt {

namespace {
// How many ticks pass between two progress reports.
constexpr std::uint64_t kProgressEvery = 256;
}  // namespace

// The result refers into the command or its state, or to a static empty string, so it holds as
// long as the command does. The state is read for State commands alone.
const std::string& PictureNamed(const TCommand& command) {
    static const std::string kNone;
    if (command.kind == TCommandKind::Picture) return command.path;
    if (command.kind == TCommandKind::State) return command.state->pictureName;
    return kNone;
}

TScenarioPictures LoadScenarioPictures(const std::vector<TCommand>& scenario,
                                       const TPictureLoader& load) {
    TScenarioPictures pictures;
    for (const TCommand& command : scenario) {
        const std::string& name = PictureNamed(command);
        // Skipping names already loaded saves a second load, and it means a refused picture is
        // reported with the first line that names it.
        if (name.empty() || pictures.contains(name)) continue;
        try {
            // The handlers run from the special to the general. Running out of memory is itself a
            // std::exception, so without its own handler the last one would turn it into an error
            // of this line.
            pictures.emplace(name, load(name));
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const TPictureFileError& error) {
            throw TScenarioError(command.line, error.what(), error.German());
        } catch (const std::exception& error) {
            // Without German words of its own the error falls back on what().
            throw TScenarioError(command.line, error.what());
        }
    }
    return pictures;
}

TScenarioPlayer::TScenarioPlayer(TSession& session, TFrameSink frameSink, TProgress progress,
                                 TSaveSink save)
    : session_(session),
      frameSink_(std::move(frameSink)),
      progress_(std::move(progress)),
      save_(std::move(save)) {}

void TScenarioPlayer::Run(const std::vector<TCommand>& scenario) {
    Start(scenario);
    Resume();
}

void TScenarioPlayer::Start(const std::vector<TCommand>& scenario) {
    // The list is kept by pointer, not copied. The tick counters and the missing picture names are
    // left as they are, so a second run on the same player counts on from the first.
    scenario_ = &scenario;
    next_ = 0;
    ticksLeft_ = 0;
}

// A step can be spread over several calls. With a budget of 100 and a lone step of 250 ticks, the
// first call spends 1 on the command and 99 on ticks, the second runs 100 of the 151 left, and the
// third runs the last 51 and returns true.
bool TScenarioPlayer::Resume(std::uint64_t budget) {
    const bool bounded = budget > 0;
    std::uint64_t spent = 0;
    while (!bounded || spent < budget) {
        if (ticksLeft_ > 0) {
            const std::int64_t before = ticksLeft_;
            // The loop runs on only while spent is below the budget, so a bounded call passes at
            // least 1 here and never the 0 that Ticks takes as no limit.
            Ticks(bounded ? static_cast<std::int64_t>(budget - spent) : 0);
            spent += static_cast<std::uint64_t>(before - ticksLeft_);
        } else if (next_ < scenario_->size()) {
            // The index moves on before the command is played, so a command that throws is not
            // played again by a later Resume.
            Do((*scenario_)[next_++]);
            ++spent;
        } else {
            if (instruments_) instruments_->Finish();
            return true;
        }
    }
    // The budget can run out exactly with the last unit of work: a lone step of 99 ticks under a
    // budget of 100 leaves the loop here. Without this check the caller would need one more call
    // to learn that the run is over.
    const bool done = ticksLeft_ == 0 && next_ == scenario_->size();
    if (done && instruments_) instruments_->Finish();
    return done;
}

void TScenarioPlayer::Do(const TCommand& command) {
    const auto a = static_cast<int>(command.a);
    const auto b = static_cast<int>(command.b);
    const TSettings& settings = session_.Settings();
    // The scenario's changes are its own, not the user's to undo.
    const TSession::TNotUndoable played(session_);
    switch (command.kind) {
        case TCommandKind::Strength:
            // The session takes strength and damping together, so the one the command does not
            // name is passed on at its present value.
            session_.ChangeSettings(a, settings.damping);
            break;
        case TCommandKind::Damping:
            session_.ChangeSettings(settings.strength, a);
            break;
        case TCommandKind::Background:
            session_.SetPlainBackground(a == bgPlain);
            break;
        case TCommandKind::Obstacle:
            session_.SetObstacle(static_cast<TObstacleMode>(a));
            break;
        case TCommandKind::Drop:
            session_.DropAt(a, b, static_cast<int>(command.c));
            break;
        case TCommandKind::Press:
            session_.PointerDown(kMousePointer, a, b);
            break;
        case TCommandKind::Move:
            session_.PointerMove(kMousePointer, a, b);
            break;
        case TCommandKind::Release:
            session_.PointerUp(kMousePointer);
            break;
        case TCommandKind::Tool:
            session_.SetTool(static_cast<TTool>(a));
            break;
        case TCommandKind::Step:
            // No tick runs here. Resume sees the count on its next pass and hands it to Ticks,
            // which can stop where the budget ends.
            ticksLeft_ = command.a;
            break;
        case TCommandKind::Reset:
            session_.ResetWater();
            break;
        case TCommandKind::Redraw:
            session_.Redraw();
            break;
        case TCommandKind::Wall:
            session_.Wall(a, b, static_cast<int>(command.c), static_cast<int>(command.d));
            break;
        case TCommandKind::Unwall:
            session_.Unwall(a, b, static_cast<int>(command.c), static_cast<int>(command.d));
            break;
        case TCommandKind::Picture:
            // Null comes back only where missing pictures play as the texture; otherwise the
            // lookup has thrown and the session's picture is unchanged.
            if (const TPicture* picture = Picture(command.line, command.path)) {
                session_.SetPicture(command.path, *picture);
            } else {
                session_.SetTexture();
            }
            break;
        case TCommandKind::Texture:
            session_.SetTexture();
            break;
        case TCommandKind::State: {
            const TPicture* picture = nullptr;
            if (const std::string& name = command.state->pictureName; !name.empty()) {
                picture = Picture(command.line, name);
            }
            // A null picture covers both a state that names none and one whose picture is missing.
            session_.Restore(*command.state, picture);
            // Frame numbers go on from the state's tick, while played_ keeps counting the work
            // done for the progress reports.
            ticks_ = command.state->ticks;
            break;
        }
        case TCommandKind::SaveFrame:
        case TCommandKind::SaveFields:
        case TCommandKind::SaveSession:
            if (save_) save_(command, session_);
            break;
        case TCommandKind::Source:
            session_.PlaceSource({a,
                                  b,
                                  {static_cast<int>(command.c), static_cast<int>(command.d),
                                   static_cast<int>(command.e)}});
            break;
        case TCommandKind::Unsource:
            session_.RemoveSource(a, b);
            break;
        case TCommandKind::Wave:
            // The braces hold period, amplitude and phase; a wave command carries no phase, so it
            // is 0.
            session_.SetPlaneWave({static_cast<TSide>(a), {b, static_cast<int>(command.c), 0}});
            break;
        case TCommandKind::Barrier:
            session_.SetBarrier({a, b, static_cast<int>(command.c), static_cast<int>(command.d)});
            break;
        case TCommandKind::Edges:
            session_.SetEdges(static_cast<TEdges>(a));
            break;
        case TCommandKind::Probe:
        case TCommandKind::Screen:
            if (instruments_) instruments_->Start(command);
            break;
        case TCommandKind::PlaceProbe:
            session_.PlaceProbe(a, b);
            break;
        case TCommandKind::PlaceScreen:
            session_.PlaceScreen(a, b, static_cast<int>(command.c), static_cast<int>(command.d));
            break;
        case TCommandKind::RemoveProbe:
            session_.RemoveProbe();
            break;
        case TCommandKind::RemoveScreen:
            session_.RemoveScreen();
            break;
    }
}

const TPicture* TScenarioPlayer::Picture(std::uint64_t line, const std::string& name) {
    const auto picture = pictures_.find(name);
    // The pointer leads into the player's own map and holds until UsePictures replaces it.
    if (picture != pictures_.end()) return &picture->second;
    if (!textureForMissing_) {
        throw TScenarioError(line, {TScenarioProblem::PictureNotLoaded, {Escaped(name)}});
    }
    if (std::find(missingPictures_.begin(), missingPictures_.end(), name) ==
        missingPictures_.end()) {
        missingPictures_.push_back(name);
    }
    return nullptr;
}

void TScenarioPlayer::Ticks(std::int64_t most) {
    std::int64_t count = most > 0 ? std::min(ticksLeft_, most) : ticksLeft_;
    // Frames that no output takes and the next tick replaces need no
    // composing: without a frame sink the ticks go in batches, each ending
    // with a progress report.
    while (count > 0) {
        // Recording() is asked on each pass, so batches grow again once a record is complete. A
        // batch stops at the next multiple of kProgressEvery: with 300 ticks played and 1000 to go
        // it is 256 - 44 = 212, which brings played_ to 512.
        const std::int64_t batch =
            frameSink_ || (instruments_ && instruments_->Recording())
                ? 1
                : std::min(count,
                           static_cast<std::int64_t>(kProgressEvery - played_ % kProgressEvery));
        session_.Tick(batch);
        count -= batch;
        // The counters move before the record and the sinks are called, so a frame gets the number
        // of the tick just run, and a sink that throws leaves the counts in step with the session.
        ticksLeft_ -= batch;
        ticks_ += static_cast<std::uint64_t>(batch);
        played_ += static_cast<std::uint64_t>(batch);
        if (instruments_ && instruments_->Recording()) instruments_->Record(session_.Pond());
        if (frameSink_) frameSink_(ticks_, session_.Pond().Shown());
        // Batches never jump over a multiple of kProgressEvery, so this test misses no report.
        if (progress_ && played_ % kProgressEvery == 0) progress_(played_);
    }
}

}  // namespace kt
