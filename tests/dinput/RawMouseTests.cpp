// The raw mouse device inside this process: packets are handed to the gathering routine the way the
// raw-input thread hands them over, and read back through the device's interface.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "core/RawMouseDevice.h"
#include "shared/CoreExports.h"
#include "shared/Settings.h"

namespace kelvane::input {
namespace {

// Feeds hand-made RAWMOUSE packets to GatherMousePacket and checks what GetDeviceData and
// GetDeviceState then return. Packets name no device: gathered input and the acquired flag are
// shared by the devices of the process, so the fixture clears and acquires them before each test.
// Motion and wheel are kept as sums and buttons as separate transitions; a buffered read turns
// both into records, with motion scaled by the sensitivity. This function and the next stand in
// for the foreground check that the gathering routine is given.
bool Foreground() { return true; }
bool Background() { return false; }

// The zeroed usFlags marks the motion as relative, so x and y are counts to add up and not a
// position.
RAWMOUSE Motion(LONG x, LONG y) {
    RAWMOUSE mouse{};
    mouse.lLastX = x;
    mouse.lLastY = y;
    return mouse;
}

// The data field is unsigned, so a negative wheel turn is passed as its 16-bit pattern: 0xFF88 is
// 65416, and 65416 - 65536 = -120.
RAWMOUSE Buttons(USHORT flags, USHORT data = 0) {
    RAWMOUSE mouse{};
    mouse.usButtonFlags = flags;
    mouse.usButtonData = data;
    return mouse;
}

// Leaves out time stamp and sequence, which differ from run to run, so whole reads can be compared
// with literal lists.
struct Record {
    DWORD offset;
    LONG data;
    bool operator==(const Record&) const = default;
};

// GoogleTest uses this operator to print the records when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Record& record) {
    return out << "{ofs " << record.offset << ", data " << record.data << "}";
}

class RawMouse : public ::testing::Test {
protected:
    void SetUp() override {
        // Settings and shared state outlive a test, so values that another test changed are put
        // back before the device is used.
        GetSettings().Sensitivity = 1.0f;
        VarnKelvane_Shared()->overlayOpen = 0;
        device_ = CreateRawMouseDevice();
        device_->Unacquire();  // what an earlier test left gathered
        // Packets are dropped while nothing is acquired, so without this call the tests that
        // expect records would read none.
        ASSERT_EQ(device_->Acquire(), DI_OK);
    }
    void TearDown() override {
        if (device_) {
            // A count of 0 shows that the test gave back every reference it took, including those
            // from QueryInterface.
            EXPECT_EQ(device_->Release(), 0u);
        }
        VarnKelvane_Shared()->overlayOpen = 0;
    }

    // Every record the device hands out now, as offset and signed data.
    std::vector<Record> Read(IDirectInputDevice8A* device = nullptr) {
        std::vector<DIDEVICEOBJECTDATA> raw = ReadRaw(device);
        std::vector<Record> records;
        // The cast restores the sign: a Y motion of -7 travels in the unsigned dwData as
        // 0xFFFFFFF9.
        for (const DIDEVICEOBJECTDATA& one : raw) records.push_back({one.dwOfs, static_cast<LONG>(one.dwData)});
        return records;
    }

    std::vector<DIDEVICEOBJECTDATA> ReadRaw(IDirectInputDevice8A* device = nullptr) {
        std::vector<DIDEVICEOBJECTDATA> records(64);
        // The count goes in as the room in the array and comes back as the number of records
        // written, which is why the array is cut to it afterwards.
        DWORD count = static_cast<DWORD>(records.size());
        EXPECT_EQ((device ? device : device_)->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), records.data(), &count, 0),
                  DI_OK);
        records.resize(count);
        return records;
    }

    IDirectInputDevice8A* device_ = nullptr;
};

// Sensitivity, the counts gathered before each read, and the X records each read must give.
struct ScalingCase {
    // expected[i] belongs to the read made straight after gathered[i]; an empty inner list means
    // that the read gives no record at all, not a record of 0.
    float sensitivity;
    std::vector<LONG> gathered;
    std::vector<std::vector<LONG>> expected;
};

