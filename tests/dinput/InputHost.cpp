// Stands in for the game's use of DirectInput: loads dinput8.dll from its own folder the way the game's
// import does, creates the DirectInput object and its devices, drives the desktop's mouse with SendInput and
// writes what the game would see to "result.txt" (key=value lines). The scenario is the first argument.
#ifndef DIRECTINPUT_VERSION
#define DIRECTINPUT_VERSION 0x0800
#endif
#include <windows.h>

#include <dinput.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <atomic>
#include <thread>

#include "shared/SharedState.h"

namespace {

using DirectInput8CreateFn = HRESULT(WINAPI*)(HINSTANCE, DWORD, REFIID, LPVOID*, LPUNKNOWN);
using SharedFn = kelvane::SharedState*(__cdecl*)();

const GUID kIidDirectInput8A = {0xBF798030, 0x483A, 0x4DA2, {0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00}};
const GUID kIidDirectInput8W = {0xBF798031, 0x483A, 0x4DA2, {0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00}};
const GUID kSysMouse = {0x6F1D2B60, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID kSysMouseEm2 = {0x6F1D2B81, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID kSysKeyboard = {0x6F1D2B61, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

FILE* g_result = nullptr;
HMODULE g_core = nullptr;
HWND g_window = nullptr;
// Set when another window took the foreground while the scenario ran (another program on the same desktop):
// input sent meanwhile is rightly withheld from the game, so the run proves nothing about it.
std::atomic<bool> g_foregroundLost{false};

template <typename Function>
Function Bind(const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(g_core, name)));
}

void Put(const char* key, const std::string& value) {
    fprintf(g_result, "%s=%s\n", key, value.c_str());
    fflush(g_result);
}
void Put(const char* key, long long value) { Put(key, std::to_string(value)); }
std::string Hex(HRESULT value) {
    char text[16];
    snprintf(text, sizeof(text), "0x%08lx", static_cast<unsigned long>(value));
    return text;
}

// "core" when an interface object's table lives in our dinput8.dll, otherwise the file name of the module
// it lives in (the system's objects).
std::string OwnerOf(void* object) {
    if (!object) return "null";
    void* table = *static_cast<void**>(object);
    MEMORY_BASIC_INFORMATION info{};
    if (!VirtualQuery(table, &info, sizeof(info))) return "unknown";
    HMODULE module = static_cast<HMODULE>(info.AllocationBase);
    if (module == g_core) return "core";
    char path[MAX_PATH] = {};
    GetModuleFileNameA(module, path, MAX_PATH);
    const char* name = strrchr(path, '\\');
    return name ? name + 1 : path;
}

void Pump(DWORD milliseconds) {
    DWORD start = GetTickCount();
    do {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        Sleep(5);
    } while (GetTickCount() - start < milliseconds);
}

HWND MakeGameWindow() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"InputHostWindow";
    RegisterClassW(&windowClass);
    // Large and under the cursor, so that the clicks sent land on it and keep it in the foreground.
    HWND window = CreateWindowExW(WS_EX_TOPMOST, L"InputHostWindow", L"Input host", WS_POPUP | WS_VISIBLE, 0, 0, 800,
                                  600, nullptr, nullptr, windowClass.hInstance, nullptr);
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    SetActiveWindow(window);
    SetCursorPos(400, 300);
    Pump(100);
    g_window = window;
    // This test owns the desktop; a window of another program that takes the foreground is answered by taking
    // it back at once, and the run is marked so the test can repeat it.
    std::thread([window] {
        for (;;) {
            if (GetForegroundWindow() != window) {
                g_foregroundLost = true;
                SetForegroundWindow(window);
            }
            Sleep(1);
        }
    }).detach();
    return window;
}

void SendMouse(DWORD flags, LONG dx = 0, LONG dy = 0, DWORD data = 0) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = dx;
    input.mi.dy = dy;
    input.mi.mouseData = data;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof(input));
}

struct Collected {
    long long x = 0, y = 0, wheel = 0;
    std::string buttons;  // "ofs:data," in arrival order
    std::string wheels;   // each wheel record's data
    int records = 0;
};

