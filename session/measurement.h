// The runner's `probe` and `screen` commands: each records for its ticks
// and hands its CSV on.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "session/instruments.h"
#include "session/scenario_player.h"
#include "session/session.h"

namespace kt {

/// The runner's instruments: each `probe` and `screen` command's record,
/// handed on as CSV once its ticks have run, or as far as it got when the
/// scenario ends first.
class TMeasurements : public TScenarioPlayer::TInstruments {
public:
    using TSink = std::function<void(const TCommand& command, const std::string& csv)>;
    explicit TMeasurements(TSink sink) : sink_(std::move(sink)) {}

    void Start(const TCommand& command) override;
    void Record(const TPond& pond) override;
    bool Recording() const override { return !records_.empty(); }
    void Finish() override;

private:
    struct TRecord {
        TCommand command;
        std::optional<TProbe> probe;
        std::optional<TScreen> screen;
        std::int64_t ticksLeft;
    };
    void Hand(const TRecord& record) const;

    TSink sink_;
    std::vector<TRecord> records_;
};

/// The `probe` and `screen` lines of a scenario opened in a front-end, a
/// lesson's: they place the session's own probe and screen, which record
/// every tick themselves and whose graphs the front-end shows.
class TPlacedInstruments : public TScenarioPlayer::TInstruments {
public:
    explicit TPlacedInstruments(TSession& session) : session_(session) {}

    void Start(const TCommand& command) override;
    void Record(const TPond& /*pond*/) override {}
    bool Recording() const override { return false; }
    void Finish() override {}

private:
    TSession& session_;
};

}  // namespace kt
