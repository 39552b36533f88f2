// Benchmark (prints figures, not a test): the core's GUI tick on the injected video and look pages of the
// stand-in engine, with 0, 100 and 300 more properties ahead of every name the rows look up, in each class
// of the chain. Each count runs in a probe process of its own, since a class never changes its layout while
// the game runs.
//
//   build/wine-run build/tests/bin/menu_tick_benchmark.exe [ticks]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "StandInGame.h"

using namespace kelvane::test;

namespace {

// The milliseconds per tick that the probe recorded for the page class ("" when missing).
std::string TickCost(const std::vector<std::string>& journal, const std::string& pageClass) {
    for (const std::string& line : journal) {
        if (line.rfind("probe bench " + pageClass + " ", 0) != 0) continue;
        size_t at = line.find("ms=");
        if (at != std::string::npos) return line.substr(at + 3);
    }
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    int ticks = argc > 1 ? atoi(argv[1]) : 20000;
    if (ticks < 10) ticks = 20000;
    const int extras[] = {0, 100, 300};
    double cost[2][3] = {};
    std::printf("GUI tick cost per tick (median of ten batches), %d ticks per page after the page became active\n",
                ticks);
    std::printf("%-14s %14s %14s\n", "extra fields", "video page ms", "look page ms");
    for (int i = 0; i < 3; ++i) {
        GameFolder game("MenuTickBenchmark/extra" + std::to_string(extras[i]));
        StandInOptions options;
        options.withCore = false;
        if (!InstallStandInGame(game, options) || !game.CopyIn(MENU_PROBE_EXE, L"MenuProbe.exe")) {
            std::printf("cannot install the stand-in game\n");
            return 1;
        }
        std::wstring count = std::to_wstring(ticks);
        std::wstring steps = L"extrafields:" + std::to_wstring(extras[i]) + L" video tick tick benchtick:" + count +
                             L" look tick tick benchtick:" + count;
        int exitCode = game.Run(L"MenuProbe.exe", steps, 600000);
        std::vector<std::string> journal = ReadJournal(game);
        std::string video = TickCost(journal, "VarnMenuVideoClientWindow");
        std::string look = TickCost(journal, "VarnMenuInputLookClient");
        if (exitCode != 0 || video.empty() || look.empty()) {
            std::printf("probe failed (exit %d)\n", exitCode);
            return 1;
        }
        cost[0][i] = atof(video.c_str());
        cost[1][i] = atof(look.c_str());
        std::printf("%-14d %14.4f %14.4f\n", extras[i], cost[0][i], cost[1][i]);
    }
    std::printf("300 extra fields against 0: video %.2fx, look %.2fx\n", cost[0][2] / cost[0][0],
                cost[1][2] / cost[1][0]);
    return 0;
}
