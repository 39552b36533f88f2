// The built core as a game loads it, with the stand-in XInput library in the game's folder: which devices the
// game is offered, and the joystick state it reads while the test plugs pads in and out and moves them.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "XInputOverrides.h"

namespace kelvane::test {
namespace {

// Spelled out instead of taken from the core's header, so a changed name in the core makes these
// tests fail.
constexpr const char* kPadName = "Varn Kelvane Gamepad (XInput)";
// Axes X Y Z RX RY RZ, sliders, POVs, buttons 0 to 31, as PadHost writes them.
constexpr const char* kCentred = "0,0,0,0,0,0 0,0 ffffffff,ffffffff,ffffffff,ffffffff 00000000000000000000000000000000";

enum class Library { Full, WithoutState };

// Gives each test a game folder holding PadHost.exe and the core as dinput8.dll. A test first
// fills the folder with libraries, settings and pads.txt, then calls Run, which starts a new
// PadHost process there, and then checks the returned keys and the core's log. Whatever the
// process is to find at its start has to be written before Run; later changes go through its feed
// and copy steps.
class PadHost : public ::testing::Test {
protected:
    // A fatal failure here, including one inside Prepare, keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(LoadXInputFromTheGameFolderOnly(L"PadHost.exe"));
        Prepare("");
    }

    // Points the fixture at a new folder, so it comes before the calls that install libraries or
    // write settings and pads. Tests that loop over cases call it again with a suffix per case,
    // which keeps one case's files and log out of the next one's counts.
    void Prepare(const std::string& suffix) {
        folder_ = std::make_unique<GameFolder>("gamepad/" + CurrentTestName() + suffix);
        ASSERT_TRUE(folder_->CopyIn(PAD_HOST, L"PadHost.exe"));
        ASSERT_TRUE(folder_->CopyIn(KELVANE_CORE_DLL, L"dinput8.dll"));
    }

    // The stand-in under each of the names given; the other XInput names find no library at all.
    void InstallXInput(const std::vector<std::pair<std::wstring, Library>>& libraries) {
        for (const auto& [name, library] : libraries)
            ASSERT_TRUE(
                folder_->CopyIn(library == Library::Full ? STANDIN_XINPUT : STANDIN_XINPUT_WITHOUT_STATE, name));
    }
    void InstallXInput() { InstallXInput({{L"xinput1_4.dll", Library::Full}}); }

    // Takes the lines of the [Input] section, each with its own line ending. A test that never
    // calls this runs without a settings file.
    void WriteSettings(const std::string& input) {
        ASSERT_TRUE(folder_->MakeFolder(L"Kelvane"));
        ASSERT_TRUE(folder_->WriteFile(L"Kelvane\\VarnKelvane.ini", "[Input]\r\n" + input));
    }

    // "index connected lx ly rx ry lt rt buttons" per pad, as the stand-in reads it when it loads.
    void WritePads(const std::string& pads) { ASSERT_TRUE(folder_->WriteFile(L"pads.txt", pads)); }

    // Runs the steps in one process and returns its key=value lines. When a step is repeated the
    // map keeps the last value under its key, so a test that needs the earlier ones gives the
    // polls different labels or reads result.txt itself.
    std::map<std::string, std::string> Run(const std::wstring& steps) {
        int status = folder_->Run(L"PadHost.exe", steps, 60000);
        EXPECT_EQ(status, 0) << Narrow(steps);
        std::map<std::string, std::string> result;
        for (const std::string& line : SplitLines(folder_->ReadFile(L"result.txt"))) {
            // Cutting at the first '=' leaves later ones in the value, as in info's "type=0x215
            // product=pad".
            size_t equals = line.find('=');
            if (equals != std::string::npos) result[line.substr(0, equals)] = line.substr(equals + 1);
        }
        // A process that stopped early leaves no "done" line; the lookup then gives an empty
        // string and the check fails.
        EXPECT_EQ(result["done"], "0");
        return result;
    }

    // Counts lines, not occurrences, in the log of the current folder, so it belongs after Run and
    // before the next Prepare.
    int CountLog(const std::string& text) {
        int count = 0;
        for (const std::string& line : SplitLines(folder_->ReadFile(L"Kelvane\\core.log")))
            count += line.find(text) != std::string::npos;
        return count;
    }

