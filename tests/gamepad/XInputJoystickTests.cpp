// The pad device's own rules, in process: the dead zone and its curve, how a pad's state becomes the
// joystick state the game reads, the axis range, the objects it lists and the answers of every slot. The
// XInput library here is whatever the system offers (no pad is connected to it), so the device reads as
// centred; the fed pads are shown through the core in PadHostTests.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "core/InputGuids.h"
#include "core/XInputJoystick.h"

namespace kelvane::gamepad {
namespace {

// The inputs are raw stick values and deadZone is a fraction of full travel, 32767. The expected
// pair comes from the length m = sqrt(x*x + y*y) / 32767, rescaled to t = (m - deadZone) / (1 -
// deadZone), bent by r = t*t/2 + t/2 and laid back along the stick's direction.
struct DeadZoneCase {
    int16_t x, y;
    float deadZone;
    float expectedX, expectedY;
};

// Traced for 3500,3500: m = 0.151058, t = 0.001058 / 0.85 = 0.001245, r = 0.000623, and each axis
// gets r * 0.7071 = 0.000441. Output therefore starts near zero at the zone's edge instead of
// jumping. A new row needs m worked out from both axes together, because the zone is not applied
// to each axis alone.
TEST(StickDeadZone, FollowsTheCircularDeadZoneAndTheSoftCurve) {
    const DeadZoneCase cases[] = {
        {0, 0, 0.15f, 0.0f, 0.0f},
        {32767, 0, 0.15f, 1.0f, 0.0f},
        {0, 32767, 0.15f, 0.0f, 1.0f},
        {-32767, 0, 0.15f, -1.0f, 0.0f},
        {-32768, 0, 0.15f, -1.0f, 0.0f},     // a hair beyond full travel is still -1
        {16384, 0, 0.15f, 0.290674f, 0.0f},  // half travel: t = 0.412, r = t*t/2 + t/2
        {10000, 0, 0.15f, 0.107951f, 0.0f},
        {0, -16384, 0.12f, 0.0f, -0.309159f},         // the right stick's smaller zone
        {3000, 3000, 0.15f, 0.0f, 0.0f},              // m = 0.129: inside, the zone is a circle
        {3500, 3500, 0.15f, 0.000441f, 0.000441f},    // m = 0.151: just outside
        {4915, 0, 0.15f, 0.0f, 0.0f},                 // m = 0.149998
        {32767, 32767, 0.15f, 0.707107f, 0.707107f},  // beyond full travel on the diagonal: r = 1
    };
    for (const DeadZoneCase& test : cases) {
        SCOPED_TRACE(std::to_string(test.x) + "," + std::to_string(test.y) + " dz " + std::to_string(test.deadZone));
        StickPosition position = ApplyStickDeadZone(test.x, test.y, test.deadZone);
        // The expected values are written to six decimals, so the tolerance has to cover their
        // rounding as well as float error.
        EXPECT_NEAR(position.x, test.expectedX, 2e-6f);
        EXPECT_NEAR(position.y, test.expectedY, 2e-6f);
        // The near comparison would let 1.000001 pass; these bounds are exact, so full travel
        // cannot come out beyond the unit range.
        EXPECT_LE(position.x, 1.0f);
        EXPECT_GE(position.x, -1.0f);
    }
}

// v runs from -1 to 1 and is spread linearly over the range: minimum + (v + 1) / 2 * (maximum -
// minimum), then rounded. For 0.290674 in -1000..1000 that is 290.674, so 291.
struct AxisCase {
    float v;
    int32_t minimum, maximum;
    int32_t expected;
};

// The width of INT_MIN..INT_MAX is 4294967295, which an int32 cannot hold, so the mapping must do
// its arithmetic in something wider. The two ranges one step wide at the int32 limits check that
// rounding never carries a full deflection past the end it belongs to.
TEST(AxisRange, MapsEveryRangeWithoutOverflow) {
    const AxisCase cases[] = {
        {1.0f, -1000, 1000, 1000},
        {-1.0f, -1000, 1000, -1000},
        {0.0f, -1000, 1000, 0},
        {0.290674f, -1000, 1000, 291},
        {0.0f, 0, 65535, 32768},  // 32767.5, half away from zero
        {1.0f, 0, 65535, 65535},
        {-1.0f, 0, 65535, 0},
        {1.0f, INT_MIN, INT_MAX, INT_MAX},
        {-1.0f, INT_MIN, INT_MAX, INT_MIN},
        {0.0f, INT_MIN, INT_MAX, 0},
        {1.0f, INT_MAX - 1, INT_MAX, INT_MAX},
        {-1.0f, INT_MIN, INT_MIN + 1, INT_MIN},
        {1.0f, -5, 2000000000, 2000000000},
    };
    for (const AxisCase& test : cases) {
        SCOPED_TRACE(std::to_string(test.v) + " in " + std::to_string(test.minimum) + ".." +
                     std::to_string(test.maximum));
        EXPECT_EQ(MapAxis(test.v, test.minimum, test.maximum), test.expected);
    }
}

// An odd width has no whole middle: 0..1 gives 0.5 and so 1, while -1..0 gives -0.5 and so -1. For
// INT_MAX - 1..INT_MAX even the sum of the two ends overflows an int32. INT_MIN..INT_MAX is -1
// here, whereas the table above expects 0 from MapAxis at v = 0, so the two functions are not
// interchangeable.
TEST(AxisRange, TheCentreIsHalfwayRoundedAwayFromZero) {
    const struct {
        int32_t minimum, maximum, centre;
    } cases[] = {
        {-1000, 1000, 0},
        {0, 65535, 32768},
        {0, 1, 1},
        {-1, 0, -1},
        {INT_MIN, INT_MAX, -1},
        {INT_MAX - 1, INT_MAX, INT_MAX},
        {INT_MIN, INT_MIN + 1, INT_MIN},
        {100, 200, 150},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(AxisCentre(test.minimum, test.maximum), test.centre) << test.minimum << ".." << test.maximum;
    }
}

// A pad's state and the joystick state it gives with the range -1000..1000: the six axes, and the sixteen
// buttons as a text of 0 and 1.
struct StateCase {
    const char* label;
    XInputState pad;
    // Z carries both triggers as right minus left, so equal pulls cancel to 0. The Y axes have the
    // opposite sign to the pad's, since pushing a stick up must read as negative. RZ has no source
    // on the pad and stays at the centre.
    LONG x, y, z, rx, ry, rz;
    // Places from the left: B, X, A, Y, the two shoulders, left and right trigger, then back,
    // thumbs and start, then the d-pad as up, right, down, left. Pad bits such as 0x0C00 that have
    // no place must leave the text all zeros.
    const char* buttons;
};

// The arguments come sticks first so that the table reads easily; XInputState itself puts the
// packet number, buttons and triggers ahead of the sticks. The packet number is a fixed 7, as no
// expected value depends on it.
XInputState Pad(int16_t lx, int16_t ly, int16_t rx, int16_t ry, uint8_t lt, uint8_t rt, uint16_t buttons) {
    return XInputState{7, buttons, lt, rt, lx, ly, rx, ry};
}

std::string ButtonText(const DIJOYSTATE& state) {
    std::string text;
    // DirectInput marks a pressed button with 0x80. Another non-zero value, such as a leftover
    // 0xAB from the test's own fill, turns into '?' and fails the comparison instead of passing
    // for a press.
    for (int i = 0; i < 16; ++i) text += state.rgbButtons[i] == 0x80 ? '1' : state.rgbButtons[i] == 0 ? '0' : '?';
    return text;
}

// The trigger rows pin the threshold: 40 presses nothing and 41 does. The axis moves without
// waiting for it to be passed on its own: 41 / 255 = 0.1608, so Z is -161. The right stick at 3900
// has m = 0.119, just inside its 0.12 zone, and a full diagonal is 0.7071 on each axis, hence 707.
TEST(JoystickState, FollowsThePadsSticksTriggersAndButtons) {
    const StateCase cases[] = {
        {"centred", Pad(0, 0, 0, 0, 0, 0, 0), 0, 0, 0, 0, 0, 0, "0000000000000000"},
        {"left stick right", Pad(32767, 0, 0, 0, 0, 0, 0), 1000, 0, 0, 0, 0, 0, "0000000000000000"},
        {"left stick up is negative Y", Pad(0, 32767, 0, 0, 0, 0, 0), 0, -1000, 0, 0, 0, 0, "0000000000000000"},
        {"left stick half right", Pad(16384, 0, 0, 0, 0, 0, 0), 291, 0, 0, 0, 0, 0, "0000000000000000"},
        {"right stick left and down", Pad(0, 0, -32768, -32768, 0, 0, 0), 0, 0, 0, -707, 707, 0, "0000000000000000"},
        {"right stick in its zone", Pad(0, 0, 3900, 0, 0, 0, 0), 0, 0, 0, 0, 0, 0, "0000000000000000"},
        {"left trigger full", Pad(0, 0, 0, 0, 255, 0, 0), 0, 0, -1000, 0, 0, 0, "0000001000000000"},
        {"right trigger full", Pad(0, 0, 0, 0, 0, 255, 0), 0, 0, 1000, 0, 0, 0, "0000000100000000"},
        {"both triggers full", Pad(0, 0, 0, 0, 255, 255, 0), 0, 0, 0, 0, 0, 0, "0000001100000000"},
        {"triggers at 40 press nothing", Pad(0, 0, 0, 0, 40, 40, 0), 0, 0, 0, 0, 0, 0, "0000000000000000"},
        {"triggers at 41 press", Pad(0, 0, 0, 0, 41, 0, 0), 0, 0, -161, 0, 0, 0, "0000001000000000"},
        {"B X A Y", Pad(0, 0, 0, 0, 0, 0, 0xF000), 0, 0, 0, 0, 0, 0, "1111000000000000"},
        {"A only", Pad(0, 0, 0, 0, 0, 0, 0x1000), 0, 0, 0, 0, 0, 0, "0010000000000000"},
        {"shoulders", Pad(0, 0, 0, 0, 0, 0, 0x0300), 0, 0, 0, 0, 0, 0, "0000110000000000"},
        {"back, thumbs, start", Pad(0, 0, 0, 0, 0, 0, 0x00F0), 0, 0, 0, 0, 0, 0, "0000000011110000"},
        {"d-pad up", Pad(0, 0, 0, 0, 0, 0, 0x0001), 0, 0, 0, 0, 0, 0, "0000000000001000"},
        {"d-pad right", Pad(0, 0, 0, 0, 0, 0, 0x0008), 0, 0, 0, 0, 0, 0, "0000000000000100"},
        {"d-pad down", Pad(0, 0, 0, 0, 0, 0, 0x0002), 0, 0, 0, 0, 0, 0, "0000000000000010"},
        {"d-pad left", Pad(0, 0, 0, 0, 0, 0, 0x0004), 0, 0, 0, 0, 0, 0, "0000000000000001"},
        {"buttons without a place", Pad(0, 0, 0, 0, 0, 0, 0x0C00), 0, 0, 0, 0, 0, 0, "0000000000000000"},
    };
    for (const StateCase& test : cases) {
        SCOPED_TRACE(test.label);
        DIJOYSTATE state;
        // Filling with 0xAB first exposes a field that FillJoystickState leaves unwritten, which a
        // zeroed structure would hide.
        std::memset(&state, 0xAB, sizeof(state));
        FillJoystickState(&test.pad, -1000, 1000, state);
        EXPECT_EQ(state.lX, test.x);
        EXPECT_EQ(state.lY, test.y);
        EXPECT_EQ(state.lZ, test.z);
        EXPECT_EQ(state.lRx, test.rx);
        EXPECT_EQ(state.lRy, test.ry);
        EXPECT_EQ(state.lRz, test.rz);
        EXPECT_EQ(state.rglSlider[0], 0);
        EXPECT_EQ(state.rglSlider[1], 0);
        // The d-pad is reported as buttons; every POV stays centred.
        for (DWORD pov : state.rgdwPOV) EXPECT_EQ(pov, 0xFFFFFFFFu);
        EXPECT_EQ(ButtonText(state), test.buttons);
        // DIJOYSTATE has room for 32 buttons but the pad supplies sixteen, so the upper half must
        // be cleared and not left as it was.
        for (int i = 16; i < 32; ++i) EXPECT_EQ(state.rgbButtons[i], 0) << i;
    }
}

// A null pad stands for no pad at all. The six axes must then read the centre of the range in
// force, not a plain 0: in 0..65535 a 0 would look like a stick held fully to one side.
TEST(JoystickState, NoPadReadsCentredInAnyRange) {
    const struct {
        int32_t minimum, maximum, centre;
    } ranges[] = {{-1000, 1000, 0}, {0, 65535, 32768}, {INT_MIN, INT_MAX, -1}};
    for (const auto& range : ranges) {
        DIJOYSTATE state;
        std::memset(&state, 0xAB, sizeof(state));
        FillJoystickState(nullptr, range.minimum, range.maximum, state);
        for (LONG axis : {state.lX, state.lY, state.lZ, state.lRx, state.lRy, state.lRz}) EXPECT_EQ(axis, range.centre);
        EXPECT_EQ(state.rglSlider[0], 0);
        for (DWORD pov : state.rgdwPOV) EXPECT_EQ(pov, 0xFFFFFFFFu);
        EXPECT_EQ(ButtonText(state), "0000000000000000");
    }
}

TEST(JoystickState, ARangeOfEveryInt32MapsFullTravelToItsEnds) {
    DIJOYSTATE state;
    // Left stick fully right, right stick fully left and left trigger down, which reaches both
    // ends of the range in one state.
    XInputState pad = Pad(32767, 0, -32768, 0, 255, 0, 0);
    FillJoystickState(&pad, INT_MIN, INT_MAX, state);
    EXPECT_EQ(state.lX, INT_MAX);
    EXPECT_EQ(state.lY, 0);
    EXPECT_EQ(state.lZ, INT_MIN);
    EXPECT_EQ(state.lRx, INT_MIN);
    EXPECT_EQ(state.lRy, 0);
    // RZ is filled from the range's centre, -0.5 rounded away from zero to -1. The resting Y axes
    // go through the stick mapping and are expected to be 0 in the same range.
    EXPECT_EQ(state.lRz, -1);
    // The opposite ends: -32768 is slightly more than full travel and is negated for Y, so without
    // clamping the result would go past INT_MAX.
    pad = Pad(0, -32768, 0, 32767, 0, 255, 0);
    FillJoystickState(&pad, INT_MIN, INT_MAX, state);
    EXPECT_EQ(state.lY, INT_MAX);  // stick down
    EXPECT_EQ(state.lRy, INT_MIN);
    EXPECT_EQ(state.lZ, INT_MAX);
}

// The device as the game holds it.
class PadDevice : public ::testing::Test {
protected:
    void SetUp() override { device_ = CreateXInputJoystick(); }
    // The fixture holds one reference, and the last Release must return 0. A test that takes
    // further references, through QueryInterface or AddRef, therefore has to give them back before
    // it ends.
    void TearDown() override {
        if (device_) {
            EXPECT_EQ(device_->Release(), 0u);
        }
    }

