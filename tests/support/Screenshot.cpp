/*
 * Captures the X root window with a shell pipeline run outside Wine, which writes raw RGB to a
 * file in the current directory, then reads that file back. The file therefore has two names: a
 * Windows path for deleting and reading it, and a Unix path for the shell.
 */
#include "Screenshot.h"

#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>

namespace kelvane::test {

bool Screenshot(std::vector<unsigned char>& rgb, int& width, int& height) {
    using SpawnFn = LONG(CDECL*)(char* const argv[], int wait);
    using UnixNameFn = char*(CDECL*)(const WCHAR* dosName);
    auto spawn = reinterpret_cast<SpawnFn>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "__wine_unix_spawnvp")));
    auto unixName = reinterpret_cast<UnixNameFn>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    // Only Wine has these exports, so on Windows itself the function ends here.
    if (!spawn || !unixName) return false;
    wchar_t file[MAX_PATH];
    GetFullPathNameW(L"screenshot.rgb", MAX_PATH, file, nullptr);
    // An old image of the right size would otherwise pass for a new one.
    DeleteFileW(file);
    char* unixFile = unixName(file);
    char display[64] = {};
    GetEnvironmentVariableA("DISPLAY", display, sizeof(display));
    // The tools' own error texts would only clutter the test's output: a missing image says enough.
    std::string command = std::string("xwd -root -silent -display '") + display +
                          "' 2>/dev/null | convert xwd:- rgb:'" + unixFile + "' 2>/dev/null";
    HeapFree(GetProcessHeap(), 0, unixFile);
    char sh[] = "/bin/sh", dashC[] = "-c";
    std::vector<char> commandText(command.begin(), command.end());
    commandText.push_back('\0');
    char* argv[] = {sh, dashC, commandText.data(), nullptr};
    if (spawn(argv, 1) != 0) return false;
    width = GetSystemMetrics(SM_CXSCREEN);
    height = GetSystemMetrics(SM_CYSCREEN);
    std::ifstream in(file, std::ios::binary);
    rgb.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Three bytes per pixel: 1024 x 768 needs 2359296 bytes. A missing or cut-off file fails here.
    return rgb.size() == size_t(width) * size_t(height) * 3;
}

}  // namespace kelvane::test
