// Benchmark of the raw mouse path (not a test): the time from SendInput until the motion is readable through
// GetDeviceState and GetDeviceData, over a few hundred moves, and the CPU time the raw-input thread uses while
// the mouse is idle. Loads dinput8.dll from its own folder, or the core at the path given.
//
//   copy the built dinput8.dll beside it, then: wine-run InputBenchmark.exe [path\to\dinput8.dll] [moves]
#ifndef DIRECTINPUT_VERSION
#define DIRECTINPUT_VERSION 0x0800
#endif
#include <windows.h>

#include <dinput.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using DirectInput8CreateFn = HRESULT(WINAPI*)(HINSTANCE, DWORD, REFIID, LPVOID*, LPUNKNOWN);
const GUID kIidDirectInput8A = {0xBF798030, 0x483A, 0x4DA2, {0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00}};
const GUID kSysMouse = {0x6F1D2B60, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

// Counter ticks per second. Now divides by it, so main fills it in before anything is timed.
LARGE_INTEGER g_frequency;

// Milliseconds with a fraction: at 10,000,000 ticks per second, 25,000 ticks are 2.5 ms. Just
// differences between two calls mean anything.
double Now() {
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return double(counter.QuadPart) * 1000.0 / double(g_frequency.QuadPart);
}

// Empties this thread's message queue without waiting, so the window stays responsive between
// measurements.
void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

void Move(LONG dx) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = dx;
    // Without the absolute flag dx is a relative step, and dy stays 0, so the motion shows on the
    // X axis alone.
    input.mi.dwFlags = MOUSEEVENTF_MOVE;
    SendInput(1, &input, sizeof(input));
}

// Identifies the raw-input thread by its time-critical priority and returns the first match in
// this process, or null. The returned handle is left open for the later CPU time queries.
HANDLE FindTimeCriticalThread() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry{};
    // Thread32First fails unless the size is set beforehand.
    entry.dwSize = sizeof(entry);
    HANDLE found = nullptr;
    for (BOOL more = Thread32First(snapshot, &entry); more && !found; more = Thread32Next(snapshot, &entry)) {
        // The snapshot covers the threads of the whole system, not just those of this process.
        if (entry.th32OwnerProcessID != GetCurrentProcessId()) continue;
        HANDLE thread = OpenThread(THREAD_QUERY_INFORMATION, FALSE, entry.th32ThreadID);
        if (thread && GetThreadPriority(thread) == THREAD_PRIORITY_TIME_CRITICAL)
            found = thread;
        else if (thread)
            CloseHandle(thread);
    }
    CloseHandle(snapshot);
    return found;
}

// Total kernel and user time since the thread started, or -1 when the query fails. Callers
// subtract two readings to get the use over a period.
double ThreadCpuMs(HANDLE thread) {
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(thread, &created, &exited, &kernel, &user)) return -1.0;
    auto ms = [](FILETIME time) {
        // The two halves form a 64-bit count of 100 ns units, and 10,000 of them make a
        // millisecond: 25,000 units are 2.5 ms.
        return double((ULONGLONG(time.dwHighDateTime) << 32) | time.dwLowDateTime) / 10000.0;
    };
    return ms(kernel) + ms(user);
}

// Takes the samples by value because it sorts them. The early return for an empty list protects
// front, back and the division by the sample count.
void Report(const char* what, std::vector<double> samples, int timeouts) {
    if (samples.empty()) {
        printf("%-28s no samples (%d timeouts)\n", what, timeouts);
        return;
    }
    std::sort(samples.begin(), samples.end());
    // Picks a sample by rank without interpolating: for 300 samples, 0.5 gives index 150, the
    // 151st smallest. The upper bound keeps the index inside the list should q reach 1.
    auto at = [&](double q) { return samples[std::min(samples.size() - 1, size_t(q * double(samples.size())))]; };
    double sum = 0;
    for (double one : samples) sum += one;
    printf("%-28s n=%zu  min %.3f  median %.3f  mean %.3f  p95 %.3f  p99 %.3f  max %.3f ms  (%d timeouts)\n", what,
           samples.size(), samples.front(), at(0.5), sum / double(samples.size()), at(0.95), at(0.99), samples.back(),
           timeouts);
}

}  // namespace

