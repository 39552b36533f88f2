/*
 * Serves a DirectInput mouse to the game from Raw Input. A thread with a message-only window
 * receives the packets, and GatherMousePacket adds their motion, wheel and buttons to one
 * process-wide state while a device is acquired and the game is in the foreground. When the game
 * asks for buffered data, the device takes that state, scales the motion and turns it into
 * records, whereas an immediate state read takes the sums directly. EnableRawInputThread has to
 * run before a device is created, because creation is what starts the thread, at most once per
 * process.
 */
#include "RawMouseDevice.h"

#include <atomic>
#include <climits>
#include <cstring>
#include <deque>
#include <mutex>

#include "../shared/CoreExports.h"
#include "../shared/Log.h"
#include "../shared/Settings.h"
#include "InputDeviceBase.h"
#include "InputGuids.h"

namespace kelvane::input {
namespace {

using ButtonEventQueue = std::deque<MouseButtonEvent>;

// What the raw-input thread gathered and the game has not yet taken. One mutex guards the sums and the
// button queue; the game thread holds it only to take and reset them.
struct RawMouseState {
    std::mutex mutex;
    int32_t dx = 0;
    int32_t dy = 0;
    int32_t wheel = 0;
    ButtonEventQueue buttons;
    // Shared by all devices, like the rest of this state: an Unacquire or final Release of one
    // device stops the gathering for the others too.
    std::atomic<uint8_t> acquired{0};
    // Kept here rather than in the device, so the numbers go on rising when the game releases its
    // mouse and creates a new one.
    std::atomic<uint32_t> sequence{0};
    int32_t drops = 0;  // raw-input thread only
};

// Never destroyed: the raw-input thread may be stopped by the process's end at any instruction, even in
// the middle of an update, and a torn-down queue must not be touched by anything that runs afterwards.
RawMouseState& State() {
    static RawMouseState* const state = new RawMouseState;
    return *state;
}

constexpr DWORD kRecordSize = sizeof(DIDEVICEOBJECTDATA);
// These sizes hold in a 32-bit build; uAppData is pointer-sized, so a 64-bit build stops here
// instead of handing out records of another layout.
static_assert(kRecordSize == 20);
static_assert(sizeof(DIMOUSESTATE) == 16);

// Byte offsets of lX, lY, lZ and the first button in DIMOUSESTATE, by which a buffered record
// names its source. Button n gets 12 + n, so the fifth button is 16, just past the four buttons of
// DIMOUSESTATE and where DIMOUSESTATE2 has it.
constexpr DWORD kOffsetX = 0;
constexpr DWORD kOffsetY = 4;
constexpr DWORD kOffsetWheel = 8;
constexpr DWORD kOffsetButton0 = 12;
// The drop limit counts for the whole process, the button limit for each device object.
constexpr int kLoggedDrops = 5;
constexpr int kLoggedButtons = 20;

// Sums that saturate: a game that never reads its mouse must not see the motion wrap to the other side.
int32_t AddSaturated(int32_t sum, int32_t value) {
    int32_t result;
    // A sum can overflow only when both operands have the same sign, so the sign of value alone
    // tells which end to stop at: INT32_MAX - 5 plus 10 gives INT32_MAX.
    if (__builtin_add_overflow(sum, value, &result)) return value > 0 ? INT32_MAX : INT32_MIN;
    return result;
}

// Float to int32 truncated toward zero, kept inside the range of int32.
int32_t TruncateToCount(float value) {
    // The range is tested before the cast because casting an out-of-range float is undefined. The
    // bound is 2^31 since float cannot represent INT32_MAX exactly. NaN fails both comparisons and
    // is caught by the third test.
    if (value >= 2147483648.0f) return INT32_MAX;
    if (value < -2147483648.0f) return INT32_MIN;
    if (value != value) return 0;
    return static_cast<int32_t>(value);
}

// The fraction carried to the next drain; a count that had to be clipped carries nothing.
float Remainder(float scaled, int32_t count) {
    float remainder = scaled - static_cast<float>(count);
    // For a clipped 3e9 the difference is about 850 million, which would otherwise be replayed as
    // motion on later drains. NaN fails the test as well, so one bad value does not stick in the
    // remainder.
    return (remainder > -1.0f && remainder < 1.0f) ? remainder : 0.0f;
}

// The caller must hold the state's mutex.
void QueueButtonTransitions(ButtonEventQueue& queue, uint32_t offset, bool pressed) {
    queue.push_back(MouseButtonEvent{offset, static_cast<uint8_t>(pressed ? 1 : 0)});
}

class RawMouseDevice final : public InputDeviceBase {
public:
    STDMETHOD_(ULONG, Release)() override {
        // The shared state outlives the device, so the last reference also clears the acquired
        // flag; otherwise packets would go on piling up with no device to take them. The count is
        // kept in a local because the object is gone by the return.
        LONG count = InterlockedDecrement(&refCount_);
        if (count == 0) {
            State().acquired.exchange(0);
            delete this;
        }
        return static_cast<ULONG>(count);
    }

