#pragma once
// Runs MenuProbe with a list of steps inside a fresh game folder beside the stand-in engine and reads back
// the journal, the core's log and the settings file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StandInGame.h"

namespace kelvane::test {

struct MenuRun {
    std::vector<std::string> journal;
    std::vector<std::string> log;
    std::string settingsFile;

    // The probe lines (without "probe ") from the one of step `step` (counted from 0 among steps with that
    // text) up to the next step.
    std::vector<std::string> After(const std::string& step, int occurrence = 0) const {
        std::vector<std::string> lines;
        int at = -1;
        for (int n = 0; n <= occurrence; ++n) {
            at = FindLine(journal, "probe step " + step, at + 1);
            if (at < 0) return lines;
        }
        for (size_t i = size_t(at) + 1; i < journal.size(); ++i) {
            if (journal[i].rfind("probe step ", 0) == 0 || journal[i] == "probe done") break;
            if (journal[i].rfind("probe ", 0) == 0) lines.push_back(journal[i].substr(6));
        }
        return lines;
    }
    // The first line of the dump that follows the step's occurrence and begins with prefix ("" when none).
    std::string Line(const std::string& step, const std::string& prefix, int occurrence = 0) const {
        for (const std::string& line : After(step, occurrence))
            if (line.rfind(prefix, 0) == 0) return line;
        return "";
    }
};

inline MenuRun RunMenuProbe(const std::vector<std::string>& steps, const StandInOptions& options = {},
                            const std::string& folderSuffix = "") {
    GameFolder game(CurrentTestName() + folderSuffix);
    StandInOptions withoutCore = options;
    withoutCore.withCore = false;
    EXPECT_TRUE(InstallStandInGame(game, withoutCore));
    EXPECT_TRUE(game.CopyIn(MENU_PROBE_EXE, L"MenuProbe.exe"));
    std::wstring arguments;
    for (const std::string& step : steps)
        arguments += (arguments.empty() ? L"\"" : L" \"") + std::wstring(step.begin(), step.end()) + L"\"";
    int exitCode = game.Run(L"MenuProbe.exe", arguments);
    MenuRun run;
    run.journal = ReadJournal(game);
    run.log = ReadCoreLog(game);
    run.settingsFile = game.ReadFile(L"Kelvane\\VarnKelvane.ini");
    EXPECT_EQ(exitCode, 0);
    EXPECT_GE(FindLine(run.journal, "probe done"), 0) << "the probe did not finish";
    return run;
}

}  // namespace kelvane::test