int main() {
    QueryPerformanceFrequency(&g_frequency);
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::wstring corePath = count > 1 ? arguments[1] : L"dinput8.dll";
    // Text that is not a number becomes 0. The loops then do nothing and Report prints "no
    // samples".
    int moves = count > 2 ? _wtoi(arguments[2]) : 300;

    HMODULE core = LoadLibraryW(corePath.c_str());
    auto create = core ? reinterpret_cast<DirectInput8CreateFn>(
                             reinterpret_cast<void*>(GetProcAddress(core, "DirectInput8Create")))
                       : nullptr;
    // Covers both a library that did not load and one without the export.
    if (!create) {
        fprintf(stderr, "cannot load the core from %ls\n", corePath.c_str());
        return 1;
    }

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"InputBenchmark";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(WS_EX_TOPMOST, L"InputBenchmark", L"Input benchmark", WS_POPUP | WS_VISIBLE, 0, 0,
                                  800, 600, nullptr, nullptr, windowClass.hInstance, nullptr);
    // The mouse is acquired with foreground access below, so this window has to be in front for
    // motion to be delivered.
    SetForegroundWindow(window);
    SetCursorPos(400, 300);

    IDirectInput8A* directInput = nullptr;
    IDirectInputDevice8A* mouse = nullptr;
    // The second call runs just when the first succeeded, so directInput is set by then.
    if (FAILED(create(GetModuleHandleW(nullptr), DIRECTINPUT_VERSION, kIidDirectInput8A,
                      reinterpret_cast<void**>(&directInput), nullptr)) ||
        FAILED(directInput->CreateDevice(kSysMouse, &mouse, nullptr))) {
        fprintf(stderr, "no DirectInput mouse\n");
        return 1;
    }
    // DirectInput wants the data format and the cooperative level set before the device is
    // acquired.
    mouse->SetDataFormat(&c_dfDIMouse);
    mouse->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
    mouse->Acquire();
    // The raw-input thread starts with the first mouse; let it set itself up.
    DWORD settle = GetTickCount();
    while (GetTickCount() - settle < 300) Pump(), Sleep(5);
    HANDLE rawThread = FindTimeCriticalThread();
    printf("raw-input thread: %s\n", rawThread ? "found" : "not found (is RawMouse on?)");
    DIMOUSESTATE state{};
    // Relative axes report the motion since the last read. This read uses up what start-up left
    // behind, so the first sample does not see old motion.
    mouse->GetDeviceState(sizeof(state), &state);

    // SendInput -> GetDeviceState.
    std::vector<double> stateLatency;
    int stateTimeouts = 0;
    for (int i = 0; i < moves; ++i) {
        const LONG dx = (i % 2 == 0) ? 1 : -1;  // back and forth, below the desktop's acceleration threshold
        double start = Now();
        Move(dx);
        bool seen = false;
        // Polls without sleeping, since a sleep would add its own delay to the measured time.
        // After 200 ms the move counts as a timeout and gives no sample.
        while (Now() - start < 200.0) {
            mouse->GetDeviceState(sizeof(state), &state);
            if (state.lX != 0) {
                seen = true;
                break;
            }
        }
        if (seen)
            stateLatency.push_back(Now() - start);
        else
            ++stateTimeouts;
        // Messages are handled after the sample is taken, so their cost stays out of it.
        Pump();
    }

    // SendInput -> GetDeviceData.
    std::vector<double> dataLatency;
    int dataTimeouts = 0;
    for (int i = 0; i < moves; ++i) {
        const LONG dx = (i % 2 == 0) ? 1 : -1;
        double start = Now();
        Move(dx);
        bool seen = false;
        while (!seen && Now() - start < 200.0) {
            DIDEVICEOBJECTDATA records[16];
            // Room for 16 records going in, the number delivered coming out, so it is set again on
            // each turn.
            DWORD read = 16;
            mouse->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), records, &read, 0);
            // Earlier hits are kept while the rest of the batch is scanned, and records of other
            // axes or buttons are ignored.
            for (DWORD r = 0; r < read; ++r) seen = seen || records[r].dwOfs == DIMOFS_X;
        }
        if (seen)
            dataLatency.push_back(Now() - start);
        else
            ++dataTimeouts;
        Pump();
    }

    Report("SendInput -> GetDeviceState", stateLatency, stateTimeouts);
    Report("SendInput -> GetDeviceData", dataLatency, dataTimeouts);

    if (rawThread) {
        const DWORD idleMs = 3000;
        // Thread times are running totals, so the idle cost is the difference of two readings: 1.5
        // ms of CPU time over 3000 ms would print as 0.05%.
        double before = ThreadCpuMs(rawThread);
        double wallStart = Now();
        Sleep(idleMs);
        double used = ThreadCpuMs(rawThread) - before;
        double wall = Now() - wallStart;
        printf("raw-input thread idle: %.3f ms CPU over %.0f ms (%.4f%%)\n", used, wall, used * 100.0 / wall);

        before = ThreadCpuMs(rawThread);
        wallStart = Now();
        int sent = 0;
        while (Now() - wallStart < 1000.0) {
            // The direction alternates with the counter, so the pointer stays near its place
            // during the run.
            Move((sent++ % 2 == 0) ? 1 : -1);
            // A sleep can last longer than asked, so the number of moves is counted and not
            // assumed. Over a window of about one second that count is also the rate printed
            // below.
            Sleep(1);
            mouse->GetDeviceState(sizeof(state), &state);
        }
        used = ThreadCpuMs(rawThread) - before;
        wall = Now() - wallStart;
        printf("raw-input thread under %d moves/s: %.3f ms CPU over %.0f ms (%.3f%%)\n", sent, used, wall,
               used * 100.0 / wall);
    }

    // The device is given up and released before the object that created it.
    mouse->Unacquire();
    mouse->Release();
    directInput->Release();
    LocalFree(arguments);
    return 0;
}
