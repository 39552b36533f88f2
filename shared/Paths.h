#pragma once
// The folders the system keeps its files in.
#include <string>

namespace kelvane {

// The folder of the process's executable, with its trailing separator.
std::wstring ExecutableFolder();
// ExecutableFolder(), computed once.
const std::wstring& BaseFolder();
// BaseFolder() + "Kelvane\" + file; creates the "Kelvane\" folder.
std::wstring DataFilePath(const std::wstring& file);
// The system directory, "\" and the file name.
std::wstring SystemLibraryPath(const std::wstring& file);

}  // namespace kelvane