    // size is the structure size declared to the device. Passing less than sizeof(DIPROPRANGE)
    // imitates a caller whose structure has no room for the limits, although real storage is
    // always behind it here.
    HRESULT SetRange(LONG minimum, LONG maximum, DWORD size = sizeof(DIPROPRANGE)) {
        DIPROPRANGE range{};
        range.diph.dwSize = size;
        range.diph.dwHeaderSize = sizeof(DIPROPHEADER);
        range.diph.dwHow = DIPH_DEVICE;
        range.lMin = minimum;
        range.lMax = maximum;
        return device_->SetProperty(DIPROP_RANGE, &range.diph);
    }

    // The range is set for the whole device but read back by the offset of one axis, RZ, so this
    // also shows that a single range serves the device however it is addressed. EXPECT is used
    // because ASSERT needs a function returning void.
    std::pair<LONG, LONG> Range() {
        DIPROPRANGE range{};
        range.diph.dwSize = sizeof(range);
        range.diph.dwHeaderSize = sizeof(DIPROPHEADER);
        range.diph.dwObj = DIJOFS_RZ;
        range.diph.dwHow = DIPH_BYOFFSET;
        EXPECT_EQ(device_->GetProperty(DIPROP_RANGE, &range.diph), DI_OK);
        return {range.lMin, range.lMax};
    }

