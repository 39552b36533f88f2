#pragma once
// The stand-in hosts take their scenario as one argument ("step; step; ...", words split by spaces).
#include <string>
#include <vector>

namespace kelvane::test {

// Every part between separators, empty ones included ("a;;b" gives three parts, "" gives one).
inline std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : text) {
        if (c == separator) {
            parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    parts.push_back(current);
    return parts;
}

}  // namespace kelvane::test