    STDMETHOD(GetCapabilities)(LPDIDEVCAPS caps) override {
        if (!caps) return E_POINTER;
        DWORD declared = ClearDeclared(caps);
        // A field is written only if it fits in the size the caller declared, so an older, shorter
        // structure is not overrun.
        if (FieldFits(declared, offsetof(DIDEVCAPS, dwFlags), sizeof(DWORD))) caps->dwFlags = DIDC_ATTACHED;
        if (FieldFits(declared, offsetof(DIDEVCAPS, dwDevType), sizeof(DWORD))) caps->dwDevType = 0x112;
        if (FieldFits(declared, offsetof(DIDEVCAPS, dwAxes), sizeof(DWORD))) caps->dwAxes = 3;
        if (FieldFits(declared, offsetof(DIDEVCAPS, dwButtons), sizeof(DWORD))) caps->dwButtons = 5;
        return DI_OK;
    }

    STDMETHOD(Acquire)() override {
        State().acquired.exchange(1);
        return DI_OK;
    }

    STDMETHOD(Unacquire)() override {
        RawMouseState& state = State();
        state.acquired.exchange(0);
        // Declared outside the locked block so that the old events are freed after the mutex is
        // released and the raw-input thread does not wait for it.
        ButtonEventQueue discarded;
        {
            std::lock_guard<std::mutex> lock(state.mutex);
            state.dx = 0;
            state.dy = 0;
            state.wheel = 0;
            discarded.swap(state.buttons);
        }
        return DI_OK;
    }

    STDMETHOD(GetDeviceState)(DWORD size, LPVOID buffer) override {
        if (!buffer) return E_POINTER;
        std::memset(buffer, 0, size);
        // A buffer too small for DIMOUSESTATE is just zeroed; the sums stay for a later call.
        if (size < sizeof(DIMOUSESTATE)) return DI_OK;
        auto* mouse = static_cast<DIMOUSESTATE*>(buffer);
        RawMouseState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        // These are raw counts without the sensitivity. Taking them resets the sums, so motion
        // read here does not appear in GetDeviceData again, and the reverse.
        mouse->lX = state.dx;
        mouse->lY = state.dy;
        mouse->lZ = state.wheel;
        state.dx = 0;
        state.dy = 0;
        state.wheel = 0;
        return DI_OK;
    }