    IDirectInputDevice8A* device_ = nullptr;
};

TEST_F(PadDevice, StartsWithTheRangeOfPlusMinusThousand) { EXPECT_EQ(Range(), (std::pair<LONG, LONG>{-1000, 1000})); }

// The steps share one device and run in order, so each refused range is checked against what the
// last accepted one left. After 0..65535, the refused 100..100 must still read 0..65535. Moving a
// row changes the expected values of the rows after it.
TEST_F(PadDevice, StoresAValidRangeAndRefusesAnEmptyOrReversedOne) {
    const struct {
        LONG minimum, maximum;
        HRESULT result;
        LONG afterMinimum, afterMaximum;
    } steps[] = {
        {0, 65535, DI_OK, 0, 65535},
        {100, 100, DIERR_INVALIDPARAM, 0, 65535},
        {500, -500, DIERR_INVALIDPARAM, 0, 65535},
        {INT_MIN, INT_MAX, DI_OK, INT_MIN, INT_MAX},
        {INT_MAX, INT_MIN, DIERR_INVALIDPARAM, INT_MIN, INT_MAX},
        {-1, 0, DI_OK, -1, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::to_string(step.minimum) + ".." + std::to_string(step.maximum));
        EXPECT_EQ(SetRange(step.minimum, step.maximum), step.result);
        EXPECT_EQ(Range(), (std::pair<LONG, LONG>{step.afterMinimum, step.afterMaximum}));
    }
}

TEST_F(PadDevice, ARangeHeaderWithoutRoomForTheRangeIsRefused) {
    EXPECT_EQ(SetRange(0, 10, sizeof(DIPROPHEADER)), DIERR_INVALIDPARAM);
    EXPECT_EQ(Range(), (std::pair<LONG, LONG>{-1000, 1000}));
    // This object really ends after the header, so an answer that wrote lMin and lMax without
    // checking dwSize would write past it.
    DIPROPHEADER header{sizeof(DIPROPHEADER), sizeof(DIPROPHEADER), 0, DIPH_DEVICE};
    EXPECT_EQ(device_->GetProperty(DIPROP_RANGE, &header), DIERR_INVALIDPARAM);
}

// DIPROP_DEADZONE and the like are small numbers dressed as GUID references and are told apart by
// address, never by reading a GUID. A set is accepted and ignored, even with a null header, while
// a get has no value to give and says E_NOTIMPL. The range must come through all of it unchanged.
TEST_F(PadDevice, OtherPropertiesAreAcceptedButNotAnswered) {
    DIPROPDWORD value{};
    value.diph.dwSize = sizeof(value);
    value.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    value.diph.dwHow = DIPH_DEVICE;
    value.dwData = 1000;
    EXPECT_EQ(device_->SetProperty(DIPROP_DEADZONE, &value.diph), DI_OK);
    EXPECT_EQ(device_->SetProperty(DIPROP_BUFFERSIZE, &value.diph), DI_OK);
    EXPECT_EQ(device_->SetProperty(DIPROP_RANGE, nullptr), DI_OK);
    EXPECT_EQ(device_->GetProperty(DIPROP_DEADZONE, &value.diph), E_NOTIMPL);
    EXPECT_EQ(device_->GetProperty(DIPROP_RANGE, nullptr), E_NOTIMPL);
    EXPECT_EQ(Range(), (std::pair<LONG, LONG>{-1000, 1000}));
}

// DIJOYSTATE takes 80 bytes, so a 16-byte buffer cannot hold it. The device clears just the
// declared 16 bytes, and the other 84 keep their 0xAB to show that nothing was written beyond
// them.
TEST_F(PadDevice, StateBuffersBelowTheJoystickStateAreClearedOnly) {
    BYTE buffer[100];
    std::memset(buffer, 0xAB, sizeof(buffer));
    EXPECT_EQ(device_->GetDeviceState(16, buffer), DI_OK);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(buffer[i], 0) << i;
    for (int i = 16; i < 100; ++i) EXPECT_EQ(buffer[i], 0xAB) << i;
    EXPECT_EQ(device_->GetDeviceState(16, nullptr), E_POINTER);
}

// A missing pad is not an error for the caller: Poll and GetDeviceState keep returning DI_OK, on
// repeated polls too. The range 0..65535 is chosen because its centre, 32768, cannot be confused
// with cleared memory.
TEST_F(PadDevice, WithoutAPadTheStateIsCentredAndTheCallSucceeds) {
    ASSERT_EQ(SetRange(0, 65535), DI_OK);
    for (int poll = 0; poll < 3; ++poll) {
        DIJOYSTATE2 state;
        std::memset(&state, 0xAB, sizeof(state));
        EXPECT_EQ(device_->Poll(), DI_OK);
        EXPECT_EQ(device_->GetDeviceState(sizeof(state), &state), DI_OK);
        EXPECT_EQ(state.lX, 32768);
        EXPECT_EQ(state.lRz, 32768);
        EXPECT_EQ(state.rgdwPOV[3], 0xFFFFFFFFu);
        EXPECT_EQ(state.rgbButtons[0], 0);
        // Past the DIJOYSTATE part, a larger buffer is only cleared.
        EXPECT_EQ(state.lVX, 0);
        EXPECT_EQ(state.rglFSlider[1], 0);
    }
}

// Passed to EnumObjects as the context pointer. The instances are copied, so they can be checked
// after the enumeration has ended.
struct Listed {
    std::vector<DIDEVICEOBJECTINSTANCEA> objects;
    size_t stopAfter = 0;  // 0: never
};

BOOL CALLBACK CollectObject(LPCDIDEVICEOBJECTINSTANCEA object, LPVOID context) {
    auto* listed = static_cast<Listed*>(context);
    listed->objects.push_back(*object);
    // The size is compared after the object is added, so the object that stops the enumeration is
    // still in the list: with 3 the result is X, Y, Z. With 0 the comparison cannot match, since
    // the size is at least 1 by then.
    return listed->objects.size() == listed->stopAfter ? DIENUM_STOP : DIENUM_CONTINUE;
}

std::string Names(const Listed& listed) {
    std::string text;
    for (const auto& object : listed.objects) text += std::string(text.empty() ? "" : ",") + object.tszName;
    return text;
}

// DIDFT_ALL is 0, so it has to be recognised as a value and not tested as a bit. Any axis bit
// selects all six axes, even DIDFT_RELAXIS, although the objects call themselves absolute; the
// button bits behave alike. Stopping after 8 checks a stop in the middle of the buttons, and an
// early stop still returns DI_OK.
TEST_F(PadDevice, EnumeratesTheObjectsTheFlagsAskFor) {
    const std::string axes = "X,Y,Z,RX,RY,RZ";
    std::string buttons;
    for (int k = 1; k <= 16; ++k) buttons += (k > 1 ? ",Button " : "Button ") + std::to_string(k);
    const struct {
        DWORD flags;
        size_t stopAfter;
        std::string names;
    } cases[] = {
        {DIDFT_ALL, 0, axes + "," + buttons},
        {DIDFT_AXIS, 0, axes},
        {DIDFT_ABSAXIS, 0, axes},
        {DIDFT_RELAXIS, 0, axes},
        {DIDFT_BUTTON, 0, buttons},
        {DIDFT_PSHBUTTON, 0, buttons},
        {DIDFT_TGLBUTTON, 0, buttons},
        {DIDFT_AXIS | DIDFT_BUTTON, 0, axes + "," + buttons},
        {DIDFT_POV, 0, ""},
        {DIDFT_ALL, 3, "X,Y,Z"},
        {DIDFT_ALL, 8, "X,Y,Z,RX,RY,RZ,Button 1,Button 2"},
        {DIDFT_BUTTON, 1, "Button 1"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE("flags " + std::to_string(test.flags) + " stop after " + std::to_string(test.stopAfter));
        Listed listed;
        listed.stopAfter = test.stopAfter;
        EXPECT_EQ(device_->EnumObjects(CollectObject, &listed, test.flags), DI_OK);
        EXPECT_EQ(Names(listed), test.names);
    }
    EXPECT_EQ(device_->EnumObjects(nullptr, nullptr, DIDFT_ALL), DI_OK);
}

TEST_F(PadDevice, EachObjectCarriesItsTypeOffsetAndInstance) {
    Listed listed;
    ASSERT_EQ(device_->EnumObjects(CollectObject, &listed, DIDFT_ALL), DI_OK);
    // The loop below indexes 22 entries, six axes and sixteen buttons, so a shorter list must end
    // the test here.
    ASSERT_EQ(listed.objects.size(), 22u);
    const GUID* axisTypes[] = {&GUID_XAxis, &GUID_YAxis, &GUID_ZAxis, &GUID_RxAxis, &GUID_RyAxis, &GUID_RzAxis};
    for (DWORD i = 0; i < 22; ++i) {
        SCOPED_TRACE(i);
        const DIDEVICEOBJECTINSTANCEA& object = listed.objects[i];
        EXPECT_EQ(object.dwSize, 316u);
        const bool axis = i < 6;
        const DWORD instance = axis ? i : i - 6;
        EXPECT_TRUE(input::SameGuid(object.guidType, axis ? *axisTypes[i] : GUID_Button));
        // Offsets are those of DIJOYSTATE: six axes of 4 bytes, 8 bytes of sliders and 16 of POVs
        // put the first button at 48. Button 3 is entry 8, so its instance is 2, its offset 50 and
        // its type DIDFT_PSHBUTTON | 0x200.
        EXPECT_EQ(object.dwOfs, axis ? i * 4 : 48 + instance);
        EXPECT_EQ(object.dwType, (axis ? DWORD(DIDFT_ABSAXIS) : DWORD(DIDFT_PSHBUTTON)) | (instance << 8));
        EXPECT_EQ(object.dwFlags, 0u);
        EXPECT_EQ(object.dwFFMaxForce, 0u);
        EXPECT_EQ(object.wUsage, 0);
    }
}

// Flags 5 are DIDC_ATTACHED and DIDC_EMULATED. In 0x215 the low byte 0x15 is the DirectInput 8
// gamepad type and the 2 above it the standard subtype. dwSize is set after the 0xAB fill because
// the caller has to declare its size before the call.
TEST_F(PadDevice, DescribesItselfAsAnAttachedEmulatedGamepad) {
    DIDEVCAPS caps;
    std::memset(&caps, 0xAB, sizeof(caps));
    caps.dwSize = sizeof(caps);
    EXPECT_EQ(device_->GetCapabilities(&caps), DI_OK);
    EXPECT_EQ(caps.dwSize, sizeof(caps));
    EXPECT_EQ(caps.dwFlags, 5u);
    EXPECT_EQ(caps.dwDevType, 0x215u);
    EXPECT_EQ(caps.dwAxes, 6u);
    EXPECT_EQ(caps.dwButtons, 16u);
    EXPECT_EQ(caps.dwPOVs, 0u);
    EXPECT_EQ(caps.dwFFSamplePeriod, 0u);
    EXPECT_EQ(device_->GetCapabilities(nullptr), E_POINTER);

    DIDEVICEINSTANCEA info;
    std::memset(&info, 0xAB, sizeof(info));
    info.dwSize = sizeof(info);
    EXPECT_EQ(device_->GetDeviceInfo(&info), DI_OK);
    EXPECT_EQ(info.dwSize, 580u);
    EXPECT_TRUE(input::SameGuid(info.guidInstance, input::VirtualGamepadGuid));
    EXPECT_TRUE(input::SameGuid(info.guidProduct, input::VirtualGamepadGuid));
    EXPECT_EQ(info.dwDevType, 0x215u);
    EXPECT_STREQ(info.tszInstanceName, "Varn Kelvane Gamepad (XInput)");
    EXPECT_STREQ(info.tszProductName, "Varn Kelvane Gamepad (XInput)");
    EXPECT_EQ(info.wUsagePage, 0);
    EXPECT_EQ(device_->GetDeviceInfo(nullptr), E_POINTER);
}

// The declared size is 560 of the full 580 bytes. A caller built for the shorter structure owns
// nothing after it, so the last 20 bytes must keep their fill.
TEST_F(PadDevice, AnOlderShorterInstanceIsFilledOnlyOverItsDeclaredSize) {
    // The DirectInput 3 instance ends after the product name.
    const DWORD declared = offsetof(DIDEVICEINSTANCEA, guidFFDriver);
    DIDEVICEINSTANCEA info;
    std::memset(&info, 0xAB, sizeof(info));
    info.dwSize = declared;
    EXPECT_EQ(device_->GetDeviceInfo(&info), DI_OK);
    EXPECT_STREQ(info.tszProductName, "Varn Kelvane Gamepad (XInput)");
    const BYTE* tail = reinterpret_cast<const BYTE*>(&info) + declared;
    for (size_t i = 0; i < sizeof(info) - declared; ++i) EXPECT_EQ(tail[i], 0xAB) << i;
}

// The pattern to keep: setup calls and enumerations succeed, the latter with nothing to list,
// while requests for an effect, image, mapping or object description answer E_NOTIMPL. Count
// starts at 5 so that the 0 for no buffered events is seen to be written.
TEST_F(PadDevice, AnswersEveryOtherSlotAsTheRawMouseDoes) {
    DWORD count = 5;
    EXPECT_EQ(device_->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), nullptr, &count, 0), DI_OK);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(device_->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), nullptr, nullptr, 0), DI_OK);
    EXPECT_EQ(device_->Acquire(), DI_OK);
    EXPECT_EQ(device_->Unacquire(), DI_OK);
    EXPECT_EQ(device_->Poll(), DI_OK);
    EXPECT_EQ(device_->SetDataFormat(nullptr), DI_OK);
    EXPECT_EQ(device_->SetEventNotification(nullptr), DI_OK);
    EXPECT_EQ(device_->SetCooperativeLevel(nullptr, DISCL_BACKGROUND | DISCL_NONEXCLUSIVE), DI_OK);
    EXPECT_EQ(device_->GetObjectInfo(nullptr, 0, DIPH_DEVICE), E_NOTIMPL);
    EXPECT_EQ(device_->RunControlPanel(nullptr, 0), DI_OK);
    EXPECT_EQ(device_->Initialize(nullptr, 0x0800, input::VirtualGamepadGuid), DI_OK);
    EXPECT_EQ(device_->CreateEffect(GUID_ConstantForce, nullptr, nullptr, nullptr), E_NOTIMPL);
    EXPECT_EQ(device_->EnumEffects(nullptr, nullptr, 0), DI_OK);
    EXPECT_EQ(device_->GetEffectInfo(nullptr, GUID_ConstantForce), E_NOTIMPL);
    EXPECT_EQ(device_->GetForceFeedbackState(nullptr), E_NOTIMPL);
    EXPECT_EQ(device_->SendForceFeedbackCommand(0), E_NOTIMPL);
    EXPECT_EQ(device_->EnumCreatedEffectObjects(nullptr, nullptr, 0), DI_OK);
    EXPECT_EQ(device_->Escape(nullptr), E_NOTIMPL);
    EXPECT_EQ(device_->SendDeviceData(0, nullptr, nullptr, 0), E_NOTIMPL);
    EXPECT_EQ(device_->EnumEffectsInFile(nullptr, nullptr, nullptr, 0), DI_OK);
    EXPECT_EQ(device_->WriteEffectToFile(nullptr, 0, nullptr, 0), E_NOTIMPL);
    EXPECT_EQ(device_->BuildActionMap(nullptr, nullptr, 0), E_NOTIMPL);
    EXPECT_EQ(device_->SetActionMap(nullptr, nullptr, 0), E_NOTIMPL);
    EXPECT_EQ(device_->GetImageInfo(nullptr), E_NOTIMPL);
}