    std::unique_ptr<GameFolder> folder_;
};

// Empty text gives no parts at all, not one empty name, so an enumeration that listed nothing has
// a size of 0.
std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (!text.empty()) {
        size_t bar = text.find('|', start);
        parts.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return parts;
}

// One process goes through the pad's whole life: enumeration, creation, stick and trigger
// positions, buttons and removal. Each feed is followed by a poll with its own label, so each
// state can be checked after the run.
TEST_F(PadHost, WithTheKeyOnThePadComesFirstAndFollowsTheFedStates) {
    WriteSettings("Gamepad=1\r\n");
    InstallXInput();
    WritePads("0 1 0 0 0 0 0 0 0\n");
    auto result =
        Run(L"enum:0 enum:4 enum:20 enum:21 enum:3 create info poll:centred "
            L"feed:0,1,32767,0,0,0,0,0,0 poll:right "
            L"feed:0,1,0,32767,0,0,0,0,0 poll:up "
            L"feed:0,1,16384,0,0,-32767,0,0,0 poll:half "
            L"feed:0,1,0,0,0,0,255,0,0 poll:leftTrigger "
            L"feed:0,1,0,0,0,0,255,255,0 poll:bothTriggers "
            L"feed:0,1,0,0,0,0,40,41,0 poll:triggerEdge "
            L"feed:0,1,0,0,0,0,0,0,0xF3FF poll:buttons "
            L"feed:0,0 poll:unplugged poll:unpluggedAgain enum:0x4");

    std::vector<std::string> all = Split(result["enum0"]);
    // Stops here when only the pad is listed, because the comparison below steps past the first
    // element.
    ASSERT_GE(all.size(), 2u) << result["enum0"];
    EXPECT_EQ(all[0], kPadName);
    EXPECT_EQ(std::count(all.begin(), all.end(), kPadName), 1);
    // After the pad: the system's keyboards, then its pointing devices.
    EXPECT_EQ(result["enum0Result"], "0x00000000");
    // The keyboards listed for type 3 must be the entries straight after the pad and in the same
    // order. With two keyboards, that compares all[1] and all[2].
    EXPECT_EQ(Split(result["enum3"]),
              std::vector<std::string>(all.begin() + 1, all.begin() + 1 + Split(result["enum3"]).size()));
    for (const char* type : {"enum4", "enum20", "enum21"}) EXPECT_EQ(result[type], kPadName) << type;
    EXPECT_EQ(result["create"], "0x00000000");
    EXPECT_EQ(result["createOwner"], "core");
    EXPECT_EQ(result["info"], std::string("0x00000000 ") + kPadName +
                                  " type=0x215 product=pad | 0x00000000 flags=5 type=0x215 axes=6 buttons=16 povs=0");

    EXPECT_EQ(result["centred"], kCentred);
    EXPECT_EQ(result["centredResult"], "0x00000000 poll 0x00000000");
    EXPECT_EQ(result["right"],
              "1000,0,0,0,0,0 0,0 ffffffff,ffffffff,ffffffff,ffffffff 00000000000000000000000000000000");
    // The vertical axis is turned round: a stick pushed fully up, 32767, reads -1000.
    EXPECT_EQ(result["up"], "0,-1000,0,0,0,0 0,0 ffffffff,ffffffff,ffffffff,ffffffff 00000000000000000000000000000000");
    // Half travel reads 291 and not 500, so the axis does not simply follow the travel. The right
    // stick pulled fully down gives 1000 on the fifth axis, RY.
    EXPECT_EQ(result["half"],
              "291,0,0,0,1000,0 0,0 ffffffff,ffffffff,ffffffff,ffffffff 00000000000000000000000000000000");
    // Both triggers share the Z axis, the left one pulling it to -1000, and each also has a button
    // of its own: 6 for the left, 7 for the right.
    EXPECT_EQ(result["leftTrigger"],
              "0,0,-1000,0,0,0 0,0 ffffffff,ffffffff,ffffffff,ffffffff 00000010000000000000000000000000");
    // Pulled together the triggers cancel out on Z, and the two buttons are what still shows them.
    EXPECT_EQ(result["bothTriggers"],
              "0,0,0,0,0,0 0,0 ffffffff,ffffffff,ffffffff,ffffffff 00000011000000000000000000000000");
    // Fixes the point where a trigger becomes a button: 40 is still released and 41 is pressed. Z
    // shows the difference of the two, 1 of 255 on a scale of 1000, which is 3.9 and rounds to 4.
    EXPECT_EQ(result["triggerEdge"],
              "0,0,4,0,0,0 0,0 ffffffff,ffffffff,ffffffff,ffffffff 00000001000000000000000000000000");
    // Every XInput button but the two without a place: B X A Y, shoulders, Back, thumbs, Start, the d-pad.
    EXPECT_EQ(result["buttons"],
              "0,0,0,0,0,0 0,0 ffffffff,ffffffff,ffffffff,ffffffff 11111100111111110000000000000000");

    // A pad pulled out after the enumeration reads as centred, and the poll loop never sees a failure.
    EXPECT_EQ(result["unplugged"], kCentred);
    EXPECT_EQ(result["unpluggedResult"], "0x00000000 poll 0x00000000");
    EXPECT_EQ(result["unpluggedAgain"], kCentred);
    EXPECT_EQ(result["enum0x4"], "");  // game controllers again, once the pad is gone
    // Eight polls and several enumerations found the pad, yet the line is written once; the same
    // holds for the line below after two polls without it. The core logs the change and not each
    // poll.
    EXPECT_EQ(CountLog("Gamepad: XInput controller served as DirectInput joystick"), 1);
    EXPECT_EQ(CountLog("Gamepad: no XInput controller connected"), 1);
}

TEST_F(PadHost, WithTheKeyAbsentOrOffNoPadIsListedButItsGuidStillGivesThePad) {
    for (const char* settings : {"", "Gamepad=0\r\n"}) {
        SCOPED_TRACE(settings);
        // The empty string stands for the absent key: no settings file is written in that case.
        Prepare(settings[0] ? "-off" : "-absent");
        if (settings[0]) WriteSettings(settings);
        InstallXInput();
        // The last field is hexadecimal: 1000 is the single bit 0x1000, which turns up as button 2
        // in the state below.
        WritePads("0 1 32767 0 0 0 0 0 1000\n");
        // The modules step stands before create and poll, so it shows what the enumerations alone
        // have loaded; the later poll does bring XInput in. With no pad enumerated, create uses
        // the fixed GUID.
        auto result = Run(L"enum:0 enum:4 modules create poll:state");
        EXPECT_EQ(result["enum0"].find(kPadName), std::string::npos) << result["enum0"];
        EXPECT_EQ(result["enum4"].find(kPadName), std::string::npos) << result["enum4"];
        // With the switch off the enumeration does not even look for XInput.
        EXPECT_EQ(result["xinput1_4"], "absent");
        EXPECT_EQ(result["create"], "0x00000000");
        EXPECT_EQ(result["createOwner"], "core");
        EXPECT_EQ(result["state"],
                  "1000,0,0,0,0,0 0,0 ffffffff,ffffffff,ffffffff,ffffffff 00100000000000000000000000000000");
    }
}

TEST_F(PadHost, TheFirstConnectedPadIsTheOneRead) {
    WriteSettings("Gamepad=1\r\n");
    InstallXInput();
    // Pad 0 is listed as unplugged, pad 1 is not listed, and pads 2 and 3 are pushed in opposite
    // directions, so the sign of X tells which of them was read.
    WritePads("0 0 0 0 0 0 0 0 0\n2 1 -32767 0 0 0 0 0 0\n3 1 32767 0 0 0 0 0 0\n");
    auto result = Run(L"enum:4 create poll:third feed:1,1,0,-32767,0,0,0,0,0 poll:second");
    EXPECT_EQ(result["enum4"], kPadName);
    EXPECT_EQ(result["third"],
              "-1000,0,0,0,0,0 0,0 ffffffff,ffffffff,ffffffff,ffffffff 00000000000000000000000000000000");
    // Pad 1 takes over as soon as it is plugged in, although pad 2 is still connected: X is back
    // at 0 and Y shows pad 1's stick. The choice therefore goes by the lowest index and not by the
    // pad read before.
    EXPECT_EQ(result["second"],
              "0,1000,0,0,0,0 0,0 ffffffff,ffffffff,ffffffff,ffffffff 00000000000000000000000000000000");
}

// Which XInput libraries the game folder holds, and what the search must end with.
struct SearchCase {
    // Also becomes part of the case's folder name, so the labels have to differ from each other.
    const char* label;
    std::vector<std::pair<std::wstring, Library>> libraries;
    // The first word of what PadHost's modules step reports for this library; the two fields below
    // do the same for the others.
    const char* xinput14;
    const char* xinput13;
    const char* xinput910;
};

TEST_F(PadHost, TheXInputLibrariesAreTriedInOrderUntilOneProvidesTheState) {
    // "absent" after a "loaded" entry shows that the search stopped there, since the file was in
    // the folder but never loaded. A library without the export stays loaded after it has been
    // passed over.
    const SearchCase cases[] = {
        {"all three",
         {{L"xinput1_4.dll", Library::Full}, {L"xinput1_3.dll", Library::Full}, {L"xinput9_1_0.dll", Library::Full}},
         "loaded",
         "absent",
         "absent"},
        {"the first without the export",
         {{L"xinput1_4.dll", Library::WithoutState},
          {L"xinput1_3.dll", Library::Full},
          {L"xinput9_1_0.dll", Library::Full}},
         "loaded-without-export",
         "loaded",
         "absent"},
        {"only the last", {{L"xinput9_1_0.dll", Library::Full}}, "absent", "absent", "loaded"},
        {"the two first without the export",
         {{L"xinput1_4.dll", Library::WithoutState},
          {L"xinput1_3.dll", Library::WithoutState},
          {L"xinput9_1_0.dll", Library::Full}},
         "loaded-without-export",
         "loaded-without-export",
         "loaded"},
    };
    for (const SearchCase& test : cases) {
        SCOPED_TRACE(test.label);
        Prepare(std::string("-") + test.label);
        WriteSettings("Gamepad=1\r\n");
        InstallXInput(test.libraries);
        // The pad sits at index 1, so the library that was found also has to be asked beyond its
        // first pad.
        WritePads("1 1 0 32767 0 0 0 0 0\n");
        auto result = Run(L"enum:4 create poll:state modules");
        EXPECT_EQ(result["enum4"], kPadName);
        EXPECT_EQ(result["state"],
                  "0,-1000,0,0,0,0 0,0 ffffffff,ffffffff,ffffffff,ffffffff 00000000000000000000000000000000");
        // Drops the " calls=N" part, which is not what these cases compare. "absent" has no space
        // and is kept whole.
        auto status = [&](const char* key) { return result[key].substr(0, result[key].find(' ')); };
        EXPECT_EQ(status("xinput1_4"), test.xinput14);
        EXPECT_EQ(status("xinput1_3"), test.xinput13);
        EXPECT_EQ(status("xinput9_1_0"), test.xinput910);
        EXPECT_EQ(CountLog("no XInput library"), 0);
    }
}

TEST_F(PadHost, WithoutAnyXInputLibraryThePadReadsCentredAndTheLackIsLoggedOnce) {
    WriteSettings("Gamepad=1\r\n");
    // The fixture installs no XInput library here, and the load order set in SetUp keeps one from
    // outside the game folder from being found.
    auto result = Run(L"enum:4 enum:0 create poll:first poll:second poll:third enum:4 modules");
    EXPECT_EQ(result["enum4"].find(kPadName), std::string::npos);
    EXPECT_EQ(result["enum0"].find(kPadName), std::string::npos);
    EXPECT_EQ(result["create"], "0x00000000");
    for (const char* poll : {"first", "second", "third"}) {
        EXPECT_EQ(result[poll], kCentred) << poll;
        EXPECT_EQ(result[std::string(poll) + "Result"], "0x00000000 poll 0x00000000") << poll;
    }
    EXPECT_EQ(result["xinput1_4"], "absent");
    // Three enumerations and three polls all miss the library, but the line may appear only once.
    EXPECT_EQ(
        CountLog("Gamepad: no XInput library (xinput1_4.dll, xinput1_3.dll, xinput9_1_0.dll) provides XInputGetState"),
        1);
    // With no library there is no answer about pads, so the message about a missing controller
    // must not appear as well.
    EXPECT_EQ(CountLog("Gamepad: no XInput controller connected"), 0);
}

TEST_F(PadHost, AnXInputLibraryThatAppearsLaterIsFoundAtTheNextPoll) {
    WriteSettings("Gamepad=1\r\n");
    // Under a name no search tries, until the game's installer puts it in place.
    InstallXInput({{L"xinput_later.dll", Library::Full}});
    WritePads("0 1 0 32767 0 0 0 0 0\n");
    auto result = Run(L"create poll:before copy:xinput_later.dll,xinput1_4.dll poll:after modules");
    EXPECT_EQ(result["before"], kCentred);
    EXPECT_EQ(result["copy"], "ok");
    EXPECT_EQ(result["after"],
              "0,-1000,0,0,0,0 0,0 ffffffff,ffffffff,ffffffff,ffffffff 00000000000000000000000000000000");
    EXPECT_EQ(result["xinput1_4"].substr(0, result["xinput1_4"].find(' ')), "loaded");
    EXPECT_EQ(CountLog("Gamepad: no XInput library"), 1);
}

// Three ranges are set in turn: an unsigned 16-bit one, an empty one that is refused, and the full
// int32 one that would overflow careless arithmetic.
TEST_F(PadHost, TheRangeTheGameSetsShapesEveryAxis) {
    WriteSettings("Gamepad=1\r\n");
    InstallXInput();
    WritePads("0 1 0 0 0 0 0 0 0\n");
    auto result =
        Run(L"create range:0,65535 getrange poll:wide range:7,7 getrange "
            L"range:-2147483648,2147483647 feed:0,1,32767,0,-32768,0,255,0,0 poll:full "
            L"feed:0,1,0,-32768,0,32767,0,255,0 poll:fullOther feed:0,0 poll:gone");
    // The map holds the second getrange, the one made after the refused 7,7, so this shows that
    // the earlier range survived.
    EXPECT_EQ(result["getrange"], "0x00000000 0..65535");
    EXPECT_EQ(
        result["wide"],
        "32768,32768,32768,32768,32768,32768 0,0 ffffffff,ffffffff,ffffffff,ffffffff 00000000000000000000000000000000");
    // Likewise the last of the three range steps: the full int32 range was accepted.
    EXPECT_EQ(result["range"], "0x00000000");
    // An empty range was refused (DIERR_INVALIDPARAM) and left the one before it, which GetProperty read back above.
    std::vector<std::string> lines = SplitLines(folder_->ReadFile(L"result.txt"));
    // Counted in the raw lines, because the map has kept only the last value of each repeated key.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "range=0x80070057"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "getrange=0x00000000 0..65535"), 2);
    // Full travel with a range of every int32 lands on its ends, without wrapping.
    auto axes = [&](const char* key) { return result[key].substr(0, result[key].find(' ')); };
    // Left stick X at 32767 reaches the maximum, right stick X at -32768 the minimum, and the left
    // trigger takes Z to the minimum. The middle of this range is -0.5, which no integer can show:
    // the resting sticks read 0 and the unused RZ reads -1.
    EXPECT_EQ(axes("full"), "2147483647,0,-2147483648,-2147483648,0,-1");
    // The opposite ends: the left stick fully down gives the maximum on Y, the right stick fully
    // up the minimum on RY, and the right trigger the maximum on Z.
    EXPECT_EQ(axes("fullOther"), "0,2147483647,2147483647,0,-2147483648,-1");
    // Without a pad each axis rests at the middle of the range the game set, here -1, and not at a
    // fixed 0.
    EXPECT_EQ(result["gone"],
              "-1,-1,-1,-1,-1,-1 0,0 ffffffff,ffffffff,ffffffff,ffffffff 00000000000000000000000000000000");
}

}  // namespace
}  // namespace kelvane::test
