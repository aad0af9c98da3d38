// What the runner's save commands write.
#pragma once

#include "pond/pond.h"
#include "tools/scenario.h"

namespace kt {

/// Writes what a save-frame command (the shown picture as an RGB PNG) or a
/// save-fields command (CurField then OldField, as two's-complement bytes in
/// index order) asks for, under its path. Throws TWriteError.
void SaveToFile(const TCommand& save, const TPond& pond);

}  // namespace kt
