#pragma once
// Runs CoreProbe inside a fresh game folder with the stand-in engine and reads back what it saw.
#include <gtest/gtest.h>

#include "StandInGame.h"

namespace kelvane::test {

struct ProbeRun {
    std::vector<std::string> journal;  // the engine's journal with the probe's own "probe ..." lines
    std::vector<std::string> log;      // the core's log
    int exitCode = 0;

    // The text after "probe <key>" in the first such line ("" when missing).
    std::string Value(const std::string& key) const {
        int line = FindLine(journal, "probe " + key);
        return line < 0 ? "<missing>" : journal[line].substr(journal[line].find("probe " + key) + 6 + key.size());
    }
};

inline ProbeRun RunProbe(const std::string& folder, const std::wstring& arguments, const StandInOptions& options = {}) {
    GameFolder game(folder);
    ProbeRun run;
    StandInOptions withoutCore = options;
    withoutCore.withCore = false;
    EXPECT_TRUE(InstallStandInGame(game, withoutCore));
    EXPECT_TRUE(game.CopyIn(CORE_PROBE_EXE, L"CoreProbe.exe"));
    run.exitCode = game.Run(L"CoreProbe.exe", arguments);
    run.journal = ReadJournal(game);
    run.log = ReadCoreLog(game);
    EXPECT_GE(FindLine(run.journal, "probe done"), 0) << "the probe did not finish (exit " << run.exitCode << ")";
    return run;
}

}  // namespace kelvane::test
