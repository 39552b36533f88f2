// Stands in for a game that uses a joystick through DirectInput: loads dinput8.dll from its own folder, runs
// the steps named on its command line in order and writes what it saw to "result.txt" (key=value lines).
// The pads are those of the stand-in XInput library in the same folder, fed by the steps.
//
//   PadHost.exe step...
//     enum:T                  EnumDevices of device type T: key enumT (names joined by "|"), enumTResult
//     create                  CreateDevice with the pad's GUID (as enumerated, else the fixed one): create, createOwner
//     feed:I,C,LX,LY,RX,RY,LT,RT,B   the stand-in's pad I plugged in (C=1) or out (C=0), buttons B in hex
//     poll:L                  Poll and GetDeviceState(DIJOYSTATE): key L (axes, sliders, POVs, buttons), LResult
//     range:MIN,MAX           SetProperty DIPROP_RANGE for the device: range
//     getrange                GetProperty DIPROP_RANGE: getrange
//     info                    GetDeviceInfo and GetCapabilities: info
//     modules                 which XInput libraries are loaded and how often each was asked: key per library
//     copy:FROM,TO            copies the game folder's file FROM to TO (a library installed while the game runs)
#ifndef DIRECTINPUT_VERSION
#define DIRECTINPUT_VERSION 0x0800
#endif
#include <windows.h>

#include <dinput.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/XInputJoystick.h"

