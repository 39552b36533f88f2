#pragma once
// The folders the system keeps its files in.
#include <string>

namespace kelvane {

// The folder of the process's executable, with its trailing separator.
std::wstring ExecutableFolder();
// ExecutableFolder(), computed once.
const std::wstring& BaseFolder();
// BaseFolder() + "Kelvane\" + file; creates the "Kelvane\" folder. Empty when the executable's folder is unknown,
// so that nothing is ever read or written relative to whatever the current directory happens to be.
std::wstring DataFilePath(const std::wstring& file);
// The system directory, "\" and the file name.
std::wstring SystemLibraryPath(const std::wstring& file);

// Everything of a path up to and including its last "\" or "/"; empty when it has neither.
std::wstring FolderOfPath(const std::wstring& path);
// The path in the "\\?\" form that file calls accept beyond MAX_PATH characters, when it is that long and
// absolute; otherwise the path unchanged.
std::wstring ExtendedLengthPath(const std::wstring& path);
// folder + file as a name the profile functions (Get/WritePrivateProfileString) can open: they cannot open a
// name of MAX_PATH characters or more, so a longer one is given through the short (8.3) form of the folder.
// Empty when folder is empty (the profile functions would take a bare name as one in the Windows directory)
// or when no form of the name fits.
std::wstring ProfileFilePath(const std::wstring& folder, const std::wstring& file);

}  // namespace kelvane
