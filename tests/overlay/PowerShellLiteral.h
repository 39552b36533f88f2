#pragma once
// An independent reader of the restart helper's command line, written from PowerShell's rules for
// single-quoted strings: a string opens and closes at any of the five characters PowerShell takes as a single
// quote (U+0027, U+2018, U+2019, U+201A, U+201B), and two of them in a row inside it stand for one.
#include <optional>
#include <string>

namespace kelvane::test {

inline bool IsSingleQuoteCharacter(wchar_t c) {
    return c == L'\'' || c == L'\u2018' || c == L'\u2019' || c == L'\u201A' || c == L'\u201B';
}

// Reads the literal that starts at `position` (its opening quote); on success `position` is just past its
// closing quote.
inline std::optional<std::wstring> ReadSingleQuotedLiteral(const std::wstring& text, size_t& position) {
    if (position >= text.size() || !IsSingleQuoteCharacter(text[position])) return std::nullopt;
    std::wstring value;
    for (size_t i = position + 1; i < text.size(); ++i) {
        if (!IsSingleQuoteCharacter(text[i])) {
            value.push_back(text[i]);
            continue;
        }
        if (i + 1 < text.size() && IsSingleQuoteCharacter(text[i + 1])) {
            value.push_back(text[i + 1]);
            ++i;
            continue;
        }
        position = i + 1;
        return value;
    }
    return std::nullopt;  // never closed
}

// The literal that follows "name " in the text, read as PowerShell would, and nothing but a blank or the end
// of the command after it.
inline std::optional<std::wstring> ParameterLiteral(const std::wstring& command, const std::wstring& name) {
    const size_t at = command.find(name + L" ");
    if (at == std::wstring::npos) return std::nullopt;
    size_t position = at + name.size() + 1;
    std::optional<std::wstring> value = ReadSingleQuotedLiteral(command, position);
    if (!value || (position < command.size() && command[position] != L' ')) return std::nullopt;
    return value;
}

// What Windows PowerShell 5.1's wildcard matcher makes of a pattern that must name one path literally: a backtick
// makes the character after it literal, and an unescaped '[', ']', '*' or '?' would make it a pattern that can
// match other names or none (no value then), as would a backtick with nothing after it.
inline std::optional<std::wstring> LiteralWildcardPath(const std::wstring& pattern) {
    std::wstring path;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const wchar_t c = pattern[i];
        if (c == L'`') {
            if (i + 1 == pattern.size()) return std::nullopt;
            path.push_back(pattern[++i]);
            continue;
        }
        if (c == L'[' || c == L']' || c == L'*' || c == L'?') return std::nullopt;
        path.push_back(c);
    }
    return path;
}

// The path a Start-Process parameter reaches the cmdlet as: its single-quoted literal, then the wildcard matcher.
inline std::optional<std::wstring> StartProcessPath(const std::wstring& command, const std::wstring& name) {
    const std::optional<std::wstring> literal = ParameterLiteral(command, name);
    return literal ? LiteralWildcardPath(*literal) : std::nullopt;
}

// The text of the -Command argument: what stands between the double quote after "-Command " and the command
// line's final double quote.
inline std::optional<std::wstring> CommandArgument(const std::wstring& commandLine) {
    const std::wstring marker = L"-Command \"";
    const size_t at = commandLine.find(marker);
    if (at == std::wstring::npos || commandLine.empty() || commandLine.back() != L'"') return std::nullopt;
    const size_t start = at + marker.size();
    if (commandLine.size() < start + 1) return std::nullopt;
    const std::wstring inner = commandLine.substr(start, commandLine.size() - 1 - start);
    if (inner.find(L'"') != std::wstring::npos)
        return std::nullopt;  // a double quote inside would end the argument early
    return inner;
}

}  // namespace kelvane::test
