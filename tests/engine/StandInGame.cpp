#include "StandInGame.h"

namespace kelvane::test {

bool InstallStandInGame(const GameFolder& game, const StandInOptions& options) {
    const char* core = options.variant == StandInVariant::CoreWithoutConfig ? STANDIN_CORE_WITHOUT_CONFIG_DLL
                                                                            : STANDIN_CORE_DLL;
    bool ok = game.CopyIn(STANDIN_VARN_EXE, L"Varn.exe") && game.CopyIn(core, L"Core.dll") &&
              game.CopyIn(STANDIN_ENGINE_DLL, L"Engine.dll") && game.CopyIn(STANDIN_WINDRV_DLL, L"WinDrv.dll") &&
              game.CopyIn(STANDIN_BINKW32_DLL, L"binkw32.dll") && game.CopyIn(STANDIN_WINDOW_DLL, L"Window.dll") &&
              game.CopyIn(STANDIN_GUI_DLL, L"GUI.dll") && game.CopyIn(STANDIN_D3DDRV_DLL, options.d3dDrvName);
    if (ok && options.withCore) ok = game.CopyIn(KELVANE_CORE_DLL, L"dinput8.dll");
    if (ok && !options.varnIni.empty()) ok = game.WriteFile(L"Varn.ini", options.varnIni);
    if (ok && !options.settingsIni.empty())
        ok = game.MakeFolder(L"Kelvane") && game.WriteFile(L"Kelvane\\VarnKelvane.ini", options.settingsIni);
    return ok;
}

std::vector<std::string> ReadJournal(const GameFolder& game) { return SplitLines(game.ReadFile(L"Engine.journal")); }

std::vector<std::string> ReadCoreLog(const GameFolder& game) {
    std::vector<std::string> lines = SplitLines(game.ReadFile(L"Kelvane\\core.log"));
    for (auto& line : lines) {
        // "[%9.3f] [%5lu] text"
        size_t second = line.find("] [");
        // For "[    1.234] [  567] text", second is the "] [" between the columns and end the
        // bracket that closes the thread column, so end + 2 starts the text. A line without both
        // columns stays whole.
        size_t end = second == std::string::npos ? std::string::npos : line.find("] ", second + 3);
        if (end != std::string::npos) line = line.substr(end + 2);
    }
    return lines;
}

int FindLine(const std::vector<std::string>& lines, const std::string& text, int from) {
    for (int i = from < 0 ? 0 : from; i < int(lines.size()); ++i)
        if (lines[i].find(text) != std::string::npos) return i;
    return -1;
}

int CountLines(const std::vector<std::string>& lines, const std::string& text) {
    int count = 0;
    for (const auto& line : lines) count += line.find(text) != std::string::npos;
    return count;
}

}  // namespace kelvane::test
