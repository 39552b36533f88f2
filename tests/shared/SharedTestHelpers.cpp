/*
 * Turns the text that a host run leaves behind into values the tests can compare whole, and holds
 * the settings layout expected by default. Settings files become ordered sections, so a moved key
 * counts as a difference, while results become a map in which order is lost.
 */
#include "SharedTestHelpers.h"

#include "TestSupport.h"

namespace kelvane::test {

std::vector<IniSection> ParseIni(const std::string& text) {
    std::vector<IniSection> sections;
    for (const std::string& line : SplitLines(text)) {
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            size_t end = line.find(']');
            // Without a closing bracket the rest of the line is the name.
            sections.push_back({line.substr(1, end == std::string::npos ? std::string::npos : end - 1), {}});
            continue;
        }
        size_t equals = line.find('=');
        // Keys ahead of any header go into a section with an empty name, so back() always has an
        // element.
        if (sections.empty()) sections.push_back({"", {}});
        if (equals == std::string::npos) {
            // Stray text is kept as a key, so it shows up as a mismatch.
            sections.back().keys.emplace_back(line, "");
        } else {
            // Nothing is trimmed: "Mode = 1" gives the key "Mode " with a trailing blank.
            sections.back().keys.emplace_back(line.substr(0, equals), line.substr(equals + 1));
        }
    }
    return sections;
}

std::map<std::string, std::string> ParseResult(const std::string& text) {
    std::map<std::string, std::string> values;
    for (const std::string& line : SplitLines(text)) {
        size_t equals = line.find('=');
        // Splits at the first equals sign, so a value may contain others; a repeated name keeps
        // its last value.
        if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}

const std::vector<IniSection>& DefaultIniLayout() {
    static const std::vector<IniSection> layout = {
        {"Display",
         {{"Mode", "borderless"},
          {"WindowWidth", "0"},
          {"WindowHeight", "0"},
          {"WindowX", "-1"},
          {"WindowY", "-1"},
          {"AspectRatio", "auto"},
          {"RenderScale", "100"},
          {"RenderWidth", "0"},
          {"RenderHeight", "0"},
          {"ScalingFilter", "fsr"},
          {"Sharpness", "0.2"},
          {"VSync", "1"},
          {"MaxFPS", "0"},
          {"Monitor", "0"},
          {"UIHeight", "600"}}},
        {"Graphics", {{"Anisotropy", "16"}, {"MSAA", "0"}, {"LegacyRenderer", "0"}}},
        {"Input", {{"RawMouse", "1"}, {"MouseSmoothing", "0"}, {"Sensitivity", "1"}}},
        {"Game", {{"FOV", "0"}, {"SkipIntro", "1"}, {"FontStyle", "2"}, {"Language", ""}}},
    };
    return layout;
}

}  // namespace kelvane::test
