// Plays a scenario through a session's events, exactly as the window would
// with the same events; the session writes down what was played.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "render/picture.h"

#include "session/scenario.h"
#include "session/session.h"

namespace kt {

/// Gives the picture of a name; throws an exception whose message says what
/// is wrong with it in words that follow a line's number: "„a.png“ ist
/// beschädigt" (a TPictureFileError's German() for the front-ends).
using TPictureLoader = std::function<TPicture(const std::string& name)>;

/// The name of the picture a command puts under the water: a `picture`
/// line's, or a `state` line's own picture's; empty for none.
const std::string& PictureNamed(const TCommand& command);

/// Loads every picture the scenario names, each name once. Throws
/// TScenarioError of the first line naming a picture that `load` refuses,
/// with its message; std::bad_alloc passes.
TScenarioPictures LoadScenarioPictures(const std::vector<TCommand>& scenario,
                                       const TPictureLoader& load);

class TScenarioPlayer {
public:
    /// Called with each tick's number (from 1) and its composed frame.
    using TFrameSink = std::function<void(std::uint64_t tick, const TPicture& frame)>;
    /// Called now and then with the number of ticks played so far, of the
    /// scenario's CountStepTicks.
    using TProgress = std::function<void(std::uint64_t ticksDone)>;
    /// Called for each save-frame, save-fields and save-session command;
    /// without one they are skipped.
    using TSaveSink = std::function<void(const TCommand& save, const TSession& session)>;

    /// Plays on `session`, which the caller keeps.
    explicit TScenarioPlayer(TSession& session, TFrameSink frameSink = {}, TProgress progress = {},
                             TSaveSink save = {});

    /// The pictures for the scenario's `picture` lines; a line whose picture
    /// is not among them ends the run with a TScenarioError.
    void UsePictures(TScenarioPictures pictures) { pictures_ = std::move(pictures); }

    /// A `picture` line whose picture is not among them puts the built-in
    /// texture under the water instead of ending the run, and its name is
    /// kept in MissingPictures(): for a scenario that came without its
    /// pictures (the page's links), whose walls and waves still show.
    void UseTextureForMissingPictures() { textureForMissing_ = true; }

    /// What records the `probe` and `screen` commands ask for; without one
    /// they are skipped, as the saves are without a save sink.
    class TInstruments {
    public:
        virtual ~TInstruments() = default;
        /// A `probe` or `screen` command is played.
        virtual void Start(const TCommand& command) = 0;
        /// A tick has run; `pond` holds its state.
        virtual void Record(const TPond& pond) = 0;
        /// True while a record wants the ticks to come one at a time.
        virtual bool Recording() const = 0;
        /// The scenario has ended: records not yet finished end too.
        virtual void Finish() = 0;
    };
    /// Plays `probe` and `screen` through `instruments`, which the caller keeps.
    void UseInstruments(TInstruments* instruments) { instruments_ = instruments; }

    /// The names of the pictures played as the texture, each once, in the
    /// order of their first lines.
    const std::vector<std::string>& MissingPictures() const { return missingPictures_; }

    /// Runs the commands in order; whatever a sink throws ends the run.
    void Run(const std::vector<TCommand>& scenario);

    /// A run in pieces, for a caller that must not wait for a whole one (the
    /// page): Start, then Resume until it returns true. Runs played so are
    /// exactly what Run plays.
    void Start(const std::vector<TCommand>& scenario);
    /// Goes on with the run Start began for at most `budget` units of work
    /// (a command or a tick each), or to its end when `budget` is 0. Returns
    /// true when the scenario is done; it must stay alive until then.
    bool Resume(std::uint64_t budget = 0);

private:
    void Do(const TCommand& command);
    /// The picture of `name`; without one, nullptr where missing pictures
    /// play as the texture, else throws the TScenarioError of `line`.
    const TPicture* Picture(std::uint64_t line, const std::string& name);
    /// Up to `most` of the ticks left of the step command being played, as
    /// many as 0 allows.
    void Ticks(std::int64_t most);
    TSession& session_;
    TFrameSink frameSink_;
    TProgress progress_;
    TSaveSink save_;
    TScenarioPictures pictures_;
    bool textureForMissing_ = false;
    std::vector<std::string> missingPictures_;
    std::uint64_t ticks_ = 0;   // the session's, which a `state` line sets
    std::uint64_t played_ = 0;  // ticks run, the work done
    const std::vector<TCommand>* scenario_ = nullptr;
    std::size_t next_ = 0;        // the command to play next
    std::int64_t ticksLeft_ = 0;  // of the step command being played
    TInstruments* instruments_ = nullptr;
};

}  // namespace kt
