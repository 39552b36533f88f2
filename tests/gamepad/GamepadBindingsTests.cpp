// The pad's bindings, with the core's own code beside the stand-in engine (BindingsProbe): the installer,
// the map-load and input-initialisation hooks, and the commands the next input update sends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StandInGame.h"
#include "XInputOverrides.h"

namespace kelvane::test {
namespace {

// Decorated export names exactly as the core writes them after "Hooked " in its log. BindingsProbe
// looks up the same strings, so a changed signature has to be changed in both places.
constexpr const char* kLoadMap =
    "?LoadMap@UGameEngine@@UAEPAVULevel@@ABVFURL@@PAVUPendingLevel@@PBV?$TMap@VFString@@V1@@@AAVFString@@@Z";
constexpr const char* kInputInit = "?Init@UInput@@UAEXPAVUViewport@@@Z";

// The order counts: each update's commands are compared with this list as a whole, and the last
// entry is used to find where a batch ends in the journal.
const std::vector<std::string> kCommands = {
    "SET Input JoyX Axis aStrafe Speed=300.0",
    "SET Input JoyY Axis aBaseY Speed=-300.0",
    "SET Input JoyU Axis aBaseX Speed=220.0",
    "SET Input JoyV Axis aLookUp Speed=-160.0",
    "SET Input Joy8 Fire | onrelease UnFire",
    "SET Input Joy7 AltFire | onrelease UnFire",
    "SET Input Joy3 Jump",
    "SET Input Joy1 Duck",
    "SET Input Joy2 Reload",
    "SET Input Joy4 NextWeapon",
    "SET Input Joy6 Grab",
    "SET Input Joy5 QuickHeal",
    "SET Input Joy10 Walking",
    "SET Input Joy11 CenterView",
    "SET Input Joy12 Showmenu",
    "SET Input Joy9 ShowScores | onrelease HideScores",
    "SET Input Joy13 NextWeapon",
    "SET Input Joy15 PrevWeapon",
    "SET Input Joy14 InventoryNext",
    "SET Input Joy16 InventoryPrevious",
};

struct ProbeOptions {
    std::string settings = "[Input]\r\nGamepad=1\r\n";
    // Begins with the same 0 1 as the benchmark's connected pad, with the other values at zero, so
    // a run has a pad unless a step pulls it out.
    std::string pads = "0 1 0 0 0 0 0 0 0\n";
    bool withoutOptimizeInputBindings = false;
};

struct ProbeRun {
    std::vector<std::string> journal;
    std::vector<std::string> log;
    std::string varnIni;

