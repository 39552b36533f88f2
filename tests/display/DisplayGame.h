#pragma once
// The display host inside a test's game folder with the stand-in engine, the core and the renderer: runs it
// with a list of steps and reads back its report lines ("name: key=value ...") and the core's log.
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ReportLines.h"
#include "StandInGame.h"
#include "TestSupport.h"

namespace kelvane::test {

// The two numbers of a reading such as "800x600" or "12,34".
inline std::pair<int, int> Pair(const std::string& text, char separator) {
    const size_t cut = text.find(separator);
    if (cut == std::string::npos) return {-99999, -99999};
    return {std::stoi(text.substr(0, cut)), std::stoi(text.substr(cut + 1))};
}

struct Game {
    explicit Game(const std::string& name, const std::string& settings = {}) : folder("Display/" + name) {
        StandInOptions options;
        options.settingsIni = settings;
        installed = InstallStandInGame(folder, options) && folder.CopyIn(DISPLAY_HOST, L"Varn.exe") &&
                    folder.CopyIn(KELVANE_RENDERER_DLL, L"d3d8.dll");
    }
    // Runs the host with these steps and reads its report.
    bool Run(const std::string& steps) {
        const int code = folder.Run(L"Varn.exe", Widen(steps), 60000);
        reports = ParseReport(folder.ReadFile(L"display.txt"));
        log = ReadCoreLog(folder);
        return code == 0;
    }
    const std::string& Get(const std::string& report, const std::string& key) {
        static const std::string missing = "<missing>";
        auto r = reports.find(report);
        if (r == reports.end()) return missing;
        auto k = r->second.find(key);
        return k == r->second.end() ? missing : k->second;
    }
    std::string Dump() const { return folder.ReadFile(L"display.txt") + "\n" + folder.ReadFile(L"Kelvane\\core.log"); }
    std::vector<std::string> Lines() const { return SplitLines(folder.ReadFile(L"display.txt")); }
    // The value of a key in the saved settings file, "" when missing.
    std::string Setting(const std::string& key) const {
        for (const std::string& line : SplitLines(folder.ReadFile(L"Kelvane\\VarnKelvane.ini")))
            if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
        return "";
    }

    GameFolder folder;
    bool installed = false;
    std::map<std::string, Readings> reports;
    std::vector<std::string> log;
};

}  // namespace kelvane::test
