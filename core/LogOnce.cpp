/*
 * Formats a printf-style line and passes it to Log only the first time its text, or a key the
 * caller chooses, turns up; both functions share one mutex-guarded set, where the prefixes keep
 * texts and keys apart.
 */
#include "LogOnce.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <set>

#include "../shared/Log.h"

namespace kelvane {
namespace {

bool FirstTime(const std::string& key) {
    static std::mutex mutex;
    static std::set<std::string> logged;
    std::lock_guard<std::mutex> lock(mutex);
    return logged.insert(key).second;
}

}  // namespace

void LogOnce(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    if (FirstTime(std::string("text:") + text)) Log("%s", text);
}

void LogOnceFor(const std::string& key, const char* format, ...) {
    // The key is tested before formatting, so a repeat costs no formatting.
    if (!FirstTime("key:" + key)) return;
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    Log("%s", text);
}

}  // namespace kelvane
