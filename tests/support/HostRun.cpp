#include "HostRun.h"

#include <cstdio>
#include <sstream>

namespace kelvane::test {

std::string HostRun::Result(const std::string& prefix) const {
    for (const std::string& line : results) {
        if (line.rfind(prefix, 0) == 0) return line;
    }
    return {};
}

std::vector<std::string> HostRun::Results(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& line : results) {
        if (line.rfind(prefix, 0) == 0) found.push_back(line);
    }
    return found;
}

std::vector<std::string> HostRun::LogLines(const std::string& text) const {
    std::vector<std::string> found;
    for (const std::string& line : log) {
        if (line.find(text) != std::string::npos) found.push_back(line);
    }
    return found;
}

std::string HostRun::Dump() const {
    std::ostringstream out;
    out << "exit code " << exitCode << "\n-- results --\n";
    for (const std::string& line : results) out << line << "\n";
    out << "-- renderer.log --\n";
    for (const std::string& line : log) out << line << "\n";
    return out.str();
}

HostRun RunHost(const std::string& testName, const std::string& script, const HostOptions& options) {
    GameFolder game("Renderer/" + testName);
    HostRun run;
    // The core is copied only when asked for. A failed copy reports the same code as a program
    // that would not start, with both lists empty.
    if (!game.CopyIn(RENDERER_HOST, L"Varn.exe") || !game.CopyIn(KELVANE_RENDERER_DLL, L"d3d8.dll") ||
        (options.core && !game.CopyIn(STANDIN_CORE, L"dinput8.dll"))) {
        run.exitCode = kStartFailed;
        return run;
    }
    if (!options.settings.empty()) {
        game.MakeFolder(L"Kelvane");
        game.WriteFile(L"Kelvane\\VarnKelvane.ini", options.settings);
    }
    game.WriteFile(L"script.txt", script);
    // After 120 seconds the host is cut off and the code is kTimedOut, but what it wrote until
    // then is still read below.
    run.exitCode = game.Run(L"Varn.exe", L"script.txt results.txt", 120000);
    run.results = SplitLines(game.ReadFile(L"results.txt"));
    run.log = SplitLines(game.ReadFile(L"Kelvane\\renderer.log"));
    return run;
}

std::vector<Rgb> Pixels(const HostRun& run) {
    std::vector<Rgb> pixels;
    for (const std::string& line : run.Results("pixel ")) {
        int x = 0, y = 0;
        Rgb rgb = {};
        // All five numbers must be there: "pixel 3 4: 255 0 16" adds {255, 0, 16}, while a line
        // without a full colour is dropped.
        if (std::sscanf(line.c_str(), "pixel %d %d: %d %d %d", &x, &y, &rgb.r, &rgb.g, &rgb.b) == 5) {
            pixels.push_back(rgb);
        }
    }
    return pixels;
}

}  // namespace kelvane::test