    STDMETHOD(GetDeviceData)(DWORD recordSize, LPDIDEVICEOBJECTDATA records, LPDWORD count, DWORD flags) override {
        if (!count) return E_POINTER;
        // New input is taken only once the earlier records are used up, which keeps them in order.
        // With three records queued and room for two, the first call serves two, the second serves
        // the remaining one, and the third drains again.
        if (events_.empty()) DrainRawInput();
        const bool peek = (flags & DIGDD_PEEK) != 0;
        DWORD served = 0;
        auto next = events_.begin();
        while (served < *count && next != events_.end()) {
            // Without a buffer the records are still counted and, unless peeking, removed, which
            // lets the game flush its queue.
            if (records) {
                BYTE* slot = reinterpret_cast<BYTE*>(records) + static_cast<size_t>(served) * recordSize;
                std::memset(slot, 0, recordSize);
                // A caller using the 16-byte record gets everything but uAppData; one with larger
                // records finds the rest zeroed, and the step between slots is its own recordSize.
                std::memcpy(slot, &*next, recordSize < kRecordSize ? recordSize : kRecordSize);
            }
            ++served;
            next = peek ? next + 1 : events_.erase(next);
        }
        *count = served;
        return DI_OK;
    }

    STDMETHOD(GetDeviceInfo)(LPDIDEVICEINSTANCEA instance) override {
        if (!instance) return E_POINTER;
        DWORD declared = ClearDeclared(instance);
        static const char kName[] = "Varn Kelvane Raw Mouse";
        if (FieldFits(declared, offsetof(DIDEVICEINSTANCEA, guidInstance), sizeof(GUID)))
            instance->guidInstance = kSysMouse;
        if (FieldFits(declared, offsetof(DIDEVICEINSTANCEA, guidProduct), sizeof(GUID)))
            instance->guidProduct = kSysMouse;
        if (FieldFits(declared, offsetof(DIDEVICEINSTANCEA, dwDevType), sizeof(DWORD))) instance->dwDevType = 0x12;
        if (FieldFits(declared, offsetof(DIDEVICEINSTANCEA, tszInstanceName), MAX_PATH))
            lstrcpynA(instance->tszInstanceName, kName, MAX_PATH);
        if (FieldFits(declared, offsetof(DIDEVICEINSTANCEA, tszProductName), MAX_PATH))
            lstrcpynA(instance->tszProductName, kName, MAX_PATH);
        return DI_OK;
    }

    STDMETHOD(Poll)() override { return DI_NOEFFECT; }

private:
    ~RawMouseDevice() = default;
    friend IDirectInputDevice8A* kelvane::input::CreateRawMouseDevice();
    RawMouseDevice() = default;

    void PushDeviceEvent(DWORD offset, DWORD data, DWORD timeStamp, DWORD sequence) {
        DIDEVICEOBJECTDATA record{};
        record.dwOfs = offset;
        record.dwData = data;
        record.dwTimeStamp = timeStamp;
        record.dwSequence = sequence;
        record.uAppData = 0;
        events_.push_back(record);
    }

    // Moves what the raw-input thread gathered into this device's queue. The lock covers the take only;
    // scaling, queueing and logging happen after it is released.
    void DrainRawInput() {
        RawMouseState& state = State();
        int32_t dx, dy, wheel;
        ButtonEventQueue buttons;
        {
            std::lock_guard<std::mutex> lock(state.mutex);
            dx = state.dx;
            dy = state.dy;
            wheel = state.wheel;
            state.dx = 0;
            state.dy = 0;
            state.wheel = 0;
            buttons.swap(state.buttons);
        }

        const float sensitivity = GetSettings().Sensitivity;
        // The lost fraction is carried so slow motion is not swallowed. At sensitivity 0.5, dx = 3
        // gives 1.5: one count goes out and 0.5 stays; the next dx = 1 gives 0.5 + 0.5 and another
        // count. Truncation toward zero makes leftward motion behave the same, with a negative
        // remainder.
        const float sx = static_cast<float>(dx) * sensitivity + remainderX_;
        const float sy = static_cast<float>(dy) * sensitivity + remainderY_;
        const int32_t ix = TruncateToCount(sx);
        const int32_t iy = TruncateToCount(sy);
        remainderX_ = Remainder(sx, ix);
        remainderY_ = Remainder(sy, iy);

        // All records of one drain share this number and the time stamp, marking them as one
        // moment; the first drain gets 1.
        const DWORD sequence = state.sequence.fetch_add(1) + 1;
        const DWORD timeStamp = GetTickCount();

        // An axis that comes to zero makes no record. Negative counts travel as their two's
        // complement bits, -3 as 0xFFFFFFFD. The wheel is passed on unscaled.
        if (ix != 0) PushDeviceEvent(kOffsetX, static_cast<DWORD>(ix), timeStamp, sequence);
        if (iy != 0) PushDeviceEvent(kOffsetY, static_cast<DWORD>(iy), timeStamp, sequence);
        if (wheel != 0) PushDeviceEvent(kOffsetWheel, static_cast<DWORD>(wheel), timeStamp, sequence);
        for (const MouseButtonEvent& event : buttons) {
            PushDeviceEvent(event.offset, event.pressed ? 0x80 : 0, timeStamp, sequence);
        }
        for (const MouseButtonEvent& event : buttons) {
            if (loggedButtons_ >= kLoggedButtons) break;
            ++loggedButtons_;
            Log("Mouse button ofs=%lu %s", static_cast<unsigned long>(event.offset), event.pressed ? "down" : "up");
        }
    }

