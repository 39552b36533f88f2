#pragma once
// Puts the stand-in game into a test's GameFolder and reads back what its engine received.
#include <string>
#include <vector>

#include "TestSupport.h"

namespace kelvane::test {

// Which stand-in module goes into the folder under a file name; the variants replace the normal module.
enum class StandInVariant {
    Normal,
    CoreWithoutConfig,  // Core.dll without the configuration cache export
};

struct StandInOptions {
    bool withCore = true;  // the built core as dinput8.dll
    StandInVariant variant = StandInVariant::Normal;
    std::wstring d3dDrvName = L"D3DDrv.dll";  // the file name of the late-loaded render device
    std::string varnIni;                      // contents of Varn.ini (none when empty)
    std::string settingsIni;                  // contents of Kelvane\VarnKelvane.ini (none when empty)
};

// Copies Varn.exe and Core, Engine, WinDrv (with the movie library binkw32 it imports), Window, GUI and D3DDrv
// into the folder. False when a copy failed.
bool InstallStandInGame(const GameFolder& game, const StandInOptions& options = {});

// The engine's journal, one entry per line, in the order the engine received them.
std::vector<std::string> ReadJournal(const GameFolder& game);
// The core's log lines without their time and thread columns.
std::vector<std::string> ReadCoreLog(const GameFolder& game);
// Index of the first line at or after `from` that contains text, or -1.
int FindLine(const std::vector<std::string>& lines, const std::string& text, int from = 0);
int CountLines(const std::vector<std::string>& lines, const std::string& text);

}  // namespace kelvane::test