// Reads buffered data until nothing new arrived for quietMs after the last record. The first record may take
// longer on a loaded machine, so the wait for it is at least two seconds.
void Collect(IDirectInputDevice8A* mouse, Collected& out, DWORD quietMs = 400, DWORD limitMs = 5000) {
    const DWORD firstWaitMs = quietMs > 2000 ? quietMs : 2000;
    DWORD start = GetTickCount(), last = start;
    while (GetTickCount() - last < (out.records ? quietMs : firstWaitMs) && GetTickCount() - start < limitMs) {
        DIDEVICEOBJECTDATA records[64];
        DWORD count = 64;
        if (FAILED(mouse->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), records, &count, 0))) break;
        for (DWORD i = 0; i < count; ++i) {
            LONG data = static_cast<LONG>(records[i].dwData);
            ++out.records;
            if (records[i].dwOfs == DIMOFS_X)
                out.x += data;
            else if (records[i].dwOfs == DIMOFS_Y)
                out.y += data;
            else if (records[i].dwOfs == DIMOFS_Z)
                out.wheel += data, out.wheels += std::to_string(data) + ",";
            else
                out.buttons += std::to_string(records[i].dwOfs) + ":" + std::to_string(data) + ",";
        }
        if (count) last = GetTickCount();
        Pump(5);
    }
}

IDirectInput8A* CreateDirectInput(HRESULT* resultOut = nullptr) {
    auto create = Bind<DirectInput8CreateFn>("DirectInput8Create");
    if (!create) return nullptr;
    IDirectInput8A* directInput = nullptr;
    HRESULT result = create(GetModuleHandleW(nullptr), DIRECTINPUT_VERSION, kIidDirectInput8A,
                            reinterpret_cast<void**>(&directInput), nullptr);
    if (resultOut) *resultOut = result;
    return directInput;
}

IDirectInputDevice8A* CreateMouse(IDirectInput8A* directInput, HWND window, bool acquire = true) {
    IDirectInputDevice8A* mouse = nullptr;
    if (FAILED(directInput->CreateDevice(kSysMouse, &mouse, nullptr)) || !mouse) return nullptr;
    mouse->SetDataFormat(&c_dfDIMouse);
    mouse->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
    DIPROPDWORD buffer{};
    buffer.diph.dwSize = sizeof(buffer);
    buffer.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    buffer.diph.dwHow = DIPH_DEVICE;
    buffer.dwData = 256;
    mouse->SetProperty(DIPROP_BUFFERSIZE, &buffer.diph);
    // The raw-input thread starts with the first mouse: wait until a move sent reaches the device, then
    // start from nothing gathered.
    mouse->Acquire();
    DIMOUSESTATE state{};
    for (DWORD start = GetTickCount(); GetTickCount() - start < 3000;) {
        SendMouse(MOUSEEVENTF_MOVE, 1, 0);
        Pump(20);
        mouse->GetDeviceState(sizeof(state), &state);
        if (state.lX != 0) break;
    }
    mouse->Unacquire();
    DWORD all = INFINITE;
    mouse->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), nullptr, &all, 0);
    if (acquire) mouse->Acquire();
    return mouse;
}

// The time-critical thread of this process other than ours, or null.
HANDLE FindTimeCriticalThread() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    HANDLE found = nullptr;
    for (BOOL more = Thread32First(snapshot, &entry); more && !found; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != GetCurrentProcessId() || entry.th32ThreadID == GetCurrentThreadId()) continue;
        HANDLE thread = OpenThread(THREAD_QUERY_INFORMATION | SYNCHRONIZE, FALSE, entry.th32ThreadID);
        if (thread && GetThreadPriority(thread) == THREAD_PRIORITY_TIME_CRITICAL) {
            found = thread;
            Put("rawThreadId", static_cast<long long>(entry.th32ThreadID));
        } else if (thread) {
            CloseHandle(thread);
        }
    }
    CloseHandle(snapshot);
    return found;
}

