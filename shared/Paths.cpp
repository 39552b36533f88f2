#include "Paths.h"

#include <windows.h>

namespace kelvane {

std::wstring ExecutableFolder() {
    wchar_t buffer[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    std::wstring path(buffer);
    size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut + 1);
}

const std::wstring& BaseFolder() {
    static const std::wstring folder = ExecutableFolder();
    return folder;
}

std::wstring DataFilePath(const std::wstring& file) {
    std::wstring folder = BaseFolder() + L"Kelvane\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder + file;
}

std::wstring SystemLibraryPath(const std::wstring& file) {
    wchar_t buffer[MAX_PATH] = {};
    GetSystemDirectoryW(buffer, MAX_PATH);
    return std::wstring(buffer) + L"\\" + file;
}

}  // namespace kelvane
