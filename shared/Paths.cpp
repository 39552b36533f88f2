/*
 * Builds the file names the program opens, starting from the folder of the executable or the
 * system directory. Names near or beyond MAX_PATH are changed to the extended form for file calls,
 * or to the short form for the profile functions. An empty string stands for failure in most of
 * these functions, and callers must check for it before adding to it.
 */
#include "Paths.h"

#include <windows.h>

#include <vector>

namespace kelvane {

std::wstring FolderOfPath(const std::wstring& path) {
    size_t cut = path.find_last_of(L"\\/");
    // Keeps the separator, so a file name can be appended directly: "C:\Games\a.exe" gives
    // "C:\Games\".
    return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut + 1);
}

std::wstring ExtendedLengthPath(const std::wstring& path) {
    if (path.size() < MAX_PATH - 12) return path;  // CreateDirectoryW's own limit is 12 below MAX_PATH
    if (path.compare(0, 4, L"\\\\?\\") == 0) return path;
    // "C:name" without a separator depends on the drive's current directory and does not count as
    // absolute.
    bool driveAbsolute = path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/');
    bool unc = path.size() >= 2 && (path[0] == L'\\' || path[0] == L'/') && (path[1] == L'\\' || path[1] == L'/');
    if (!driveAbsolute && !unc) return path;
    // The extended form takes the text literally: only backslashes, no "." or ".." steps.
    std::wstring normal = path;
    for (wchar_t& c : normal) {
        if (c == L'/') c = L'\\';
    }
    if (normal.find(L"\\.\\") != std::wstring::npos || normal.find(L"\\..\\") != std::wstring::npos) return path;
    // A network path loses its two leading separators: "\\server\share\x" becomes
    // "\\?\UNC\server\share\x".
    return unc ? L"\\\\?\\UNC\\" + normal.substr(2) : L"\\\\?\\" + normal;
}

std::wstring ProfileFilePath(const std::wstring& folder, const std::wstring& file) {
    if (folder.empty()) return {};
    std::wstring path = folder + file;
    if (path.size() < MAX_PATH) return path;
    std::wstring extended = ExtendedLengthPath(folder);
    // With no buffer the call returns the size including the terminator; the second call returns
    // the length without it, hence the resize. It fails for a folder that does not exist.
    DWORD length = GetShortPathNameW(extended.c_str(), nullptr, 0);
    if (length == 0) return {};
    std::wstring shortFolder(length, L'\0');
    length = GetShortPathNameW(extended.c_str(), shortFolder.data(), length);
    if (length == 0) return {};
    shortFolder.resize(length);
    // The prefix is dropped to save four characters. A network path keeps it, because "UNC\server"
    // alone would be a relative name.
    if (shortFolder.compare(0, 4, L"\\\\?\\") == 0 && shortFolder.compare(0, 8, L"\\\\?\\UNC\\") != 0) {
        shortFolder.erase(0, 4);
    }
    std::wstring shortPath = shortFolder + file;
    return shortPath.size() < MAX_PATH ? shortPath : std::wstring();
}

std::wstring ExecutableFolder() {
    // A game installed deep enough to pass MAX_PATH must not have its name cut, which would move the data
    // folder to one of its parents: the buffer grows until the whole name fits.
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
        if (length == 0) return {};
        // A cut name returns the full buffer size, so only a smaller length proves that the name
        // is whole.
        if (length < buffer.size()) return FolderOfPath(std::wstring(buffer.data(), length));
        // Doubling from 260 reaches 66560 after eight steps; if that is still too small, the
        // search ends.
        if (buffer.size() >= 65536) return {};
        buffer.resize(buffer.size() * 2);
    }
}

const std::wstring& BaseFolder() {
    // The first result is kept for the life of the process, an empty one included.
    static const std::wstring folder = ExecutableFolder();
    return folder;
}

std::wstring DataFilePath(const std::wstring& file) {
    const std::wstring& base = BaseFolder();
    if (base.empty()) return {};
    std::wstring folder = base + L"Kelvane\\";
    // The result is ignored, since the folder normally exists already. A real failure shows when
    // the file is opened.
    CreateDirectoryW(ExtendedLengthPath(folder).c_str(), nullptr);
    return folder + file;
}

std::wstring SystemLibraryPath(const std::wstring& file) {
    std::vector<wchar_t> buffer(MAX_PATH);
    UINT length = GetSystemDirectoryW(buffer.data(), UINT(buffer.size()));
    // When the buffer is too small the call returns the size it needs, not a length.
    if (length >= buffer.size()) {
        buffer.resize(length + 1);
        length = GetSystemDirectoryW(buffer.data(), UINT(buffer.size()));
        if (length >= buffer.size()) length = 0;
    }
    return std::wstring(buffer.data(), length) + L"\\" + file;
}

}  // namespace kelvane