    // Used without a lock, so calls to GetDeviceData on one device must not overlap.
    std::deque<DIDEVICEOBJECTDATA> events_;
    float remainderX_ = 0.0f;
    float remainderY_ = 0.0f;
    int32_t loggedButtons_ = 0;
};

std::atomic<bool> g_threadEnabled{false};
std::atomic<bool> g_threadStarted{false};

void StartRawInputThreadOnce() {
    // The enabled flag is tested first, so a device created too early does not use up the single
    // start. The exchange lets just one of several simultaneous callers through.
    if (!g_threadEnabled.load() || g_threadStarted.exchange(true)) return;
    // The thread keeps the core loaded while it runs, so the window procedure's code never goes away under it.
    HMODULE pinned = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&RawInputThreadProc), &pinned);
    HANDLE thread = CreateThread(nullptr, 0, RawInputThreadProc, pinned, 0, nullptr);
    if (thread) {
        CloseHandle(thread);
    } else {
        Log("Raw input thread not started (%lu)", GetLastError());
        // No thread exists to give the reference back, so it is returned here.
        if (pinned) FreeLibrary(pinned);
    }
}

LRESULT CALLBACK RawInputWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INPUT) {
        RAWINPUT packet;
        static_assert(sizeof(RAWINPUT) == 40);
        UINT size = sizeof(packet);
        UINT read =
            GetRawInputData(reinterpret_cast<HRAWINPUT>(lParam), RID_INPUT, &packet, &size, sizeof(RAWINPUTHEADER));
        // Packets from other device types are ignored, and so is a failed read, which returns -1.
        if (read != static_cast<UINT>(-1) && packet.header.dwType == RIM_TYPEMOUSE) {
            GatherMousePacket(packet.data.mouse, IsGameForeground);
        }
    }
    // WM_INPUT goes on to the default procedure too, which lets the system clean up after the
    // packet.
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

IDirectInputDevice8A* CreateRawMouseDevice() {
    IDirectInputDevice8A* device = new RawMouseDevice();
    StartRawInputThreadOnce();
    return device;
}

void EnableRawInputThread() { g_threadEnabled = true; }

bool IsGameForeground() {
    HWND foreground = GetForegroundWindow();
    if (!foreground) return false;
    DWORD process = 0;
    GetWindowThreadProcessId(foreground, &process);
    // Any window of this process counts, not one particular window.
    return process == GetCurrentProcessId();
}