TEST_F(RawMouse, ScalesMotionAndCarriesTheFractions) {
    const std::vector<ScalingCase> cases = {
        {0.5f, {1, 1, 1, 1}, {{}, {1}, {}, {1}}},
        {1.3f, {-3, 0, -1}, {{-3}, {}, {-2}}},  // -3.9 -> -3 (rest -0.9); -1.3 - 0.9 = -2.2 -> -2
        {2.0f, {3, -3}, {{6}, {-6}}},
        {0.25f, {1, 1, 1, 1, 5}, {{}, {}, {}, {1}, {1}}},  // 5 * 0.25 = 1.25
        {1.0f, {0}, {{}}},
        {0.5f, {1, -1, -1, -1}, {{}, {}, {}, {-1}}},  // the remainder keeps the sign of its axis
    };
    for (const ScalingCase& test : cases) {
        SCOPED_TRACE(::testing::Message() << "sensitivity " << test.sensitivity);
        // Each case needs a new device so that it starts without a remainder. The 1.3 case ends
        // with -0.2 left over; carried into the 2.0 case, 3 * 2 - 0.2 = 5.8 would give 5 instead
        // of 6.
        IDirectInputDevice8A* device = CreateRawMouseDevice();
        ASSERT_EQ(device->Acquire(), DI_OK);
        GetSettings().Sensitivity = test.sensitivity;
        for (size_t i = 0; i < test.gathered.size(); ++i) {
            GatherMousePacket(Motion(test.gathered[i], 0), Foreground);
            std::vector<Record> records = Read(device);
            std::vector<LONG> x;
            for (const Record& record : records) {
                EXPECT_EQ(record.offset, 0u);
                x.push_back(record.data);
            }
            EXPECT_EQ(x, test.expected[i]) << "read " << i;
        }
        // The last release also clears the shared acquired flag, which is why each case calls
        // Acquire again on its own device.
        device->Release();
    }
}

TEST_F(RawMouse, HalfSensitivityAlternatesBetweenNoRecordAndOne) {
    GetSettings().Sensitivity = 0.5f;
    for (int round = 0; round < 6; ++round) {
        GatherMousePacket(Motion(1, 0), Foreground);
        std::vector<Record> records = Read();
        // Even rounds hold 0.5, which is cut to 0 and gives no record; odd rounds add another 0.5
        // to that remainder and give 1.
        if (round % 2 == 0) {
            EXPECT_TRUE(records.empty()) << round;
        } else {
            EXPECT_EQ(records, (std::vector<Record>{{0, 1}})) << round;
        }
    }
}

// Button flags of one packet and the records they must give, in order.
struct ButtonCase {
    const char* name;
    USHORT flags;
    USHORT data;
    std::vector<Record> expected;
};

TEST_F(RawMouse, MapsButtonsAndWheel) {
    const std::vector<ButtonCase> cases = {
        {"left down", RI_MOUSE_LEFT_BUTTON_DOWN, 0, {{12, 0x80}}},
        {"left up", RI_MOUSE_LEFT_BUTTON_UP, 0, {{12, 0}}},
        {"right", RI_MOUSE_RIGHT_BUTTON_DOWN | RI_MOUSE_RIGHT_BUTTON_UP, 0, {{13, 0x80}, {13, 0}}},
        {"middle", RI_MOUSE_MIDDLE_BUTTON_DOWN, 0, {{14, 0x80}}},
        {"x1", RI_MOUSE_BUTTON_4_DOWN | RI_MOUSE_BUTTON_4_UP, 0, {{15, 0x80}, {15, 0}}},
        {"x2", RI_MOUSE_BUTTON_5_UP, 0, {{16, 0}}},
        {"down and up in one report", RI_MOUSE_LEFT_BUTTON_DOWN | RI_MOUSE_LEFT_BUTTON_UP, 0, {{12, 0x80}, {12, 0}}},
        {"buttons in button order", RI_MOUSE_BUTTON_5_DOWN | RI_MOUSE_LEFT_BUTTON_UP, 0, {{12, 0}, {16, 0x80}}},
        {"wheel up", RI_MOUSE_WHEEL, 120, {{8, 120}}},
        {"wheel down 0xFF88", RI_MOUSE_WHEEL, 0xFF88, {{8, -120}}},
        {"wheel then button", RI_MOUSE_WHEEL | RI_MOUSE_MIDDLE_BUTTON_UP, 0xFF10, {{8, -240}, {14, 0}}},
        {"horizontal wheel ignored", RI_MOUSE_HWHEEL, 120, {}},
        {"wheel data without the wheel flag", 0, 120, {}},
    };
    // Each packet is read out before the next is gathered, so a record left behind by one case
    // would show up in the following one.
    for (const ButtonCase& test : cases) {
        GatherMousePacket(Buttons(test.flags, test.data), Foreground);
        EXPECT_EQ(Read(), test.expected) << test.name;
    }
}

