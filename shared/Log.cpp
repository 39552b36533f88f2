#include "Log.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>

#include "Paths.h"

namespace kelvane {
namespace {
// Plain data with constant initialisation: Log may be called from any thread and from other libraries'
// static constructors, so nothing here may depend on the order in which constructors run.
SRWLOCK g_logLock = SRWLOCK_INIT;
HANDLE g_logFile = INVALID_HANDLE_VALUE;
LARGE_INTEGER g_timeBase = {};
LARGE_INTEGER g_frequency = {};

class LogLock {
public:
    LogLock() { AcquireSRWLockExclusive(&g_logLock); }
    ~LogLock() { ReleaseSRWLockExclusive(&g_logLock); }
    LogLock(const LogLock&) = delete;
    LogLock& operator=(const LogLock&) = delete;
};

double SecondsSinceOpen() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    LARGE_INTEGER base = g_timeBase;
    LARGE_INTEGER frequency = g_frequency;
    return frequency.QuadPart ? double(now.QuadPart - base.QuadPart) / double(frequency.QuadPart) : 0.0;
}

// A whole line goes to the file in one write, with no buffer or lock of the C runtime in between: a thread
// that the system kills while the process ends then leaves either its whole line or none, and nothing
// half-written that the next line would be appended to.
void WriteLine(const char* message, double seconds) {
    if (g_logFile == INVALID_HANDLE_VALUE) return;
    char prefix[64];
    int prefixLength =
        snprintf(prefix, sizeof(prefix), "[%9.3f] [%5lu] ", seconds, static_cast<unsigned long>(GetCurrentThreadId()));
    if (prefixLength < 0) return;
    // The prefix, the message with every line feed as CR LF (as a text-mode file writes it), CR LF.
    char line[sizeof(prefix) + 2 * 2048 + 2];
    size_t length = 0;
    for (int i = 0; i < prefixLength && i < int(sizeof(prefix)) - 1; ++i) line[length++] = prefix[i];
    for (const char* c = message; *c; ++c) {
        if (*c == '\n') line[length++] = '\r';
        line[length++] = *c;
    }
    line[length++] = '\r';
    line[length++] = '\n';
    DWORD written = 0;
    WriteFile(g_logFile, line, DWORD(length), &written, nullptr);
}
}  // namespace

void OpenLog(const wchar_t* name) {
    LogLock lock;
    if (g_logFile == INVALID_HANDLE_VALUE) {
        std::wstring path = DataFilePath(name);
        if (!path.empty()) {
            path = ExtendedLengthPath(path + L".log");
            // Truncated at every start; other processes may read it while the game runs, but not write it.
            g_logFile = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        }
    }
    QueryPerformanceFrequency(&g_frequency);
    QueryPerformanceCounter(&g_timeBase);
}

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
    // The lock's holder is gone: every other thread has been ended, so nobody else writes any more, and the
    // dead thread's line is either complete in the file or not there at all.
    WriteLine(text, seconds);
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
