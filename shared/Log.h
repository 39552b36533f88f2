#pragma once
// One diagnostic log file per library in the data folder, flushed after every line.

namespace kelvane {

void OpenLog(const wchar_t* name);
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// For the library's detach while the process ends: the system has already killed every other thread, and one
// of them may have died inside Log holding the log's lock. Waits a moment for the lock and otherwise writes
// without it, so that ending the game never hangs on the log.
void LogAtProcessExit(const char* text);

}  // namespace kelvane