TEST_F(RawMouse, OneDrainIsXYWheelThenButtonsWithOneSequenceAndTime) {
    GatherMousePacket(Buttons(RI_MOUSE_RIGHT_BUTTON_DOWN), Foreground);
    GatherMousePacket(Motion(5, -7), Foreground);
    GatherMousePacket(Buttons(RI_MOUSE_WHEEL | RI_MOUSE_LEFT_BUTTON_DOWN | RI_MOUSE_LEFT_BUTTON_UP, 120), Foreground);
    std::vector<DIDEVICEOBJECTDATA> records = ReadRaw();
    ASSERT_EQ(records.size(), 6u);
    // The axis sums come first although the right button was gathered before any motion. Among the
    // buttons, packets keep their order of arrival, so 13 precedes 12 here; within one packet the
    // order is by button, and down comes before up.
    const DWORD offsets[] = {0, 4, 8, 13, 12, 12};
    const DWORD data[] = {5, static_cast<DWORD>(-7), 120, 0x80, 0x80, 0};
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].dwOfs, offsets[i]) << i;
        EXPECT_EQ(records[i].dwData, data[i]) << i;
        EXPECT_EQ(records[i].dwSequence, records[0].dwSequence) << i;
        EXPECT_EQ(records[i].dwTimeStamp, records[0].dwTimeStamp) << i;
        EXPECT_EQ(records[i].uAppData, 0u) << i;
    }
    // Records of one read share a sequence number, so a second read is needed to see that it
    // grows.
    GatherMousePacket(Motion(1, 0), Foreground);
    std::vector<DIDEVICEOBJECTDATA> later = ReadRaw();
    ASSERT_EQ(later.size(), 1u);
    EXPECT_GT(later[0].dwSequence, records[0].dwSequence);
}

TEST_F(RawMouse, AbsolutePacketsGiveButtonsButNoMotion) {
    // With the absolute flag these values are positions; added up as counts they would throw the
    // view far off. The wheel and button parts of the same packet must still come through.
    RAWMOUSE mouse = Motion(30000, 30000);
    mouse.usFlags = MOUSE_MOVE_ABSOLUTE;
    mouse.usButtonFlags = RI_MOUSE_LEFT_BUTTON_DOWN | RI_MOUSE_WHEEL;
    mouse.usButtonData = 120;
    GatherMousePacket(mouse, Foreground);
    EXPECT_EQ(Read(), (std::vector<Record>{{8, 120}, {12, 0x80}}));
}

TEST_F(RawMouse, GathersNothingWhileUnacquiredInTheBackgroundOrUnderTheOverlay) {
    device_->Unacquire();
    GatherMousePacket(Motion(4, 4), Foreground);
    // Acquired again, so the next packet can be refused only because of the background check.
    device_->Acquire();
    GatherMousePacket(Motion(8, 8), Background);
    VarnKelvane_Shared()->overlayOpen = 1;
    GatherMousePacket(Motion(16, 16), Foreground);
    GatherMousePacket(Buttons(RI_MOUSE_LEFT_BUTTON_DOWN | RI_MOUSE_WHEEL, 120), Foreground);
    EXPECT_TRUE(Read().empty());
    VarnKelvane_Shared()->overlayOpen = 0;
    GatherMousePacket(Motion(1, 2), Foreground);
    // The refused motions differ in size, so one that was merely held back would be recognisable
    // in the sum: 1 + 8 = 9 on X would point to the background packet.
    EXPECT_EQ(Read(), (std::vector<Record>{{0, 1}, {4, 2}}));
}

