// Temporary files that a signal ending the run must not leave behind.
#pragma once

namespace kt {

/// Creates a temporary file as mkostemp(pattern, O_CLOEXEC) does and
/// remembers its name for RemoveTemporariesOnSignals; no signal falls between
/// the two, whichever thread it reaches. Returns the descriptor and sets `*slot`, or returns -1
/// with errno.
int CreateTemporary(char* pattern, int* slot);

/// The file in `slot` is gone (renamed or removed): a signal leaves it alone.
void ForgetTemporary(int slot);

/// From now on SIGINT, SIGTERM and SIGHUP remove the remembered temporary
/// files, print "`program`: stopped by SIGxxx" on standard error and exit
/// with 128 + the signal's number, as a shell reports a program it stopped.
void RemoveTemporariesOnSignals(const char* program);

/// From now on SIGINT, SIGTERM and SIGHUP remove the remembered temporary
/// files and then end the program as they would have without it: for a
/// program whose ending by a signal says nothing, as the window's.
void RemoveTemporariesOnSignals();

}  // namespace kt