// The count goes from 1 to 3 through the two successful queries, and AddRef makes it 4. The
// refused and null queries must not add to it, or the three releases would not end at 1, the
// reference TearDown gives back.
TEST_F(PadDevice, AnswersForItsTwoInterfacesOnly) {
    void* out = nullptr;
    EXPECT_EQ(device_->QueryInterface(input::kIidUnknown, &out), DI_OK);
    EXPECT_EQ(out, device_);
    EXPECT_EQ(device_->QueryInterface(input::kIidDirectInputDevice8A, &out), DI_OK);
    EXPECT_EQ(out, device_);
    const GUID device8W = {0x54D41081, 0xDC15, 0x4833, {0xA4, 0x1B, 0x74, 0x8F, 0x73, 0xA3, 0x81, 0x79}};
    EXPECT_EQ(device_->QueryInterface(device8W, &out), E_NOINTERFACE);
    // out still held the device from the query before, so this shows that a refusal clears the
    // pointer.
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(device_->QueryInterface(input::kIidUnknown, nullptr), E_POINTER);
    EXPECT_EQ(device_->AddRef(), 4u);
    EXPECT_EQ(device_->Release(), 3u);
    EXPECT_EQ(device_->Release(), 2u);
    EXPECT_EQ(device_->Release(), 1u);
}

