/*
 * Turns a save command into one output file: a PNG, or two raw fields end to end.
 */
#include "tools/scenario_files.h"

#include <cstdint>
#include <span>

#include "tools/output_file.h"

namespace kt {

namespace {
// Borrows the field's storage without copying it, and counts one byte per cell.
std::span<const std::uint8_t> CellBytes(const THeightField& field) {
    return {reinterpret_cast<const std::uint8_t*>(field.data()), field.size()};
}
}  // namespace

void SaveToFile(const TCommand& save, const TPond& pond) {
    if (save.kind == TCommandKind::SaveFrame) {
        WriteWholeFile(save.path, EncodePng(pond.Shown()));
        return;
    }
    TOutputFile file(save.path);
    file.Write(CellBytes(pond.CurField()));
    file.Write(CellBytes(pond.OldField()));
    file.Commit();
}

}  // namespace kt
