#pragma once
// Diagnostics that would repeat on every engine call (a missing script function, an unexpected property
// type) are written once.
#include <string>

namespace kelvane {

// Logs the formatted line unless the same text was logged through this function before.
void LogOnce(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Logs the formatted line unless a line with the same key was logged through this function before.
void LogOnceFor(const std::string& key, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace kelvane