// Which objects the game gets from DirectInput8Create and CreateDevice.
int Devices() {
    HRESULT result = 0;
    IDirectInput8A* directInput = CreateDirectInput(&result);
    Put("create", Hex(result));
    Put("directInput", OwnerOf(directInput));
    if (!directInput) return 1;

    void* wide = nullptr;
    Put("queryWide", Hex(directInput->QueryInterface(kIidDirectInput8W, &wide)));
    Put("queryWideOwner", OwnerOf(wide));
    void* self = nullptr;
    directInput->QueryInterface(kIidDirectInput8A, &self);
    Put("queryNarrowIsSame", self == directInput ? 1 : 0);
    if (self) static_cast<IDirectInput8A*>(self)->Release();

    auto create = Bind<DirectInput8CreateFn>("DirectInput8Create");
    void* wideCreated = nullptr;
    create(GetModuleHandleW(nullptr), DIRECTINPUT_VERSION, kIidDirectInput8W, &wideCreated, nullptr);
    Put("createWideOwner", OwnerOf(wideCreated));

    IDirectInputDevice8A* keyboard = nullptr;
    Put("keyboardResult", Hex(directInput->CreateDevice(kSysKeyboard, &keyboard, nullptr)));
    Put("keyboard", OwnerOf(keyboard));

    const struct {
        const char* key;
        GUID guid;
    } mice[] = {{"mouse", kSysMouse}, {"mouseEm2", kSysMouseEm2}};
    for (const auto& one : mice) {
        IDirectInputDevice8A* mouse = nullptr;
        HRESULT created = directInput->CreateDevice(one.guid, &mouse, nullptr);
        Put((std::string(one.key) + "Result").c_str(), Hex(created));
        Put(one.key, OwnerOf(mouse));
        if (mouse) {
            DIDEVICEINSTANCEA info{};
            info.dwSize = sizeof(info);
            mouse->GetDeviceInfo(&info);
            Put((std::string(one.key) + "Name").c_str(), info.tszInstanceName);
            mouse->Release();
        }
    }
    Put("released", static_cast<long long>(directInput->Release()));
    Pump(300);  // as a game runs on after setting up its input
    return 0;
}

// Mouse moves, buttons and the wheel sent to the desktop, read back as the game reads them.
int Input(int moves, int stepX, int stepY) {
    HWND window = MakeGameWindow();
    IDirectInput8A* directInput = CreateDirectInput();
    if (!directInput) return 1;
    IDirectInputDevice8A* mouse = CreateMouse(directInput, window);
    if (!mouse) return 1;
    Put("mouse", OwnerOf(mouse));

    for (int i = 0; i < moves; ++i) SendMouse(MOUSEEVENTF_MOVE, stepX, stepY);
    Collected motion;
    Collect(mouse, motion);
    Put("x", motion.x);
    Put("y", motion.y);

    const DWORD clicks[] = {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP,     MOUSEEVENTF_RIGHTDOWN,
                            MOUSEEVENTF_RIGHTUP,  MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP};
    for (DWORD flags : clicks) SendMouse(flags);
    SendMouse(MOUSEEVENTF_XDOWN, 0, 0, XBUTTON1);
    SendMouse(MOUSEEVENTF_XUP, 0, 0, XBUTTON1);
    SendMouse(MOUSEEVENTF_XDOWN, 0, 0, XBUTTON2);
    SendMouse(MOUSEEVENTF_XUP, 0, 0, XBUTTON2);
    Collected buttons;
    Collect(mouse, buttons);
    Put("buttons", buttons.buttons);

    Collected wheel;
    SendMouse(MOUSEEVENTF_WHEEL, 0, 0, static_cast<DWORD>(WHEEL_DELTA));
    Collect(mouse, wheel);
    SendMouse(MOUSEEVENTF_WHEEL, 0, 0, static_cast<DWORD>(-2 * WHEEL_DELTA));
    Collect(mouse, wheel);
    Put("wheels", wheel.wheels);

    // The immediate state: unscaled sums since the last read.
    DIMOUSESTATE state{};
    mouse->GetDeviceState(sizeof(state), &state);
    for (int i = 0; i < moves; ++i) SendMouse(MOUSEEVENTF_MOVE, stepX, stepY);
    SendMouse(MOUSEEVENTF_WHEEL, 0, 0, static_cast<DWORD>(WHEEL_DELTA));
    long long sx = 0, sy = 0, sz = 0;
    DWORD start = GetTickCount();
    while (GetTickCount() - start < 1500) {
        mouse->GetDeviceState(sizeof(state), &state);
        sx += state.lX, sy += state.lY, sz += state.lZ;
        Pump(10);
    }
    Put("stateX", sx);
    Put("stateY", sy);
    Put("stateWheel", sz);

    mouse->Unacquire();
    mouse->Release();
    directInput->Release();
    return 0;
}

