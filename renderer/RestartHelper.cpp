/*
 * Starts a hidden PowerShell process whose command line carries this process's id, executable path
 * and current directory. RestartGame gathers the paths first, and an empty string from either
 * reader means failure. Each path is escaped for wildcards and then quoted, in that order, before
 * it joins the command. The close message is posted only after the helper has been created.
 */
#include "RestartHelper.h"

#include <vector>

#include "shared/Log.h"
#include "shared/Paths.h"

namespace kelvane::d3d8 {

namespace {

// U+0027 and the four typographic quotes PowerShell also ends a single-quoted string at.
bool IsPowerShellSingleQuote(wchar_t c) {
    return c == L'\'' || c == L'\u2018' || c == L'\u2019' || c == L'\u201A' || c == L'\u201B';
}

// The executable's full path, with a buffer grown until the name fits; empty when it cannot be read whole.
std::wstring ExecutablePath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    // The buffer doubles from 260 characters, so the eighth attempt has 33280, above the longest
    // path Windows allows (about 32767).
    for (int attempt = 0; attempt < 8; ++attempt) {
        // A successful call need not reset the last error, so a stale ERROR_INSUFFICIENT_BUFFER
        // would make a complete name look truncated.
        SetLastError(ERROR_SUCCESS);
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        if (length < buffer.size() && GetLastError() != ERROR_INSUFFICIENT_BUFFER)
            return std::wstring(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
    return {};
}

std::wstring CurrentDirectory() {
    for (int attempt = 0; attempt < 4; ++attempt) {
        const DWORD needed = GetCurrentDirectoryW(0, nullptr);
        if (needed == 0) return {};
        std::vector<wchar_t> buffer(needed);
        const DWORD length = GetCurrentDirectoryW(needed, buffer.data());
        if (length == 0) return {};
        // The size query counts the terminator but a successful copy does not, so success is
        // strictly less than needed.
        if (length < needed) return std::wstring(buffer.data(), length);
        // The directory changed between the two calls and grew: ask again.
    }
    return {};
}

}  // namespace

std::wstring QuotePowerShellLiteral(std::wstring text) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsPowerShellSingleQuote(text[i])) {
            text.insert(i, 1, text[i]);
            // Steps over the inserted copy; otherwise the loop would meet it next and double it
            // forever. For example, it's becomes 'it''s'.
            ++i;
        }
    }
    return L"'" + text + L"'";
}

std::wstring EscapePowerShellWildcards(const std::wstring& text) {
    std::wstring escaped;
    escaped.reserve(text.size());
    for (wchar_t c : text) {
        if (c == L'[' || c == L']' || c == L'*' || c == L'?' || c == L'`') escaped.push_back(L'`');
        escaped.push_back(c);
    }
    return escaped;
}

std::wstring BuildRestartCommandLine(const std::wstring& powerShell, DWORD processId, const std::wstring& executable,
                                     const std::wstring& directory) {
    // SilentlyContinue covers a process that has already ended. A directory ending in a backslash,
    // such as C:\, is followed by the single quote, so it cannot escape the closing double quote.
    return L"\"" + powerShell + L"\" -NoProfile -NonInteractive -WindowStyle Hidden -Command \"Wait-Process -Id " +
           std::to_wstring(processId) + L" -Timeout 30 -ErrorAction SilentlyContinue; Start-Process -FilePath " +
           QuotePowerShellLiteral(EscapePowerShellWildcards(executable)) + L" -WorkingDirectory " +
           QuotePowerShellLiteral(EscapePowerShellWildcards(directory)) + L"\"";
}

std::wstring SystemPowerShellPath() { return SystemLibraryPath(L"WindowsPowerShell\\v1.0\\powershell.exe"); }

bool RestartGame(HWND gameWindow) {
    const std::wstring executable = ExecutablePath();
    const std::wstring directory = CurrentDirectory();
    const std::wstring powerShell = SystemPowerShellPath();
    if (executable.empty() || directory.empty() || powerShell.size() < 2 || powerShell[1] != L':') {
        Log("Restart refused: the executable path, the current directory or the system folder could not be read "
            "whole (%lu)",
            GetLastError());
        return false;
    }
    std::wstring commandLine = BuildRestartCommandLine(powerShell, GetCurrentProcessId(), executable, directory);
    // CreateProcessW may modify its command line, so it gets a terminated, writable copy.
    std::vector<wchar_t> writable(commandLine.begin(), commandLine.end());
    writable.push_back(L'\0');
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(powerShell.c_str(), writable.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &startup, &process)) {
        Log("Restart helper failed (%lu)", GetLastError());
        return false;
    }
    // Closing these handles does not stop the helper, which runs on independently.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    PostMessageW(gameWindow, WM_CLOSE, 0, 0);
    return true;
}

}  // namespace kelvane::d3d8
