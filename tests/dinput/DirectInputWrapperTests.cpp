// The DirectInput wrapper in front of a fake system object: which device objects the game gets, what is
// forwarded unchanged, and how the virtual pad is listed beside the system's devices.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/DirectInputWrapper.h"
#include "core/InputGuids.h"
#include "shared/Log.h"
#include "shared/Settings.h"

namespace kelvane::input {
namespace {

// Compared as an address and nothing more. No object lies behind it, so a test must not call a
// method through it.
IDirectInputDevice8A* const kSystemDevice = reinterpret_cast<IDirectInputDevice8A*>(0x5150);

// Stands in for the system's DirectInput object: records every call and lists a fixed set of devices.
class FakeDirectInput final : public IDirectInput8A {
public:
    // Calls in order, with their plain arguments as decimal text, so that a test can compare the
    // whole list at once.
    std::vector<std::string> calls;
    ULONG releases = 0;
    HRESULT keyboardResult = DI_OK;
    HRESULT pointerResult = DI_OK;
    // The address most recently passed in by reference or pointer. Comparing it shows that the
    // wrapper handed on the caller's own object and not a copy.
    const void* lastPointer = nullptr;

    // Writes through the out-pointer without a check and accepts whatever id it is given. A null
    // out-pointer therefore has to be answered by the wrapper before the call gets here.
    STDMETHOD(QueryInterface)(REFIID riid, void** out) override {
        calls.push_back("QueryInterface");
        lastPointer = &riid;
        *out = this;
        return S_OK;
    }
    STDMETHOD_(ULONG, AddRef)() override { return 2; }
    // Just counts. The object is a member of the fixture and must not delete itself when the
    // wrapper lets go of it.
    STDMETHOD_(ULONG, Release)() override { return ++releases, 0; }
    STDMETHOD(CreateDevice)(REFGUID rguid, LPDIRECTINPUTDEVICE8A* out, LPUNKNOWN outer) override {
        // Recorded before the null check, so a test can tell an E_POINTER that came from here from
        // one the wrapper produced itself.
        calls.push_back("CreateDevice");
        if (!out) return E_POINTER;
        *out = kSystemDevice;
        return 0x00000007;  // a distinct success code, to see it returned unchanged
    }
    // The keyboard and pointer classes have their own result codes, so either pass can be made to
    // fail alone. The joystick appears for the "all" and game controller classes, which shows
    // whether a request was split up or passed through whole.
    STDMETHOD(EnumDevices)(DWORD type, LPDIENUMDEVICESCALLBACKA callback, LPVOID context, DWORD flags) override {
        calls.push_back("EnumDevices " + std::to_string(type) + " flags " + std::to_string(flags));
        if (!callback) return DIERR_INVALIDPARAM;
        std::vector<const char*> names;
        HRESULT result = DI_OK;
        // The comma joins two assignments under one condition: the names and the result for this
        // class are set together.
        if (type == DI8DEVCLASS_KEYBOARD) names = {"keyboard 1", "keyboard 2"}, result = keyboardResult;
        if (type == DI8DEVCLASS_POINTER) names = {"mouse"}, result = pointerResult;
        if (type == DI8DEVCLASS_ALL) names = {"keyboard 1", "mouse", "joystick"};
        if (type == DI8DEVCLASS_GAMECTRL) names = {"joystick"};
        // A failing pass returns before the first callback, so the game sees none of its devices.
        if (FAILED(result)) return result;
        for (const char* name : names) {
            DIDEVICEINSTANCEA instance{};
            instance.dwSize = sizeof(instance);
            lstrcpynA(instance.tszInstanceName, name, MAX_PATH);
            // Stopping is not an error. The result stays DI_OK, so a caller cannot tell from it
            // whether the list ended or was cut short.
            if (callback(&instance, context) == DIENUM_STOP) break;
        }
        return result;
    }
    // This method and those below return different codes, 0x11 to 0x16, so a call forwarded to the
    // wrong one shows up in the result.
    STDMETHOD(GetDeviceStatus)(REFGUID instance) override {
        calls.push_back("GetDeviceStatus");
        lastPointer = &instance;
        return 0x11;
    }
    STDMETHOD(RunControlPanel)(HWND owner, DWORD flags) override {
        // Handles are logged as decimal numbers: a window handle of 0x44 becomes 68.
        calls.push_back("RunControlPanel " + std::to_string(reinterpret_cast<uintptr_t>(owner)) + " " +
                        std::to_string(flags));
        return 0x12;
    }
    STDMETHOD(Initialize)(HINSTANCE instance, DWORD version) override {
        calls.push_back("Initialize " + std::to_string(reinterpret_cast<uintptr_t>(instance)) + " " +
                        std::to_string(version));
        return 0x13;
    }
    STDMETHOD(FindDevice)(REFGUID rguid, LPCSTR name, LPGUID instance) override {
        calls.push_back(std::string("FindDevice ") + name);
        lastPointer = instance;
        return 0x14;
    }
    STDMETHOD(EnumDevicesBySemantics)
    (LPCSTR user, LPDIACTIONFORMATA format, LPDIENUMDEVICESBYSEMANTICSCBA callback, LPVOID context,
     DWORD flags) override {
        calls.push_back(std::string("EnumDevicesBySemantics ") + user + " " + std::to_string(flags));
        lastPointer = context;
        return 0x15;
    }
    STDMETHOD(ConfigureDevices)
    (LPDICONFIGUREDEVICESCALLBACK callback, LPDICONFIGUREDEVICESPARAMSA parameters, DWORD flags,
     LPVOID context) override {
        calls.push_back("ConfigureDevices " + std::to_string(flags));
        lastPointer = context;
        return 0x16;
    }
};

// A virtual pad that can be plugged in or out; it records whether it was ever handed a null callback.
bool g_padConnected = true;
// Set by EnumeratePad. It lets a test prove that the wrapper turned a null callback away before
// asking the pad.
bool g_padGotNullCallback = false;
IDirectInputDevice8A* const kPadDevice = reinterpret_cast<IDirectInputDevice8A*>(0x9AD0);

bool PadConnected() { return g_padConnected; }
// Returns false when the game's callback asked to stop. The wrapper needs this to leave out the
// system passes that would follow.
bool EnumeratePad(LPDIENUMDEVICESCALLBACKA callback, LPVOID context) {
    if (!callback) {
        g_padGotNullCallback = true;
        return true;
    }
    DIDEVICEINSTANCEA instance{};
    instance.dwSize = sizeof(instance);
    // The id a game would pass back to CreateDevice to open the pad it was just shown.
    instance.guidInstance = VirtualGamepadGuid;
    lstrcpynA(instance.tszInstanceName, "pad", MAX_PATH);
    return callback(&instance, context) != DIENUM_STOP;
}
IDirectInputDevice8A* CreatePad() { return kPadDevice; }
// The entries are positional, so their order has to match the members of VirtualPad.
const VirtualPad kPad = {PadConnected, EnumeratePad, CreatePad};

// Collects the names the enumeration offers; stops after the named device when asked to.
struct Listing {
    std::vector<std::string> names;
    // The name at which Collect stops. A name that matches no listed device lets the enumeration
    // run to its end.
    std::string stopAfter;
    // Stays 0 as long as the stop request is honoured across the pad and the system passes.
    int callsAfterStop = 0;
    bool stopped = false;
};

BOOL CALLBACK Collect(LPCDIDEVICEINSTANCEA instance, LPVOID context) {
    auto* listing = static_cast<Listing*>(context);
    // Checked before this call's name is stored, so the call that asks for the stop is not counted
    // as coming after it.
    if (listing->stopped) ++listing->callsAfterStop;
    listing->names.push_back(instance->tszInstanceName);
    // The name is already in the list at this point, so the device that caused the stop is
    // included: stopping at "keyboard 1" gives "pad", "keyboard 1".
    if (listing->names.back() == listing->stopAfter) {
        listing->stopped = true;
        return DIENUM_STOP;
    }
    return DIENUM_CONTINUE;
}

class Wrapper : public ::testing::Test {
protected:
    // The settings and the registered pad are shared by the whole process and the tests change
    // them, so each test starts by putting them back. The wrapper is created last and takes over
    // one reference to the system object.
    void SetUp() override {
        GetSettings().RawMouse = true;
        GetSettings().GamepadEnabled = true;
        g_padConnected = true;
        g_padGotNullCallback = false;
        SetVirtualPad(&kPad);
        wrapper_ = CreateDirectInputWrapper(&system_);
    }
    void TearDown() override {
        // Null when a test has already dropped the last reference itself.
        if (wrapper_) wrapper_->Release();
        SetVirtualPad(nullptr);
    }

