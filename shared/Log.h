#pragma once
// One diagnostic log file per library in the data folder, flushed after every line.

namespace kelvane {

void OpenLog(const wchar_t* name);
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace kelvane
