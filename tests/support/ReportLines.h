#pragma once
// The report lines that the stand-in game hosts write: "name: key=value key=value ...", read into a map of
// names to their readings (a word without "=" reads as an empty value).
#include <map>
#include <sstream>
#include <string>

#include "TestSupport.h"

namespace kelvane::test {

using Readings = std::map<std::string, std::string>;

inline std::map<std::string, Readings> ParseReport(const std::string& text) {
    std::map<std::string, Readings> reports;
    for (const std::string& line : SplitLines(text)) {
        const size_t colon = line.find(": ");
        if (colon == std::string::npos) continue;
        Readings& readings = reports[line.substr(0, colon)];
        std::istringstream words(line.substr(colon + 2));
        std::string word;
        while (words >> word) {
            const size_t equals = word.find('=');
            if (equals != std::string::npos)
                readings[word.substr(0, equals)] = word.substr(equals + 1);
            else
                readings[word] = "";
        }
    }
    return reports;
}

}  // namespace kelvane::test