// Nothing reaches the game while the overlay is open; input flows again once it is closed.
int Overlay() {
    auto shared = Bind<SharedFn>("VarnKelvane_Shared");
    if (!shared) return 1;
    HWND window = MakeGameWindow();
    IDirectInput8A* directInput = CreateDirectInput();
    if (!directInput) return 1;
    IDirectInputDevice8A* mouse = CreateMouse(directInput, window);
    if (!mouse) return 1;

    shared()->overlayOpen = 1;
    for (int i = 0; i < 10; ++i) SendMouse(MOUSEEVENTF_MOVE, 5, 3);
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    SendMouse(MOUSEEVENTF_LEFTUP);
    SendMouse(MOUSEEVENTF_WHEEL, 0, 0, static_cast<DWORD>(WHEEL_DELTA));
    Pump(500);
    Collected open;
    Collect(mouse, open, 300);
    DIMOUSESTATE state{};
    mouse->GetDeviceState(sizeof(state), &state);
    Put("openRecords", open.records);
    Put("openState", static_cast<long long>(state.lX) + state.lY + state.lZ);

    shared()->overlayOpen = 0;
    SendMouse(MOUSEEVENTF_MOVE, 5, 3);
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    Collected closed;
    Collect(mouse, closed);
    Put("closedX", closed.x);
    Put("closedButtons", closed.buttons);
    mouse->Release();
    directInput->Release();
    return 0;
}

// Input while no device is acquired is dropped, and never reaches the game later.
int Drops() {
    HWND window = MakeGameWindow();
    IDirectInput8A* directInput = CreateDirectInput();
    if (!directInput) return 1;
    IDirectInputDevice8A* mouse = CreateMouse(directInput, window, false);
    if (!mouse) return 1;
    for (int i = 0; i < 8; ++i) {
        SendMouse(MOUSEEVENTF_MOVE, 3, 0);
        Pump(30);
    }
    Pump(300);
    mouse->Acquire();
    Collected late;
    Collect(mouse, late, 300);
    Put("lateRecords", late.records);
    mouse->Release();
    directInput->Release();
    return 0;
}

// Button transitions are logged for the first twenty of each device.
int ButtonLog() {
    HWND window = MakeGameWindow();
    IDirectInput8A* directInput = CreateDirectInput();
    if (!directInput) return 1;
    IDirectInputDevice8A* first = CreateMouse(directInput, window);
    for (int i = 0; i < 12; ++i) {
        SendMouse(MOUSEEVENTF_LEFTDOWN);
        SendMouse(MOUSEEVENTF_LEFTUP);
    }
    Collected one;
    Collect(first, one);
    Put("firstButtons", one.buttons);
    first->Release();
    IDirectInputDevice8A* second = CreateMouse(directInput, window);
    SendMouse(MOUSEEVENTF_RIGHTDOWN);
    SendMouse(MOUSEEVENTF_RIGHTUP);
    Collected two;
    Collect(second, two);
    Put("secondButtons", two.buttons);
    second->Release();
    directInput->Release();
    return 0;
}

