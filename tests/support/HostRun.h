#pragma once
// Runs the stand-in game host with a script in a game folder of its own (the real d3d8.dll beside it, and
// optionally the stand-in core as dinput8.dll) and collects what it reported and what the renderer logged.
// HostRun.cpp is built into each test that uses it, which names the host and the stand-in core (RENDERER_HOST,
// STANDIN_CORE).
#include <string>
#include <vector>

#include "TestSupport.h"

namespace kelvane::test {

struct HostOptions {
    bool core = false;     // put the stand-in core into the folder as dinput8.dll
    std::string settings;  // content of Kelvane\VarnKelvane.ini; empty: no file
};

struct HostRun {
    int exitCode = 0;
    std::vector<std::string> results;
    std::vector<std::string> log;

    // The first result line that starts with the prefix, or "" when there is none.
    std::string Result(const std::string& prefix) const;
    std::vector<std::string> Results(const std::string& prefix) const;
    // Log lines that contain the text.
    std::vector<std::string> LogLines(const std::string& text) const;
    std::string Dump() const;  // everything, for failure messages
};

HostRun RunHost(const std::string& testName, const std::string& script, const HostOptions& options = {});

// The colour at each point the host's "pixels" command reported, in order.
struct Rgb {
    int r, g, b;
};
std::vector<Rgb> Pixels(const HostRun& run);

}  // namespace kelvane::test