TEST_F(RawMouse, DeviceStateGivesUnscaledSumsAndShortBuffersKeepThem) {
    // Any sensitivity other than 1 shows whether the state is scaled: the X sum 3 + 2 = 5 would
    // become 15, and the Y sum -4 + 1 = -3 would become -9.
    GetSettings().Sensitivity = 3.0f;
    GatherMousePacket(Motion(3, -4), Foreground);
    GatherMousePacket(Motion(2, 1), Foreground);
    GatherMousePacket(Buttons(RI_MOUSE_WHEEL | RI_MOUSE_LEFT_BUTTON_DOWN, 0xFF88), Foreground);

    // Eight bytes cannot hold a DIMOUSESTATE. The call still succeeds and zeroes the buffer, but
    // must not use up the sums, which the full-size read below expects in full.
    BYTE small[8];
    std::memset(small, 0xCD, sizeof(small));
    EXPECT_EQ(device_->GetDeviceState(sizeof(small), small), DI_OK);
    for (BYTE byte : small) EXPECT_EQ(byte, 0);

    DIMOUSESTATE state;
    std::memset(&state, 0xCD, sizeof(state));
    EXPECT_EQ(device_->GetDeviceState(sizeof(state), &state), DI_OK);
    EXPECT_EQ(state.lX, 5);
    EXPECT_EQ(state.lY, -3);
    EXPECT_EQ(state.lZ, -120);
    // The left button is down at this point, yet the state reports it as up: button presses reach
    // the game only through buffered reads.
    for (BYTE button : state.rgbButtons) EXPECT_EQ(button, 0);

    // The first full-size read took the sums, so a second one without new input must give zeros.
    EXPECT_EQ(device_->GetDeviceState(sizeof(state), &state), DI_OK);
    EXPECT_EQ(state.lX, 0);
    EXPECT_EQ(state.lY, 0);
    EXPECT_EQ(state.lZ, 0);
    // The button stayed queued for the buffered reader.
    EXPECT_EQ(Read(), (std::vector<Record>{{12, 0x80}}));
    EXPECT_EQ(device_->GetDeviceState(sizeof(state), nullptr), E_POINTER);
}

TEST_F(RawMouse, BufferedReadsHonourRecordSizePeekAndCounting) {
    GatherMousePacket(Motion(1, 2), Foreground);
    GatherMousePacket(Buttons(RI_MOUSE_WHEEL, 120), Foreground);

    // Records of 16 bytes: packed 16 apart, without the application data, nothing written past them.
    BYTE packed[16 * 3 + 8];
    // The fill value makes untouched bytes visible; the 8 bytes after the three records act as a
    // guard zone.
    std::memset(packed, 0xCD, sizeof(packed));
    DWORD count = 3;
    ASSERT_EQ(device_->GetDeviceData(16, reinterpret_cast<DIDEVICEOBJECTDATA*>(packed), &count, DIGDD_PEEK), DI_OK);
    ASSERT_EQ(count, 3u);
    // Four DWORDs make up a 16-byte record, with the offset first and the data second. The third
    // record starts at 2 * 16 = 32.
    DWORD first[4], third[4];
    std::memcpy(first, packed, 16);
    std::memcpy(third, packed + 32, 16);
    EXPECT_EQ(first[0], 0u);
    EXPECT_EQ(first[1], 1u);
    EXPECT_EQ(third[0], 8u);
    EXPECT_EQ(third[1], 120u);
    for (size_t i = 48; i < sizeof(packed); ++i) EXPECT_EQ(packed[i], 0xCD) << i;

    // A larger record size clears the slot beyond the 20 bytes of a record.
    BYTE wide[24];
    std::memset(wide, 0xCD, sizeof(wide));
    count = 1;
    ASSERT_EQ(device_->GetDeviceData(24, reinterpret_cast<DIDEVICEOBJECTDATA*>(wide), &count, DIGDD_PEEK), DI_OK);
    EXPECT_EQ(count, 1u);
    for (size_t i = 20; i < 24; ++i) EXPECT_EQ(wide[i], 0) << i;

    // Peeking left all three; counting without records takes them.
    count = INFINITE;
    ASSERT_EQ(device_->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), nullptr, &count, DIGDD_PEEK), DI_OK);
    EXPECT_EQ(count, 3u);
    count = INFINITE;
    ASSERT_EQ(device_->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), nullptr, &count, 0), DI_OK);
    EXPECT_EQ(count, 3u);
    EXPECT_TRUE(Read().empty());
    EXPECT_EQ(device_->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), nullptr, nullptr, 0), E_POINTER);
}