// The game ends while the mouse is moving and the raw-input thread is busy.
int ExitWhileMoving() {
    HWND window = MakeGameWindow();
    IDirectInput8A* directInput = CreateDirectInput();
    if (!directInput) return 1;
    IDirectInputDevice8A* mouse = CreateMouse(directInput, window);
    std::thread([] {
        for (;;) {
            SendMouse(MOUSEEVENTF_MOVE, 1, 1);
            SendMouse(MOUSEEVENTF_LEFTDOWN);
            SendMouse(MOUSEEVENTF_LEFTUP);
        }
    }).detach();
    Collected some;
    Collect(mouse, some, 100, 400);
    Put("recordsBeforeExit", some.records);
    fclose(g_result);
    // As a game does: leave with the mouse device still held and the input still flowing.
    exit(0);
}

// Starts the raw-input thread the way a game does (its first mouse), then gives the objects back.
bool UseMouseOnce(HWND window) {
    IDirectInput8A* directInput = CreateDirectInput();
    if (!directInput) return false;
    IDirectInputDevice8A* mouse = CreateMouse(directInput, window);
    if (mouse) mouse->Release();
    directInput->Release();
    Pump(200);
    return mouse != nullptr;
}

// The game unloads the library while the raw-input thread runs; the mouse keeps moving afterwards.
int Unload() {
    HWND window = MakeGameWindow();
    if (!UseMouseOnce(window)) return 1;
    Put("thread", FindTimeCriticalThread() ? 1 : 0);
    FreeLibrary(g_core);
    for (int i = 0; i < 20; ++i) {
        SendMouse(MOUSEEVENTF_MOVE, 2, 2);
        Pump(10);
    }
    Pump(200);
    Put("survived", 1);
    return 0;
}

// Raw input devices this process has registered, and whether the raw-input thread's window exists.
void PutRawInputState(const char* prefix) {
    UINT count = 0;
    GetRegisteredRawInputDevices(nullptr, &count, sizeof(RAWINPUTDEVICE));
    Put((std::string(prefix) + "Registered").c_str(), static_cast<long long>(count));
    HWND window = FindWindowExW(HWND_MESSAGE, nullptr, L"VarnKelvaneRawInput", nullptr);
    Put((std::string(prefix) + "Window").c_str(), window ? 1 : 0);
}

// A quit message ends the raw-input thread, which gives back its registration and its window.
int Quit() {
    HWND window = MakeGameWindow();
    if (!UseMouseOnce(window)) return 1;
    HANDLE thread = FindTimeCriticalThread();
    Put("thread", thread ? 1 : 0);
    if (!thread) return 1;
    PutRawInputState("before");
    PostThreadMessageW(GetThreadId(thread), WM_QUIT, 0, 0);
    Put("threadEnded", WaitForSingleObject(thread, 3000) == WAIT_OBJECT_0 ? 1 : 0);
    PutRawInputState("after");
    for (int i = 0; i < 10; ++i) SendMouse(MOUSEEVENTF_MOVE, 2, 2);
    Pump(200);
    return 0;
}

}  // namespace

int main() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::wstring scenario = count > 1 ? arguments[1] : L"";
    g_result = _wfopen(L"result.txt", L"w");
    if (!g_result) return 90;
    g_core = LoadLibraryW(L"dinput8.dll");
    Put("loaded", g_core ? 1 : 0);
    if (!g_core) return 91;

    int status = 92;
    if (scenario == L"devices") status = Devices();
    if (scenario == L"input") {
        int moves = count > 4 ? _wtoi(arguments[2]) : 10;
        status = Input(moves, count > 4 ? _wtoi(arguments[3]) : 4, count > 4 ? _wtoi(arguments[4]) : -3);
    }
    if (scenario == L"overlay") status = Overlay();
    if (scenario == L"drops") status = Drops();
    if (scenario == L"buttonlog") status = ButtonLog();
    if (scenario == L"exit") status = ExitWhileMoving();
    if (scenario == L"unload") status = Unload();
    if (scenario == L"quit") status = Quit();
    if (g_window) Put("foregroundLost", g_foregroundLost ? 1 : 0);
    Put("done", status);
    fclose(g_result);
    LocalFree(arguments);
    return status;
}