namespace {

using DirectInput8CreateFn = HRESULT(WINAPI*)(HINSTANCE, DWORD, REFIID, LPVOID*, LPUNKNOWN);
using SetPadFn = void (*)(DWORD, int, const kelvane::gamepad::XInputState*);
using CallsFn = LONG (*)();

// The interface ID is handed to DirectInput8Create in main and asks for the ANSI interface, so the
// device names that ListDevice receives are plain char strings.
const GUID kIidDirectInput8A = {0xBF798030, 0x483A, 0x4DA2, {0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00}};
// Create falls back on this GUID when no enumeration has listed the pad, and Info compares the
// product GUID with it.
const GUID kPadGuid = {0x7F1C5A8E, 0x6B2D, 0x4E4F, {0x9C, 0x3A, 0x58, 0xE2, 0xB1, 0xD0, 0xA9, 0x13}};
const wchar_t* const kLibraries[] = {L"xinput1_4.dll", L"xinput1_3.dll", L"xinput9_1_0.dll"};

FILE* g_result = nullptr;
HMODULE g_core = nullptr;
IDirectInput8A* g_directInput = nullptr;
IDirectInputDevice8A* g_pad = nullptr;
// Holds a GUID only once g_padEnumerated is true. The first match is kept for the rest of the run,
// even if a later enumeration no longer lists the pad.
GUID g_enumeratedPad{};
bool g_padEnumerated = false;

// Flushing after each line keeps what was already recorded if a later step crashes the process,
// since buffered output would be lost with it.
void Put(const std::string& key, const std::string& value) {
    fprintf(g_result, "%s=%s\n", key.c_str(), value.c_str());
    fflush(g_result);
}

std::string Hex(HRESULT value) {
    char text[16];
    snprintf(text, sizeof(text), "0x%08lx", static_cast<unsigned long>(value));
    return text;
}

// Cuts each wide character down to one char, so the steps have to be plain ASCII to come through
// unchanged.
std::string Narrow(const wchar_t* text) {
    std::string result;
    for (; *text; ++text) result.push_back(static_cast<char>(*text));
    return result;
}

// Base 0 lets a field be decimal or hexadecimal: "0xF3FF" gives 62463, while a leading zero means
// octal. An empty field counts as 0, so "" gives {0} and "1," gives {1, 0}; the loop condition
// admits start == size for that last empty field.
std::vector<long> Numbers(const std::string& text) {
    std::vector<long> numbers;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        numbers.push_back(strtol(part.c_str(), nullptr, 0));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return numbers;
}

// Tells which module implements a COM object. The object's first pointer is its vtable, which lies
// in the image of the implementing DLL, and the allocation base of that memory is the DLL's module
// handle. The result is "core" for the dinput8.dll loaded by main, otherwise the file name of the
// module.
std::string OwnerOf(void* object) {
    if (!object) return "null";
    MEMORY_BASIC_INFORMATION info{};
    if (!VirtualQuery(*static_cast<void**>(object), &info, sizeof(info))) return "unknown";
    if (static_cast<HMODULE>(info.AllocationBase) == g_core) return "core";
    char path[MAX_PATH] = {};
    GetModuleFileNameA(static_cast<HMODULE>(info.AllocationBase), path, MAX_PATH);
    const char* name = strrchr(path, '\\');
    return name ? name + 1 : path;
}

struct Listing {
    std::string names;
};

// Called back once per device while Enumerate's listing is alive. Names are joined in the order
// they arrive, which the tests rely on to see what the game is offered first.
BOOL CALLBACK ListDevice(LPCDIDEVICEINSTANCEA instance, LPVOID context) {
    auto* listing = static_cast<Listing*>(context);
    if (!listing->names.empty()) listing->names += "|";
    listing->names += instance->tszInstanceName;
    if (!g_padEnumerated && strcmp(instance->tszInstanceName, kelvane::gamepad::kGamepadName) == 0) {
        g_enumeratedPad = instance->guidInstance;
        g_padEnumerated = true;
    }
    return DIENUM_CONTINUE;
}

// The type is parsed in base 0 but the key keeps the text as written, so enum:4 and enum:0x4 ask
// for the same devices and still report under separate keys within one run.
void Enumerate(const std::string& type) {
    Listing listing;
    HRESULT result =
        g_directInput->EnumDevices(strtoul(type.c_str(), nullptr, 0), ListDevice, &listing, DIEDFL_ATTACHEDONLY);
    Put("enum" + type, listing.names);
    Put("enum" + type + "Result", Hex(result));
}

void Create() {
    HRESULT result = g_directInput->CreateDevice(g_padEnumerated ? g_enumeratedPad : kPadGuid, &g_pad, nullptr);
    Put("create", Hex(result));
    Put("createOwner", OwnerOf(g_pad));
    if (!g_pad) return;
    // DirectInput wants the data format set before the device is acquired, and this format is the
    // one that matches the DIJOYSTATE read in PollState.
    g_pad->SetDataFormat(&c_dfDIJoystick);
    g_pad->Acquire();
}

void Feed(const std::string& arguments) {
    std::vector<long> n = Numbers(arguments);
    // Missing fields become 0, so "0,0" is enough to pull pad 0 out with its sticks, triggers and
    // buttons at rest.
    n.resize(9, 0);
    SetPadFn setPad = nullptr;
    for (const wchar_t* name : kLibraries) {
        HMODULE library = GetModuleHandleW(name);
        if (library && (setPad = reinterpret_cast<SetPadFn>(
                            reinterpret_cast<void*>(GetProcAddress(library, "StandInXInput_SetPad")))))
            break;
    }
    if (!setPad) return Put("feed", "no stand-in loaded");
    // The structure's order differs from the step's: the buttons, written last in the step, come
    // before the triggers and sticks here.
    kelvane::gamepad::XInputState state{0,
                                        static_cast<uint16_t>(n[8]),
                                        static_cast<uint8_t>(n[6]),
                                        static_cast<uint8_t>(n[7]),
                                        static_cast<int16_t>(n[2]),
                                        static_cast<int16_t>(n[3]),
                                        static_cast<int16_t>(n[4]),
                                        static_cast<int16_t>(n[5])};
    setPad(static_cast<DWORD>(n[0]), static_cast<int>(n[1]), &state);
    Put("feed", "ok");
}

void PollState(const std::string& label) {
    if (!g_pad) return Put(label, "no device");
    HRESULT polled = g_pad->Poll();
    DIJOYSTATE state;
    // The filler exposes whatever the device leaves unwritten: an untouched button byte is 0xAB
    // and prints as '?', and an untouched axis shows a large odd number instead of a believable 0.
    memset(&state, 0xAB, sizeof(state));
    HRESULT result = g_pad->GetDeviceState(sizeof(state), &state);
    char text[256];
    snprintf(text, sizeof(text), "%ld,%ld,%ld,%ld,%ld,%ld %ld,%ld %lx,%lx,%lx,%lx ", state.lX, state.lY, state.lZ,
             state.lRx, state.lRy, state.lRz, state.rglSlider[0], state.rglSlider[1], state.rgdwPOV[0],
             state.rgdwPOV[1], state.rgdwPOV[2], state.rgdwPOV[3]);
    std::string buttons;
    // Exactly 0x80 counts as pressed and exactly 0 as released; another value becomes '?' so that
    // a comparison with the expected text fails.
    for (BYTE button : state.rgbButtons) buttons += button == 0x80 ? '1' : button == 0 ? '0' : '?';
    Put(label, text + buttons);
    // GetDeviceState's result comes first and Poll's second, although Poll ran first.
    Put(label + "Result", Hex(result) + " poll " + Hex(polled));
}

void SetRange(const std::string& arguments) {
    std::vector<long> n = Numbers(arguments);
    n.resize(2, 0);
    DIPROPRANGE range{};
    range.diph.dwSize = sizeof(range);
    range.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    // A device-wide property names no object, so dwObj stays at the 0 it was initialised with.
    // GetRange then reads a single axis, which shows whether the device-wide range reached it.
    range.diph.dwHow = DIPH_DEVICE;
    range.lMin = n[0];
    range.lMax = n[1];
    Put("range", g_pad ? Hex(g_pad->SetProperty(DIPROP_RANGE, &range.diph)) : "no device");
}

void GetRange() {
    if (!g_pad) return Put("getrange", "no device");
    DIPROPRANGE range{};
    range.diph.dwSize = sizeof(range);
    range.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    range.diph.dwObj = DIJOFS_Y;
    range.diph.dwHow = DIPH_BYOFFSET;
    HRESULT result = g_pad->GetProperty(DIPROP_RANGE, &range.diph);
    Put("getrange", Hex(result) + " " + std::to_string(range.lMin) + ".." + std::to_string(range.lMax));
}

void Info() {
    if (!g_pad) return Put("info", "no device");
    DIDEVICEINSTANCEA instance{};
    // The caller fills in the size before each of these two calls, because DirectInput uses it to
    // tell which version of the structure it was given.
    instance.dwSize = sizeof(instance);
    HRESULT infoResult = g_pad->GetDeviceInfo(&instance);
    DIDEVCAPS caps{};
    caps.dwSize = sizeof(caps);
    HRESULT capsResult = g_pad->GetCapabilities(&caps);
    char text[512];
    snprintf(text, sizeof(text), "%s %s type=0x%lx product=%s | %s flags=%lu type=0x%lx axes=%lu buttons=%lu povs=%lu",
             Hex(infoResult).c_str(), instance.tszProductName, instance.dwDevType,
             memcmp(&instance.guidProduct, &kPadGuid, sizeof(GUID)) == 0 ? "pad" : "other", Hex(capsResult).c_str(),
             caps.dwFlags, caps.dwDevType, caps.dwAxes, caps.dwButtons, caps.dwPOVs);
    Put("info", text);
}

void Modules() {
    for (const wchar_t* name : kLibraries) {
        std::string key = Narrow(name);
        key = key.substr(0, key.find('.'));
        HMODULE library = GetModuleHandleW(name);
        if (!library) {
            Put(key, "absent");
            continue;
        }
        auto calls = reinterpret_cast<CallsFn>(reinterpret_cast<void*>(GetProcAddress(library, "StandInXInput_Calls")));
        bool provides = GetProcAddress(library, "XInputGetState") != nullptr;
        Put(key, std::string(provides ? "loaded" : "loaded-without-export") +
                     " calls=" + (calls ? std::to_string(calls()) : std::string("?")));
    }
}

void Copy(const std::string& arguments) {
    const size_t comma = arguments.find(',');
    const std::string from = arguments.substr(0, comma);
    const std::string to = comma == std::string::npos ? std::string() : arguments.substr(comma + 1);
    // TRUE makes the copy fail if the target exists, so a library already in place is not
    // replaced. Without a comma the target is empty and the step reports "failed".
    Put("copy", CopyFileA(from.c_str(), to.c_str(), TRUE) ? "ok" : "failed");
}

// Splits at the first colon, so further colons stay in the argument. A step that matches no verb
// is recorded under "unknown" and the run goes on.
void RunStep(const std::string& step) {
    size_t colon = step.find(':');
    std::string verb = step.substr(0, colon);
    std::string rest = colon == std::string::npos ? "" : step.substr(colon + 1);
    if (verb == "enum")
        Enumerate(rest);
    else if (verb == "create")
        Create();
    else if (verb == "feed")
        Feed(rest);
    else if (verb == "poll")
        PollState(rest);
    else if (verb == "range")
        SetRange(rest);
    else if (verb == "getrange")
        GetRange();
    else if (verb == "info")
        Info();
    else if (verb == "modules")
        Modules();
    else if (verb == "copy")
        Copy(rest);
    else
        Put("unknown", step);
}

}  // namespace

// Exit code 90 means the result file could not be opened, and 91 that dinput8.dll or its
// DirectInput object was not available. Only a run that got through all its steps writes done=0
// and returns 0.
int main() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    g_result = _wfopen(L"result.txt", L"w");
    if (!g_result) return 90;
    g_core = LoadLibraryW(L"dinput8.dll");
    auto create = g_core ? reinterpret_cast<DirectInput8CreateFn>(
                               reinterpret_cast<void*>(GetProcAddress(g_core, "DirectInput8Create")))
                         : nullptr;
    if (!create || FAILED(create(GetModuleHandleW(nullptr), DIRECTINPUT_VERSION, kIidDirectInput8A,
                                 reinterpret_cast<void**>(&g_directInput), nullptr))) {
        Put("done", "no DirectInput");
        return 91;
    }
    for (int i = 1; i < count; ++i) RunStep(Narrow(arguments[i]));
    if (g_pad) g_pad->Release();
    g_directInput->Release();
    Put("done", "0");
    fclose(g_result);
    LocalFree(arguments);
    return 0;
}