TEST_F(RawMouse, QueuedRecordsAreServedBeforeNewInputIsDrained) {
    GatherMousePacket(Motion(1, 0), Foreground);
    GatherMousePacket(Buttons(RI_MOUSE_LEFT_BUTTON_DOWN), Foreground);
    DIDEVICEOBJECTDATA one{};
    DWORD count = 1;
    // There is room for one record only. This read turns both packets into records, hands out the
    // motion and leaves the button queued.
    ASSERT_EQ(device_->GetDeviceData(sizeof(one), &one, &count, 0), DI_OK);
    EXPECT_EQ(one.dwOfs, 0u);
    GatherMousePacket(Motion(9, 0), Foreground);
    // Read has room for 64 records, yet gets only the queued button: new motion is not drained in
    // the same call as older records. The 9 counts follow in the next read.
    EXPECT_EQ(Read(), (std::vector<Record>{{12, 0x80}}));
    EXPECT_EQ(Read(), (std::vector<Record>{{0, 9}}));
}

TEST_F(RawMouse, UnacquireDiscardsWhatWasGathered) {
    GatherMousePacket(Motion(5, 5), Foreground);
    GatherMousePacket(Buttons(RI_MOUSE_LEFT_BUTTON_DOWN | RI_MOUSE_WHEEL, 120), Foreground);
    EXPECT_EQ(device_->Unacquire(), DI_OK);
    EXPECT_EQ(device_->Acquire(), DI_OK);
    EXPECT_TRUE(Read().empty());
    DIMOUSESTATE state{};
    device_->GetDeviceState(sizeof(state), &state);
    EXPECT_EQ(state.lX, 0);
}

TEST_F(RawMouse, ReleasingAnyDeviceClearsTheSharedAcquiredFlag) {
    // This device is never acquired itself; the flag that its release clears was set through the
    // fixture's device.
    IDirectInputDevice8A* other = CreateRawMouseDevice();
    EXPECT_EQ(other->AddRef(), 2u);
    // One reference remains, so the shared flag must survive this release; only the release that
    // reaches 0 clears it.
    EXPECT_EQ(other->Release(), 1u);
    GatherMousePacket(Motion(1, 0), Foreground);
    EXPECT_EQ(Read(), (std::vector<Record>{{0, 1}}));
    EXPECT_EQ(other->Release(), 0u);
    GatherMousePacket(Motion(1, 0), Foreground);
    EXPECT_TRUE(Read().empty());
}

TEST_F(RawMouse, SumsSaturateInsteadOfWrapping) {
    // Three times 2147483647 is far beyond a LONG, so X must stop at the maximum. Y passes
    // -2147483648 with the second packet and must stop there, one below the value of a single
    // packet.
    for (int i = 0; i < 3; ++i) GatherMousePacket(Motion(0x7FFFFFFF, -0x7FFFFFFF), Foreground);
    DIMOUSESTATE state{};
    device_->GetDeviceState(sizeof(state), &state);
    EXPECT_EQ(state.lX, 0x7FFFFFFF);
    EXPECT_EQ(state.lY, static_cast<LONG>(0x80000000u));
}

