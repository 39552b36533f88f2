#pragma once
// Restarts the game after a language change: a hidden Windows PowerShell waits for this process to end and
// starts the executable again, and the game is asked to close through WM_CLOSE.

#include <windows.h>

#include <string>

namespace kelvane::d3d8 {

// The text as a PowerShell single-quoted literal: every character PowerShell takes as a single quote is doubled.
std::wstring QuotePowerShellLiteral(std::wstring text);

// Windows PowerShell 5.1's Start-Process takes both its -FilePath and its -WorkingDirectory as wildcard patterns,
// so a folder such as "Varn [1.1]" would not be found: every wildcard character and the escape character itself
// get the backtick that the pattern matcher reads as "the next character is literal". A single-quoted literal keeps
// the backticks for the matcher.
std::wstring EscapePowerShellWildcards(const std::wstring& text);

// The helper's command line; both paths reach Start-Process as literal paths; powerShell is the absolute path of the
// system's Windows PowerShell.
std::wstring BuildRestartCommandLine(const std::wstring& powerShell, DWORD processId, const std::wstring& executable,
                                     const std::wstring& directory);

// The system's own Windows PowerShell (never searched for, so nothing in the game's folder is started).
std::wstring SystemPowerShellPath();

// True when the helper started and WM_CLOSE was posted to the game window. On failure it logs, posts nothing and
// the game keeps running.
bool RestartGame(HWND gameWindow);

}  // namespace kelvane::d3d8
