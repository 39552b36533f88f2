#pragma once
// Reading back what the shared runtime leaves on disk: INI files as the platform writes them, and the
// "name=value" result files of the test host.
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace kelvane::test {

struct IniSection {
    std::string name;
    std::vector<std::pair<std::string, std::string>> keys;  // in file order
    bool operator==(const IniSection&) const = default;
};

inline void PrintTo(const IniSection& section, std::ostream* out) {
    *out << "[" << section.name << "]";
    for (const auto& [key, value] : section.keys) *out << " " << key << "=" << value;
}

// Sections and keys in file order; blank lines and ";" comments are skipped, "\r" dropped.
std::vector<IniSection> ParseIni(const std::string& text);

// The "name=value" lines of a result file. A name seen twice keeps its last value.
std::map<std::string, std::string> ParseResult(const std::string& text);

// The settings file a fresh start writes: 25 keys in four sections, as text.
const std::vector<IniSection>& DefaultIniLayout();

}  // namespace kelvane::test