    // For each input update, the commands that reached the engine during it.
    std::vector<std::vector<std::string>> Updates() const {
        // Each "probe update" line opens a new list, so an update that sends nothing still leaves
        // an empty one and the result has one entry per update step. Commands sent outside an
        // update are not collected here.
        std::vector<std::vector<std::string>> updates;
        bool inside = false;
        for (const std::string& line : journal) {
            // Compared whole, because "probe update done" begins with the same words and would
            // otherwise open a second list.
            if (line == "probe update")
                updates.emplace_back(), inside = true;
            else if (line == "probe update done")
                inside = false;
            else if (inside && line.rfind("UObject::StaticExec ", 0) == 0)
                updates.back().push_back(line.substr(20));
        }
        // The prefix "UObject::StaticExec " is 20 characters long, so what remains is the command
        // with its output note.
        return updates;
    }
};

// Builds a fresh process for each call: the folder is prepared, the probe runs the space-separated
// steps, and the files it left are read after it exits. The checks are EXPECT rather than ASSERT
// because ASSERT cannot be used in a function that returns a value, so a failed setup step still
// runs on to the end.
ProbeRun RunBindings(const std::wstring& steps, const ProbeOptions& options = {}) {
    EXPECT_TRUE(LoadXInputFromTheGameFolderOnly(L"BindingsProbe.exe"));
    GameFolder game("gamepad/" + CurrentTestName());
    StandInOptions standIn;
    // The probe runs the core's code itself, so the folder gets no core of its own.
    standIn.withCore = false;
    standIn.settingsIni = options.settings;
    EXPECT_TRUE(InstallStandInGame(game, standIn));
    EXPECT_TRUE(game.CopyIn(BINDINGS_PROBE, L"BindingsProbe.exe"));
    EXPECT_TRUE(game.CopyIn(STANDIN_XINPUT, L"xinput1_4.dll"));
    EXPECT_TRUE(game.WriteFile(L"pads.txt", options.pads));
    if (options.withoutOptimizeInputBindings) {
        // Has to follow InstallStandInGame, so that this engine is the one left in the folder.
        EXPECT_TRUE(game.CopyIn(STANDIN_ENGINE_WITHOUT_OPTIMIZE, L"Engine.dll"));
    }
    EXPECT_EQ(game.Run(L"BindingsProbe.exe", steps), 0);
    ProbeRun run{ReadJournal(game), ReadCoreLog(game), game.ReadFile(L"Varn.ini")};
    // The probe writes this line after its last step, so a crash halfway is reported as such and
    // not just as absent commands.
    EXPECT_GE(FindLine(run.journal, "probe done"), 0) << "the probe did not finish";
    return run;
}

std::vector<std::string> SentThroughTheLogDevice() {
    // The suffix shows that the commands were given the engine's log device as their output.
    std::vector<std::string> lines;
    for (const std::string& command : kCommands) lines.push_back(command + " output=GLog");
    return lines;
}

TEST(GamepadBindings, AMapLoadSendsTheTwentyCommandsAtTheNextInputUpdateOnly) {
    ProbeRun run = RunBindings(L"viewport update loadmap:Entry update update");
    // The first update comes before any map load and the third after the request has been used up,
    // so only the middle one sends commands.
    EXPECT_EQ(run.Updates(), (std::vector<std::vector<std::string>>{{}, SentThroughTheLogDevice(), {}}));
    // The commands, then the viewport's binding tables rebuilt, then the log line.
    int second = FindLine(run.journal, "UGameEngine::LoadMap Entry -> level");
    int last = FindLine(run.journal, "UObject::StaticExec " + kCommands.back(), second);
    ASSERT_GT(last, second);
    int viewportLine = FindLine(run.journal, "probe viewport ");
    ASSERT_GE(viewportLine, 0);
    // Drops the 15 characters of "probe viewport ", leaving the pointer as the probe printed it,
    // to compare with the viewport the engine received.
    std::string viewport = run.journal[viewportLine].substr(15);
    // The rebuild must be the very next journal line after the last command; rebuilding earlier
    // would leave later commands out of the tables.
    EXPECT_EQ(FindLine(run.journal, "UViewport::OptimizeInputBindings viewport=" + viewport, last), last + 1);
    EXPECT_EQ(CountLines(run.journal, "UViewport::OptimizeInputBindings"), 1);
    EXPECT_EQ(CountLines(run.log, "Gamepad bindings applied"), 1);
    EXPECT_EQ(CountLines(run.log, std::string("Hooked ") + kLoadMap), 1);
    EXPECT_EQ(CountLines(run.log, std::string("Hooked ") + kInputInit), 1);
}

// Steps and, for each input update among them, whether the bindings went out during it.
struct BindingCase {
    const char* label;
    const wchar_t* steps;
    std::vector<bool> sent;
};

TEST(GamepadBindings, EachLoadedMapOrInputInitialisationCausesOneApplication) {
    // Each entry in sent belongs to one update step. In "pad:0 loadmap:Entry update pad:1 update"
    // the first update uses up the request without sending, so plugging the pad in afterwards
    // gives {false, false}; it takes another load or initialisation to ask again.
    const BindingCase cases[] = {
        {"a map load that gives no level", L"loadmap:Missing update", {false}},
        {"two map loads before one update", L"loadmap:Entry loadmap:Other update update", {true, false}},
        {"an input initialisation", L"inputinit update update", {true, false}},
        {"both before one update", L"inputinit loadmap:Entry update", {true}},
        {"one after the other", L"loadmap:Entry update inputinit update loadmap:Entry update", {true, true, true}},
        {"no pad at the update clears the request", L"pad:0 loadmap:Entry update pad:1 update", {false, false}},
        {"the pad back before the next load", L"pad:0 loadmap:Entry update pad:1 inputinit update", {false, true}},
        {"no log device clears the request", L"glog:null loadmap:Entry update glog:set update", {false, false}},
        {"the switch turned off later", L"switch:0 loadmap:Entry update switch:1 update", {false, false}},
        {"nothing asked for", L"update update", {false, false}},
    };
    for (const BindingCase& test : cases) {
        SCOPED_TRACE(test.label);
        ProbeRun run = RunBindings(test.steps);
        std::vector<std::vector<std::string>> updates = run.Updates();
        ASSERT_EQ(updates.size(), test.sent.size());
        int applied = 0;
        for (size_t i = 0; i < updates.size(); ++i) {
            EXPECT_EQ(updates[i], test.sent[i] ? SentThroughTheLogDevice() : std::vector<std::string>{})
                << "update " << i;
            // A true entry adds one, so {true, false, true} would call for two "applied" lines in
            // the log.
            applied += test.sent[i];
        }
        EXPECT_EQ(CountLines(run.log, "Gamepad bindings applied"), applied);
        // A map that gives no level still reaches the engine.
        if (std::wstring(test.steps).find(L"Missing") != std::wstring::npos) {
            EXPECT_GE(FindLine(run.journal, "UGameEngine::LoadMap Missing -> null"), 0);
        }
    }
}

TEST(GamepadBindings, WithoutOptimizeInputBindingsTheCommandsStillGoOut) {
    ProbeOptions options;
    options.withoutOptimizeInputBindings = true;
    // The viewport is set here, so the absent export is the one reason the tables are not rebuilt.
    ProbeRun run = RunBindings(L"viewport loadmap:Entry update", options);
    EXPECT_EQ(run.Updates(), (std::vector<std::vector<std::string>>{SentThroughTheLogDevice()}));
    EXPECT_EQ(CountLines(run.journal, "OptimizeInputBindings"), 0);
    EXPECT_EQ(CountLines(run.log, "Export not found: Engine.dll!?OptimizeInputBindings@UViewport@@UAEXXZ"), 1);
    EXPECT_EQ(CountLines(run.log, "Gamepad bindings applied"), 1);
}

TEST(GamepadBindings, WithoutAViewportTheBindingTablesAreLeftToTheEngine) {
    // No viewport step, so the core has no viewport whose tables it could rebuild.
    ProbeRun run = RunBindings(L"loadmap:Entry update");
    EXPECT_EQ(run.Updates(), (std::vector<std::vector<std::string>>{SentThroughTheLogDevice()}));
    EXPECT_EQ(CountLines(run.journal, "OptimizeInputBindings"), 0);
    EXPECT_EQ(CountLines(run.log, "Gamepad bindings applied"), 1);
}

TEST(GamepadBindings, TheInstallerMakesTheEngineReadJoysticks) {
    // No steps are needed, since the probe runs the installer before the first one. The setting is
    // checked both in the engine's configuration calls and in the ini file on disk.
    ProbeRun run = RunBindings(L"");
    EXPECT_GE(FindLine(run.journal, "GConfig.SetBool [WinDrv.WindowsClient] UseJoystick=1"), 0);
    EXPECT_NE(run.varnIni.find("[WinDrv.WindowsClient]"), std::string::npos) << run.varnIni;
    EXPECT_NE(run.varnIni.find("UseJoystick=True"), std::string::npos) << run.varnIni;
}

TEST(GamepadBindings, WithTheKeyAbsentOrOffNothingIsHookedWrittenOrSent) {
    for (const char* settings : {"[Input]\r\nRawMouse=1\r\n", "[Input]\r\nGamepad=0\r\n"}) {
        SCOPED_TRACE(settings);
        ProbeOptions options;
        options.settings = settings;
        // The installer decides at start, so switch:1 comes too late: with no hooks in place, the
        // second map load raises no request.
        ProbeRun run = RunBindings(L"viewport loadmap:Entry inputinit update switch:1 loadmap:Entry update", options);
        EXPECT_EQ(run.Updates(), (std::vector<std::vector<std::string>>{{}, {}}));
        EXPECT_EQ(CountLines(run.log, "Hooked "), 0);
        EXPECT_EQ(CountLines(run.journal, "UseJoystick"), 0);
        EXPECT_EQ(run.varnIni.find("UseJoystick"), std::string::npos) << run.varnIni;
        EXPECT_EQ(CountLines(run.log, "Gamepad bindings applied"), 0);
        // The engine's own functions still run.
        EXPECT_EQ(CountLines(run.journal, "UGameEngine::LoadMap Entry -> level"), 2);
        EXPECT_EQ(CountLines(run.journal, "UInput::Init viewport=set"), 1);
    }
}

}  // namespace
}  // namespace kelvane::test
