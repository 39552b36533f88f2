#include "Log.h"

#include <windows.h>

#include <share.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "Paths.h"

namespace kelvane {
namespace {
std::mutex g_logMutex;
FILE* g_logFile = nullptr;
LARGE_INTEGER g_timeBase{};
LARGE_INTEGER g_frequency{};
}  // namespace

void OpenLog(const wchar_t* name) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    if (!g_logFile) {
        std::wstring path = DataFilePath(name) + L".log";
        g_logFile = _wfsopen(path.c_str(), L"w", _SH_DENYWR);
    }
    QueryPerformanceFrequency(&g_frequency);
    QueryPerformanceCounter(&g_timeBase);
}

void Log(const char* format, ...) {
    char message[2048];
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    message[sizeof(message) - 1] = '\0';

    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    double seconds = g_frequency.QuadPart ? double(now.QuadPart - g_timeBase.QuadPart) / double(g_frequency.QuadPart) : 0.0;

    std::lock_guard<std::mutex> lock(g_logMutex);
    if (!g_logFile) return;
    fprintf(g_logFile, "[%9.3f] [%5lu] %s\n", seconds, GetCurrentThreadId(), message);
    fflush(g_logFile);
}

}  // namespace kelvane