// Answers by how many instances have been kept so far: continue for the first, stop from the
// second on. One vector passed to two enumerations therefore sees both answers.
BOOL CALLBACK KeepDevice(LPCDIDEVICEINSTANCEA instance, LPVOID context) {
    auto* seen = static_cast<std::vector<DIDEVICEINSTANCEA>*>(context);
    seen->push_back(*instance);
    return seen->size() == 1 ? DIENUM_CONTINUE : DIENUM_STOP;
}

TEST(PadEnumeration, HandsTheCallbackAFullInstanceAndReportsAStop) {
    std::vector<DIDEVICEINSTANCEA> seen;
    EXPECT_TRUE(EnumerateGamepadDevice(KeepDevice, &seen));
    EXPECT_FALSE(EnumerateGamepadDevice(KeepDevice, &seen));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].dwSize, 580u);
    EXPECT_TRUE(input::SameGuid(seen[0].guidInstance, input::VirtualGamepadGuid));
    EXPECT_EQ(seen[0].dwDevType, 0x215u);
    EXPECT_STREQ(seen[0].tszInstanceName, "Varn Kelvane Gamepad (XInput)");
    EXPECT_TRUE(input::SameGuid(seen[0].guidFFDriver, GUID{}));
}

}  // namespace
}  // namespace kelvane::gamepad
