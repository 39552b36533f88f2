#include "Log.h"

#include <windows.h>

#include <share.h>

#include <cstdarg>
#include <cstdio>

#include "Paths.h"

namespace kelvane {
namespace {
// Plain data with constant initialisation: Log may be called from any thread and from other libraries'
// static constructors, so nothing here may depend on the order in which constructors run.
SRWLOCK g_logLock = SRWLOCK_INIT;
FILE* g_logFile = nullptr;
LARGE_INTEGER g_timeBase = {};
LARGE_INTEGER g_frequency = {};

class LogLock {
public:
    LogLock() { AcquireSRWLockExclusive(&g_logLock); }
    ~LogLock() { ReleaseSRWLockExclusive(&g_logLock); }
    LogLock(const LogLock&) = delete;
    LogLock& operator=(const LogLock&) = delete;
};
}  // namespace

void OpenLog(const wchar_t* name) {
    LogLock lock;
    if (!g_logFile) {
        std::wstring path = DataFilePath(name);
        if (!path.empty()) {
            path = ExtendedLengthPath(path + L".log");
            // Text mode, truncated at every start; other processes may read it while the game runs.
            g_logFile = _wfsopen(path.c_str(), L"wt", _SH_DENYWR);
        }
    }
    QueryPerformanceFrequency(&g_frequency);
    QueryPerformanceCounter(&g_timeBase);
}

namespace {
void WriteLine(const char* message, double seconds) {
    if (!g_logFile) return;
    fprintf(g_logFile, "[%9.3f] [%5lu] %s\n", seconds, static_cast<unsigned long>(GetCurrentThreadId()), message);
    fflush(g_logFile);
}

double SecondsSinceOpen() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    LARGE_INTEGER base = g_timeBase;
    LARGE_INTEGER frequency = g_frequency;
    return frequency.QuadPart ? double(now.QuadPart - base.QuadPart) / double(frequency.QuadPart) : 0.0;
}
}  // namespace

void LogAtProcessExit(const char* text) {
    double seconds = SecondsSinceOpen();
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (TryAcquireSRWLockExclusive(&g_logLock)) {
            WriteLine(text, seconds);
            ReleaseSRWLockExclusive(&g_logLock);
            return;
        }
        Sleep(2);
    }
}

void Log(const char* format, ...) {
    char message[2048];
    message[0] = '\0';
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    message[sizeof(message) - 1] = '\0';

    double seconds = SecondsSinceOpen();
    LogLock lock;
    WriteLine(message, seconds);
}

}  // namespace kelvane
