/*
 * Turns `probe` and `screen` commands into instruments in two ways. One keeps a list of running
 * records, feeds them the pond once per Record call and passes each CSV to the sink when its count
 * runs out or at Finish. The other places them in the session, leaving the command's ticks and
 * path unused.
 */
#include "session/measurement.h"

namespace kt {

void TMeasurements::Start(const TCommand& command) {
    const auto at = [](std::int64_t value) { return static_cast<int>(value); };
    if (command.kind == TCommandKind::Probe) {
        records_.push_back(
            {command, TProbe(at(command.a), at(command.b)), std::nullopt, command.c});
    } else {
        records_.push_back({command, std::nullopt,
                            TScreen(at(command.a), at(command.b), at(command.c), at(command.d)),
                            command.e});
    }
}

void TMeasurements::Record(const TPond& pond) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < records_.size(); ++i) {
        TRecord& record = records_[i];
        if (record.probe) record.probe->Record(pond.CurField(), pond.Ticks());
        if (record.screen) record.screen->Record(pond.CurField());
        if (--record.ticksLeft == 0) {
            Hand(record);
        } else if (kept++ != i) {
            // Slides the record down over finished ones, keeping the order; the test above spares
            // it a move onto itself.
            records_[kept - 1] = std::move(record);
        }
    }
    records_.resize(kept);
}

void TMeasurements::Finish() {
    // The list is emptied before the sink runs, so a second Finish hands nothing on twice.
    const std::vector<TRecord> unfinished = std::move(records_);
    records_.clear();
    for (const TRecord& record : unfinished) Hand(record);
}

void TMeasurements::Hand(const TRecord& record) const {
    sink_(record.command, record.probe ? record.probe->Csv() : record.screen->Csv());
}

void TPlacedInstruments::Start(const TCommand& command) {
    const auto at = [](std::int64_t cell) { return static_cast<int>(cell); };
    if (command.kind == TCommandKind::Probe) {
        session_.PlaceProbe(at(command.a), at(command.b));
    } else {
        session_.PlaceScreen(at(command.a), at(command.b), at(command.c), at(command.d));
    }
}

}  // namespace kt