// The raw-input thread and the game thread meet only under the mutex: every count and every button
// transition sent while the game reads must arrive exactly once.
TEST_F(RawMouse, GatheringWhileTheGameReadsLosesNothing) {
    // An even number, so that presses and releases alternate and each make up exactly half, 50000.
    constexpr int kPackets = 100000;
    std::atomic<bool> done{false};
    std::thread gatherer([&] {
        for (int i = 0; i < kPackets; ++i) {
            RAWMOUSE mouse = Motion(1, -1);
            mouse.usButtonFlags = (i % 2 == 0) ? RI_MOUSE_LEFT_BUTTON_DOWN : RI_MOUSE_LEFT_BUTTON_UP;
            GatherMousePacket(mouse, Foreground);
        }
        // Set after the last packet, so the reading loop cannot end while packets are still being
        // gathered.
        done = true;
    });
    long long x = 0, y = 0, presses = 0, releases = 0;
    auto drain = [&] {
        std::vector<DIDEVICEOBJECTDATA> records(256);
        // The count is overwritten by each call and must be set to the room available every time.
        DWORD count = static_cast<DWORD>(records.size());
        device_->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), records.data(), &count, 0);
        for (DWORD i = 0; i < count; ++i) {
            // Several packets may merge into one motion record, so the values are added up;
            // counting records would give a number that depends on timing. Button transitions do
            // not merge and are counted one by one.
            if (records[i].dwOfs == 0) x += static_cast<LONG>(records[i].dwData);
            if (records[i].dwOfs == 4) y += static_cast<LONG>(records[i].dwData);
            if (records[i].dwOfs == 12) (records[i].dwData ? presses : releases) += 1;
        }
        return count;
    };
    while (!done) drain();
    gatherer.join();
    // Input may still be waiting when the thread ends, and one call returns at most 256 records,
    // so reading goes on until a call returns none.
    while (drain() != 0) {
    }
    EXPECT_EQ(x, kPackets);
    EXPECT_EQ(y, -kPackets);
    EXPECT_EQ(presses, kPackets / 2);
    EXPECT_EQ(releases, kPackets / 2);
}