void GatherMousePacket(const RAWMOUSE& mouse, bool (*isForeground)()) {
    if (VarnKelvane_Shared()->overlayOpen != 0) return;
    RawMouseState& state = State();
    // The foreground test is needed because the sink registration delivers packets while other
    // programs have the focus. The flag is only a gate; the mutex guards the data, so a relaxed
    // load is enough.
    if (state.acquired.load(std::memory_order_relaxed) != 0 && isForeground()) {
        static constexpr USHORT kDown[5] = {RI_MOUSE_BUTTON_1_DOWN, RI_MOUSE_BUTTON_2_DOWN, RI_MOUSE_BUTTON_3_DOWN,
                                            RI_MOUSE_BUTTON_4_DOWN, RI_MOUSE_BUTTON_5_DOWN};
        static constexpr USHORT kUp[5] = {RI_MOUSE_BUTTON_1_UP, RI_MOUSE_BUTTON_2_UP, RI_MOUSE_BUTTON_3_UP,
                                          RI_MOUSE_BUTTON_4_UP, RI_MOUSE_BUTTON_5_UP};
        const USHORT buttonFlags = mouse.usButtonFlags;
        std::lock_guard<std::mutex> lock(state.mutex);
        // An absolute packet carries a position, not a distance, so adding it would make the view
        // jump; its buttons and wheel still count.
        if ((mouse.usFlags & MOUSE_MOVE_ABSOLUTE) == 0) {
            state.dx = AddSaturated(state.dx, mouse.lLastX);
            state.dy = AddSaturated(state.dy, mouse.lLastY);
        }
        for (uint32_t button = 0; button < 5; ++button) {
            // If one packet reports both transitions of a button, the press is queued before the
            // release.
            if (buttonFlags & kDown[button]) QueueButtonTransitions(state.buttons, kOffsetButton0 + button, true);
            if (buttonFlags & kUp[button]) QueueButtonTransitions(state.buttons, kOffsetButton0 + button, false);
        }
        if (buttonFlags & RI_MOUSE_WHEEL) {
            // The wheel distance is signed but stored in an unsigned field: 65416 has to be read
            // as -120.
            state.wheel = AddSaturated(state.wheel, static_cast<int16_t>(mouse.usButtonData));
        }
        return;
    }
    const int32_t before = state.drops;
    // The counter stops at its maximum, because wrapping to negative would start the logging
    // again.
    if (state.drops < INT32_MAX) ++state.drops;
    if (before < kLoggedDrops) {
        Log("Raw input dropped (acquired=%d focus=%d)", state.acquired.load() != 0 ? 1 : 0, isForeground() ? 1 : 0);
    }
}

DWORD WINAPI RawInputThreadProc(void* parameter) {
    // The thread holds a reference on the core (taken by whoever started it) so the core's code stays
    // mapped for as long as the window procedure can be called; it gives it back as it ends.
    HMODULE pinned = static_cast<HMODULE>(parameter);
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);

    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = RawInputWndProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"VarnKelvaneRawInput";
    RegisterClassW(&windowClass);
    HWND window =
        CreateWindowExW(0, L"VarnKelvaneRawInput", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);

    RAWINPUTDEVICE device{};
    device.usUsagePage = 1;
    device.usUsage = 2;
    // RIDEV_INPUTSINK delivers input even when the window is not in the foreground, as this
    // message-only window never is, and it requires a target window.
    device.dwFlags = RIDEV_INPUTSINK;
    device.hwndTarget = window;
    if (RegisterRawInputDevices(&device, 1, sizeof(device))) {
        Log("Raw Input mouse active");
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
        device.dwFlags = RIDEV_REMOVE;
        // RIDEV_REMOVE requires a null target, otherwise the call fails.
        device.hwndTarget = nullptr;
        RegisterRawInputDevices(&device, 1, sizeof(device));
    } else {
        Log("RegisterRawInputDevices failed (%lu)", GetLastError());
    }
    if (window) DestroyWindow(window);
    UnregisterClassW(L"VarnKelvaneRawInput", instance);
    // Releasing the module and ending the thread must be a single call: after a plain FreeLibrary
    // the code to return to might already be unmapped.
    if (pinned) FreeLibraryAndExitThread(pinned, 0);
    return 0;
}

}  // namespace kelvane::input
