#pragma once
// The stand-in game with the overlay host in a game folder of its own, and what the host reported.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ReportLines.h"
#include "StandInGame.h"
#include "TestSupport.h"

namespace kelvane::test {

struct Rgb {
    int r, g, b;
};

struct Game {
    explicit Game(const std::string& name, const StandInOptions& options = {})
        : folder("Overlay/" + name), options(options) {
        installed = InstallStandInGame(folder, options) && folder.CopyIn(OVERLAY_HOST, L"Varn.exe") &&
                    folder.CopyIn(KELVANE_RENDERER_DLL, L"d3d8.dll");
    }
    // Runs the steps; a run in which another program's window took the focus is repeated, a few times at most.
    bool Run(const std::string& steps) {
        bool ok = false;
        for (int attempt = 0; attempt < 4; ++attempt) {
            if (attempt > 0) Reset();
            ok = RunOnce(steps);
            if (Get("end", "focusLost") == "0") break;
        }
        return ok;
    }
    // Puts back the files a run changes, as the folder was installed.
    void Reset() const {
        for (const wchar_t* file : {L"Kelvane\\VarnKelvane.ini", L"Kelvane\\core.log", L"Kelvane\\renderer.log",
                                    L"Varn.ini", L"process.txt", L"overlay.txt", L"Engine.journal"})
            DeleteFileW(folder.File(file).c_str());
        if (!options.settingsIni.empty()) folder.WriteFile(L"Kelvane\\VarnKelvane.ini", options.settingsIni);
        if (!options.varnIni.empty()) folder.WriteFile(L"Varn.ini", options.varnIni);
    }
    bool RunOnce(const std::string& steps) {
        const int code = folder.Run(L"Varn.exe", Widen(steps), 120000);
        lines = SplitLines(folder.ReadFile(L"overlay.txt"));
        reports = ParseReport(folder.ReadFile(L"overlay.txt"));
        return code == 0;
    }
    std::string Get(const std::string& report, const std::string& key) const {
        auto r = reports.find(report);
        if (r == reports.end()) return "<missing>";
        auto k = r->second.find(key);
        return k == r->second.end() ? "<missing>" : k->second;
    }
    Rgb Pixel(const std::string& report, const std::string& point) const {
        Rgb rgb{-1, -1, -1};
        std::sscanf(Get(report, point).c_str(), "%d,%d,%d", &rgb.r, &rgb.g, &rgb.b);
        return rgb;
    }
    std::string Dump() const {
        return folder.ReadFile(L"overlay.txt") + "\n-- renderer.log --\n" + folder.ReadFile(L"Kelvane\\renderer.log");
    }
    // One key of an INI file of the folder, "<missing>" when it is not there.
    std::wstring IniKey(const std::wstring& file, const wchar_t* section, const wchar_t* key) const {
        wchar_t value[512] = {};
        GetPrivateProfileStringW(section, key, L"<missing>", value, 512, folder.File(file).c_str());
        return value;
    }
    std::wstring Setting(const wchar_t* section, const wchar_t* key) const {
        return IniKey(L"Kelvane\\VarnKelvane.ini", section, key);
    }
    std::vector<std::string> RendererLog() const { return SplitLines(folder.ReadFile(L"Kelvane\\renderer.log")); }
    std::vector<std::string> CoreLog() const { return ReadCoreLog(folder); }

    GameFolder folder;
    StandInOptions options;
    bool installed = false;
    std::vector<std::string> lines;
    std::map<std::string, Readings> reports;
};

inline bool Near(const Rgb& a, const Rgb& b, int tolerance = 6) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

inline std::string Show(const Rgb& c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// Whether the message list holds a message (hex, as the host writes it), optionally with this wParam.
inline bool Holds(std::string messages, const std::string& message, const std::string& wParam = "") {
    if (messages.size() >= 2 && messages.front() == '[' && messages.back() == ']')
        messages = messages.substr(1, messages.size() - 2);
    std::istringstream in(messages);
    std::string entry;
    while (std::getline(in, entry, ',')) {
        const size_t colon = entry.find(':');
        if (entry.substr(0, colon) == message && (wParam.empty() || entry.substr(colon + 1) == wParam)) return true;
    }
    return false;
}

// The colour the stand-in game clears its frames to.
constexpr Rgb kGame{0x33, 0x66, 0x99};
// The game image under the overlay's dimming (black at alpha 120).
constexpr Rgb kDimmedGame{27, 54, 81};

}  // namespace kelvane::test