TEST_F(RawMouse, ReportsItselfAsAMouse) {
    DIDEVCAPS caps;
    // The fill shows that the zero fields were written by the device. dwSize has to be set after
    // it, because the device takes from it how much it may write.
    std::memset(&caps, 0xCD, sizeof(caps));
    caps.dwSize = sizeof(caps);
    ASSERT_EQ(device_->GetCapabilities(&caps), DI_OK);
    EXPECT_EQ(caps.dwSize, sizeof(caps));
    EXPECT_EQ(caps.dwFlags, static_cast<DWORD>(DIDC_ATTACHED));
    EXPECT_EQ(caps.dwDevType, 0x112u);
    EXPECT_EQ(caps.dwAxes, 3u);
    EXPECT_EQ(caps.dwButtons, 5u);
    EXPECT_EQ(caps.dwPOVs, 0u);
    EXPECT_EQ(caps.dwFFDriverVersion, 0u);
    EXPECT_EQ(device_->GetCapabilities(nullptr), E_POINTER);

    DIDEVICEINSTANCEA info;
    // Filled for the same reason: wUsagePage, for example, can be 0 below only if the device
    // cleared it.
    std::memset(&info, 0xCD, sizeof(info));
    info.dwSize = sizeof(info);
    ASSERT_EQ(device_->GetDeviceInfo(&info), DI_OK);
    EXPECT_EQ(info.dwSize, sizeof(info));
    EXPECT_EQ(info.dwDevType, 0x12u);
    EXPECT_STREQ(info.tszInstanceName, "Varn Kelvane Raw Mouse");
    EXPECT_STREQ(info.tszProductName, "Varn Kelvane Raw Mouse");
    const GUID sysMouse = {0x6F1D2B60, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
    EXPECT_EQ(std::memcmp(&info.guidInstance, &sysMouse, sizeof(GUID)), 0);
    EXPECT_EQ(std::memcmp(&info.guidProduct, &sysMouse, sizeof(GUID)), 0);
    EXPECT_EQ(info.wUsagePage, 0);
    EXPECT_EQ(device_->GetDeviceInfo(nullptr), E_POINTER);

    // A caller that declares a shorter structure gets nothing written past it.
    BYTE shortCaps[sizeof(DIDEVCAPS)];
    std::memset(shortCaps, 0xCD, sizeof(shortCaps));
    *reinterpret_cast<DWORD*>(shortCaps) = 12;
    ASSERT_EQ(device_->GetCapabilities(reinterpret_cast<DIDEVCAPS*>(shortCaps)), DI_OK);
    EXPECT_EQ(*reinterpret_cast<DWORD*>(shortCaps), 12u);
    // Twelve bytes cover dwSize, dwFlags and dwDevType; everything from dwAxes on must keep the
    // fill.
    for (size_t i = 12; i < sizeof(shortCaps); ++i) EXPECT_EQ(shortCaps[i], 0xCD) << i;
}

TEST_F(RawMouse, AnswersOnlyForItsOwnInterfaces) {
    const GUID unknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
    const GUID device8A = {0x54D41080, 0xDC15, 0x4833, {0xA4, 0x1B, 0x74, 0x8F, 0x73, 0xA3, 0x81, 0x79}};
    // Differs from the ANSI interface only in the last digit of the first field. The device must
    // refuse this one, since a caller would otherwise use its ANSI structures as wide ones.
    const GUID device8W = {0x54D41081, 0xDC15, 0x4833, {0xA4, 0x1B, 0x74, 0x8F, 0x73, 0xA3, 0x81, 0x79}};
    void* out = nullptr;
    EXPECT_EQ(device_->QueryInterface(unknown, &out), DI_OK);
    EXPECT_EQ(out, device_);
    EXPECT_EQ(device_->QueryInterface(device8A, &out), DI_OK);
    EXPECT_EQ(out, device_);
    // Each successful query added a reference, so the count stood at 3. These two releases give
    // them back and leave the fixture's own for TearDown.
    EXPECT_EQ(device_->Release(), 2u);
    EXPECT_EQ(device_->Release(), 1u);
    // Preset to a valid pointer, so the check for null shows that a refused query clears the
    // output.
    out = device_;
    EXPECT_EQ(device_->QueryInterface(device8W, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(device_->QueryInterface(device8A, nullptr), E_POINTER);
}

// Slot results of the parts a mouse does not have.
TEST_F(RawMouse, UnsupportedSlotsAnswerAsAMouseWithoutThem) {
    const GUID any{};
    DWORD value = 0;
    // The enumerations succeed with a null callback, which shows that they report no entries.
    // Setup calls are accepted as well, so a game's initialisation goes through, while queries and
    // effect creation answer E_NOTIMPL.
    EXPECT_EQ(device_->EnumObjects(nullptr, nullptr, 0), DI_OK);
    EXPECT_EQ(device_->GetProperty(any, nullptr), E_NOTIMPL);
    EXPECT_EQ(device_->SetProperty(any, nullptr), DI_OK);
    EXPECT_EQ(device_->SetDataFormat(nullptr), DI_OK);
    EXPECT_EQ(device_->SetEventNotification(nullptr), DI_OK);
    EXPECT_EQ(device_->SetCooperativeLevel(nullptr, 0), DI_OK);
    EXPECT_EQ(device_->GetObjectInfo(nullptr, 0, 0), E_NOTIMPL);
    EXPECT_EQ(device_->RunControlPanel(nullptr, 0), DI_OK);
    EXPECT_EQ(device_->Initialize(nullptr, 0x0800, any), DI_OK);
    EXPECT_EQ(device_->CreateEffect(any, nullptr, nullptr, nullptr), E_NOTIMPL);
    EXPECT_EQ(device_->EnumEffects(nullptr, nullptr, 0), DI_OK);
    EXPECT_EQ(device_->GetEffectInfo(nullptr, any), E_NOTIMPL);
    EXPECT_EQ(device_->GetForceFeedbackState(&value), E_NOTIMPL);
    EXPECT_EQ(device_->SendForceFeedbackCommand(0), E_NOTIMPL);
    EXPECT_EQ(device_->EnumCreatedEffectObjects(nullptr, nullptr, 0), DI_OK);
    EXPECT_EQ(device_->Escape(nullptr), E_NOTIMPL);
    // DI_NOEFFECT is a success code: it tells the caller that this device needs no polling.
    EXPECT_EQ(device_->Poll(), DI_NOEFFECT);
    EXPECT_EQ(device_->SendDeviceData(0, nullptr, nullptr, 0), E_NOTIMPL);
    EXPECT_EQ(device_->EnumEffectsInFile(nullptr, nullptr, nullptr, 0), DI_OK);
    EXPECT_EQ(device_->WriteEffectToFile(nullptr, 0, nullptr, 0), E_NOTIMPL);
    EXPECT_EQ(device_->BuildActionMap(nullptr, nullptr, 0), E_NOTIMPL);
    EXPECT_EQ(device_->SetActionMap(nullptr, nullptr, 0), E_NOTIMPL);
    EXPECT_EQ(device_->GetImageInfo(nullptr), E_NOTIMPL);
}

}  // namespace
}  // namespace kelvane::input