    // Held by value in the fixture, so it is still alive when TearDown releases the wrapper and
    // the wrapper in turn releases it.
    FakeDirectInput system_;
    IDirectInput8A* wrapper_ = nullptr;
};

TEST_F(Wrapper, AnswersForItselfAndForwardsOtherInterfaces) {
    // The wide-character interface id. It differs from the one the wrapper answers for just in the
    // last digit of the first field, 31 instead of 30, so the whole id has to be compared.
    const GUID directInput8W = {0xBF798031, 0x483A, 0x4DA2, {0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00}};
    void* out = nullptr;
    EXPECT_EQ(wrapper_->QueryInterface(kIidUnknown, &out), DI_OK);
    EXPECT_EQ(out, wrapper_);
    EXPECT_EQ(wrapper_->QueryInterface(kIidDirectInput8A, &out), DI_OK);
    EXPECT_EQ(out, wrapper_);
    // Both ids above were answered by the wrapper itself. Had the system object answered, the game
    // would hold a pointer that bypasses the raw mouse and the pad.
    EXPECT_TRUE(system_.calls.empty());
    EXPECT_EQ(wrapper_->QueryInterface(directInput8W, &out), S_OK);
    EXPECT_EQ(out, &system_);
    EXPECT_EQ(system_.lastPointer, &directInput8W);
    EXPECT_EQ(wrapper_->QueryInterface(directInput8W, nullptr), E_POINTER);
    // Two references taken above, plus the first one.
    EXPECT_EQ(wrapper_->Release(), 2u);
    EXPECT_EQ(wrapper_->Release(), 1u);
    EXPECT_EQ(system_.releases, 0u);
}

TEST_F(Wrapper, ReleasesTheSystemObjectWithItsLastReference) {
    EXPECT_EQ(wrapper_->AddRef(), 2u);
    EXPECT_EQ(wrapper_->Release(), 1u);
    EXPECT_EQ(system_.releases, 0u);
    EXPECT_EQ(wrapper_->Release(), 0u);
    // The object is gone after the release that returned 0, so TearDown must not touch it again.
    wrapper_ = nullptr;
    EXPECT_EQ(system_.releases, 1u);
}

// A device GUID, the RawMouse setting, and whether the game must get the system's device.
struct DeviceCase {
    const char* name;
    GUID guid;
    // Put into the settings just before the device is requested.
    bool rawMouse;
    // True when the request must reach the system object, false when the wrapper has to supply its
    // own mouse.
    bool systemDevice;
};

// Each case checks the result code, the device and the recorded calls together, since a right
// device with a wrong code would still change what the game sees.
TEST_F(Wrapper, HandsOutTheRawMouseOnlyForTheSystemMouseWhileRawMouseIsOn) {
    // One digit away from the system mouse id in the first field, 61 instead of 60, so a loose
    // comparison would turn the keyboard into a mouse.
    const GUID keyboard = {0x6F1D2B61, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
    const GUID joystick = {0x12345678, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};
    const std::vector<DeviceCase> cases = {
        {"mouse", kSysMouse, true, false},
        {"mouse, raw off", kSysMouse, false, true},
        {"mouse em", kSysMouseEm, true, false},
        {"mouse em2", kSysMouseEm2, true, false},
        {"mouse em2, raw off", kSysMouseEm2, false, true},
        {"keyboard", keyboard, true, true},
        {"joystick", joystick, true, true},
    };
    for (const DeviceCase& test : cases) {
        // Changed while the wrapper already exists: the setting has to be read at each
        // CreateDevice and not once at creation.
        GetSettings().RawMouse = test.rawMouse;
        system_.calls.clear();
        IDirectInputDevice8A* device = nullptr;
        HRESULT result = wrapper_->CreateDevice(test.guid, &device, nullptr);
        if (test.systemDevice) {
            // The fake's success code 7 must come through as it is. A wrapper that turned each
            // success into DI_OK would fail here.
            EXPECT_EQ(result, 0x00000007) << test.name;
            EXPECT_EQ(device, kSystemDevice) << test.name;
            EXPECT_EQ(system_.calls, std::vector<std::string>{"CreateDevice"}) << test.name;
        } else {
            EXPECT_EQ(result, DI_OK) << test.name;
            ASSERT_NE(device, nullptr) << test.name;
            EXPECT_TRUE(system_.calls.empty()) << test.name;
            DIDEVICEINSTANCEA info{};
            // DirectInput structures carry their own size, and it has to be filled in before the
            // call.
            info.dwSize = sizeof(info);
            EXPECT_EQ(device->GetDeviceInfo(&info), DI_OK);
            EXPECT_STREQ(info.tszInstanceName, "Varn Kelvane Raw Mouse") << test.name;
            // The game held the sole reference, so this release frees the device and the next case
            // starts with a new one.
            EXPECT_EQ(device->Release(), 0u);
        }
    }
}

// The switch hides the pad from enumeration, but a game that already knows its id can still open
// it.
TEST_F(Wrapper, CreatesThePadForItsGuidEvenWithTheGamepadSwitchOff) {
    GetSettings().GamepadEnabled = false;
    IDirectInputDevice8A* device = nullptr;
    EXPECT_EQ(wrapper_->CreateDevice(VirtualGamepadGuid, &device, nullptr), DI_OK);
    EXPECT_EQ(device, kPadDevice);
    EXPECT_TRUE(system_.calls.empty());
}

TEST_F(Wrapper, WithoutAPadDeviceThePadGuidGoesToTheSystem) {
    SetVirtualPad(nullptr);
    IDirectInputDevice8A* device = nullptr;
    // With no pad registered the id is like that of any other device: the call goes on and the
    // system's code 7 comes back.
    EXPECT_EQ(wrapper_->CreateDevice(VirtualGamepadGuid, &device, nullptr), 0x00000007);
    EXPECT_EQ(device, kSystemDevice);
}

TEST_F(Wrapper, NullOutPointerGoesToTheSystem) {
    EXPECT_EQ(wrapper_->CreateDevice(kSysMouse, nullptr, nullptr), E_POINTER);
    // The wrapper could have returned E_POINTER itself. The recorded call shows that the answer
    // came from the system object.
    EXPECT_EQ(system_.calls, std::vector<std::string>{"CreateDevice"});
}

// A C game can pass a null interface id or device GUID: DirectInput answers E_POINTER (CreateDevice nulling its
// out-pointer) and the system object never sees the call.
TEST_F(Wrapper, NullInterfaceIdOrDeviceGuidIsAPointerError) {
    const GUID* none = nullptr;
    __asm__("" : "+r"(none));  // as from a C caller: the compiler cannot see the null
    void* out = reinterpret_cast<void*>(0x1234);
    EXPECT_EQ(wrapper_->QueryInterface(*none, &out), E_POINTER);
    // A refused query leaves the out-pointer as it was, unlike CreateDevice below, which clears
    // it.
    EXPECT_EQ(out, reinterpret_cast<void*>(0x1234));
    EXPECT_EQ(wrapper_->QueryInterface(*none, nullptr), E_POINTER);
    // Starts out non-null so that the clearing can be seen.
    IDirectInputDevice8A* device = kSystemDevice;
    EXPECT_EQ(wrapper_->CreateDevice(*none, &device, nullptr), E_POINTER);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(wrapper_->CreateDevice(*none, nullptr, nullptr), E_POINTER);
    EXPECT_TRUE(system_.calls.empty());
}

TEST_F(Wrapper, ForwardsTheOtherMethodsUnchanged) {
    const GUID some = {0xABCDEF01, 0x1234, 0x5678, {9, 8, 7, 6, 5, 4, 3, 2}};
    GUID found{};
    int context = 0;
    EXPECT_EQ(wrapper_->GetDeviceStatus(some), 0x11);
    EXPECT_EQ(system_.lastPointer, &some);
    EXPECT_EQ(wrapper_->RunControlPanel(reinterpret_cast<HWND>(0x44), 3), 0x12);
    EXPECT_EQ(wrapper_->Initialize(reinterpret_cast<HINSTANCE>(0x55), 0x0800), 0x13);
    EXPECT_EQ(wrapper_->FindDevice(some, "stick", &found), 0x14);
    EXPECT_EQ(system_.lastPointer, &found);
    EXPECT_EQ(wrapper_->EnumDevicesBySemantics("player", nullptr, nullptr, &context, 9), 0x15);
    EXPECT_EQ(system_.lastPointer, &context);
    EXPECT_EQ(wrapper_->ConfigureDevices(nullptr, nullptr, 6, &context), 0x16);
    // The numbers are the arguments in decimal: 0x44 is 68, 0x55 is 85 and the version 0x0800 is
    // 2048.
    EXPECT_EQ(system_.calls,
              (std::vector<std::string>{"GetDeviceStatus", "RunControlPanel 68 3", "Initialize 85 2048",
                                        "FindDevice stick", "EnumDevicesBySemantics player 9", "ConfigureDevices 6"}));
}

// An enumeration request, where the game's callback stops, and what it must see.
struct EnumCase {
    const char* name;
    DWORD type;
    std::string stopAfter;
    std::vector<std::string> listed;
    // The exact class requests the system object should receive, in order. An empty list means
    // that it must not be asked at all.
    std::vector<std::string> systemCalls;
};

TEST_F(Wrapper, ListsThePadInFrontOfKeyboardsAndPointers) {
    // With a pad on offer, "all" becomes three steps: the pad, the keyboard class (3), then the
    // pointer class (2). The fake's joystick is left out because its class is not requested.
    // Stopping at "keyboard 2" is the hard case: it is the last entry of its pass, which ends with
    // DI_OK as usual, so the wrapper has to notice the stop itself or the mouse would still be
    // listed.
    const std::vector<EnumCase> cases = {
        {"all",
         DI8DEVCLASS_ALL,
         "",
         {"pad", "keyboard 1", "keyboard 2", "mouse"},
         {"EnumDevices 3 flags 1", "EnumDevices 2 flags 1"}},
        {"stop at the pad", DI8DEVCLASS_ALL, "pad", {"pad"}, {}},
        {"stop at a keyboard", DI8DEVCLASS_ALL, "keyboard 1", {"pad", "keyboard 1"}, {"EnumDevices 3 flags 1"}},
        {"stop at the last keyboard",
         DI8DEVCLASS_ALL,
         "keyboard 2",
         {"pad", "keyboard 1", "keyboard 2"},
         {"EnumDevices 3 flags 1"}},
        {"game controllers", DI8DEVCLASS_GAMECTRL, "", {"pad"}, {}},
        {"joysticks", DI8DEVTYPE_JOYSTICK, "", {"pad"}, {}},
        {"gamepads", DI8DEVTYPE_GAMEPAD, "", {"pad"}, {}},
        {"keyboards", DI8DEVCLASS_KEYBOARD, "", {"keyboard 1", "keyboard 2"}, {"EnumDevices 3 flags 1"}},
        {"pointers", DI8DEVCLASS_POINTER, "", {"mouse"}, {"EnumDevices 2 flags 1"}},
    };
    for (const EnumCase& test : cases) {
        system_.calls.clear();
        Listing listing;
        listing.stopAfter = test.stopAfter;
        // The cases that stop early expect DI_OK too, since a stop asked for by the game is a
        // normal end.
        EXPECT_EQ(wrapper_->EnumDevices(test.type, Collect, &listing, DIEDFL_ATTACHEDONLY), DI_OK) << test.name;
        EXPECT_EQ(listing.names, test.listed) << test.name;
        EXPECT_EQ(listing.callsAfterStop, 0) << test.name;
        EXPECT_EQ(system_.calls, test.systemCalls) << test.name;
    }
}

TEST_F(Wrapper, WithoutAnOfferedPadEnumerationIsTheSystems) {
    struct Case {
        const char* name;
        bool enabled;
        bool connected;
        bool registered;
    };
    // Each case takes away one of the three conditions and keeps the other two, so a wrapper that
    // forgot one of them would list the pad here.
    const std::vector<Case> cases = {{"switch off", false, true, true},
                                     {"no pad connected", true, false, true},
                                     {"no pad device", true, true, false}};
    for (const Case& test : cases) {
        GetSettings().GamepadEnabled = test.enabled;
        g_padConnected = test.connected;
        SetVirtualPad(test.registered ? &kPad : nullptr);
        system_.calls.clear();
        Listing listing;
        EXPECT_EQ(wrapper_->EnumDevices(DI8DEVCLASS_ALL, Collect, &listing, 0), DI_OK) << test.name;
        // The joystick is back and the request arrives as class 0 in a single call: nothing is
        // split up or filtered when no pad is offered.
        EXPECT_EQ(listing.names, (std::vector<std::string>{"keyboard 1", "mouse", "joystick"})) << test.name;
        EXPECT_EQ(system_.calls, std::vector<std::string>{"EnumDevices 0 flags 0"}) << test.name;
    }
}

TEST_F(Wrapper, NeverHandsANullCallbackOn) {
    EXPECT_EQ(wrapper_->EnumDevices(DI8DEVCLASS_ALL, nullptr, nullptr, 0), DIERR_INVALIDPARAM);
    // A game controller request normally ends at the pad without asking the system, so the null
    // callback has to be caught on this path as well.
    EXPECT_EQ(wrapper_->EnumDevices(DI8DEVCLASS_GAMECTRL, nullptr, nullptr, 0), DIERR_INVALIDPARAM);
    EXPECT_FALSE(g_padGotNullCallback);
}

TEST_F(Wrapper, AFailedKeyboardPassIsReportedAsAFailure) {
    system_.keyboardResult = DIERR_NOTINITIALIZED;
    Listing listing;
    EXPECT_EQ(wrapper_->EnumDevices(DI8DEVCLASS_ALL, Collect, &listing, 0), DIERR_NOTINITIALIZED);
    // The pad was offered before the keyboard pass failed. The single recorded call below shows
    // that the pointer pass is not tried after that.
    EXPECT_EQ(listing.names, std::vector<std::string>{"pad"});
    EXPECT_EQ(system_.calls, std::vector<std::string>{"EnumDevices 3 flags 0"});
}

TEST_F(Wrapper, AFailedPointerPassIsReportedAsAFailure) {
    system_.pointerResult = DIERR_GENERIC;
    Listing listing;
    // The pad and the keyboards succeeded first; their DI_OK must not hide the error of the last
    // pass.
    EXPECT_EQ(wrapper_->EnumDevices(DI8DEVCLASS_ALL, Collect, &listing, 0), DIERR_GENERIC);
}

}  // namespace
}  // namespace kelvane::input
