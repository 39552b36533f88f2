/*
 * Gives tests a game folder on disk, runs programs in it and carries text and paths between
 * Windows and the Unix machine below Wine. A GameFolder holds nothing but its path: the
 * constructor empties and makes the folder, then files are copied or written in, Run starts a
 * program there, and ReadFile collects what it left. Nothing is removed at the end, so a folder
 * stays until a GameFolder of the same name is made.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace kelvane::test {

std::wstring Widen(const std::string& text) {
    if (text.empty()) return {};
    // The first call only measures, the second fills. With an explicit length no terminator is
    // counted, so the result holds just the text; a length of 0 would be an error, hence the early
    // return.
    int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring result(length, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), result.data(), length);
    return result;
}

std::string Narrow(const std::wstring& text) {
    if (text.empty()) return {};
    // For UTF-8 the last two arguments, the default character and its flag, must be null or the
    // call fails.
    int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string result(length, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), result.data(), length, nullptr, nullptr);
    return result;
}

std::wstring WinePath(const char* unixPath) {
    std::wstring path = Widen(unixPath);
    // Wine maps drive Z: to the Unix root by default. A relative path gets no drive, only turned
    // slashes.
    if (!path.empty() && path[0] == L'/') path = L"Z:" + path;
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

bool DeleteTree(const std::wstring& folder) {
    DWORD attributes = GetFileAttributesW(folder.c_str());
    // Nothing there counts as success, so the first run of a test can delete its folder too.
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        // DeleteFileW refuses read-only files, so the attribute is cleared first.
        SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
        return DeleteFileW(folder.c_str()) != 0;
    }
    // A link to a folder carries the reparse flag: its contents are left alone and
    // RemoveDirectoryW takes away just the link.
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                std::wstring name = data.cFileName;
                if (name == L"." || name == L"..") continue;
                DeleteTree(folder + L"\\" + name);
            } while (FindNextFileW(find, &data));
            FindClose(find);
        }
    }
    // This fails while anything is left inside, so a child that could not be deleted shows up here
    // although its own result is dropped above.
    return RemoveDirectoryW(folder.c_str()) != 0;
}

GameFolder::GameFolder(const std::string& name) {
    std::wstring root = WinePath(KELVANE_TEST_WORK_DIR);
    std::wstring relative = Widen(name);
    std::replace(relative.begin(), relative.end(), L'/', L'\\');
    path_ = root + L"\\" + relative;
    // DeleteTree adds its own separators, so the trailing backslash that the other methods rely on
    // comes only afterwards.
    DeleteTree(path_);
    path_ += L"\\";
    MakeFolder(L"");
}

bool GameFolder::MakeFolder(const std::wstring& relative) const {
    std::wstring full = path_ + relative;
    // Starts behind the drive prefix and makes each level in turn: "Z:\w\t\" tries "Z:\w",
    // "Z:\w\t" and then the whole path. Levels that exist already make CreateDirectoryW fail,
    // which does no harm, because the attributes read at the end decide the result.
    for (size_t i = 3; i <= full.size(); ++i) {
        if (i == full.size() || full[i] == L'\\') {
            std::wstring part = full.substr(0, i);
            if (!part.empty() && part.back() != L':') CreateDirectoryW(part.c_str(), nullptr);
        }
    }
    DWORD attributes = GetFileAttributesW(full.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool GameFolder::CopyIn(const char* unixSource, const std::wstring& relativeTarget) const {
    std::wstring target = path_ + relativeTarget;
    size_t cut = target.find_last_of(L'\\');
    // Makes the parents of the target: "Kelvane\a.ini" passes on "Kelvane\", a plain file name
    // passes on "". As path_ ends with a backslash, the cut never falls before its last character
    // and the count cannot go below 0.
    if (cut != std::wstring::npos) MakeFolder(target.substr(path_.size(), cut - path_.size() + 1));
    return CopyFileW(WinePath(unixSource).c_str(), target.c_str(), FALSE) != 0;
}

// Replaces an existing file but makes no folders, so the parent must be there already. A short
// write counts as failure.
bool GameFolder::WriteFile(const std::wstring& relative, const std::string& bytes) const {
    HANDLE file = CreateFileW((path_ + relative).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    BOOL ok = ::WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes.size();
}

std::string GameFolder::ReadFile(const std::wstring& relative) const {
    // Sharing for writing lets a log be read even while another process still has it open.
    HANDLE file = CreateFileW((path_ + relative).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string bytes;
    char buffer[65536];
    DWORD read = 0;
    while (::ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) bytes.append(buffer, read);
    CloseHandle(file);
    return bytes;
}

bool GameFolder::Exists(const std::wstring& relative) const {
    return GetFileAttributesW((path_ + relative).c_str()) != INVALID_FILE_ATTRIBUTES;
}

namespace {
// The environment block of this process with the given entries added or replaced (names compared without case).
std::vector<wchar_t> BuildEnvironment(const std::vector<std::wstring>& extra) {
    // The upper-case name is the key, so a later entry replaces an earlier one whatever its case,
    // and the map's order gives the sorted block that Windows expects.
    std::map<std::wstring, std::wstring> entries;
    auto upper = [](std::wstring text) {
        for (auto& c : text) c = towupper(c);
        return text;
    };
    wchar_t* block = GetEnvironmentStringsW();
    for (wchar_t* entry = block; *entry; entry += wcslen(entry) + 1) {
        std::wstring text = entry;
        // Windows keeps entries whose name itself begins with "=", such as "=C:=C:\dir". Searching
        // from index 1 finds the second sign, so the name is "=C:".
        size_t equals = text.find(L'=', 1);
        if (equals == std::wstring::npos) continue;
        entries[upper(text.substr(0, equals))] = text;
    }
    FreeEnvironmentStringsW(block);
    for (const auto& text : extra) {
        size_t equals = text.find(L'=', 1);
        if (equals == std::wstring::npos) continue;
        entries[upper(text.substr(0, equals))] = text;
    }
    std::vector<wchar_t> result;
    for (const auto& [key, text] : entries) {
        result.insert(result.end(), text.begin(), text.end());
        result.push_back(L'\0');
    }
    // One more null after the last entry's own ends the block.
    result.push_back(L'\0');
    return result;
}
}  // namespace

int GameFolder::Run(const std::wstring& relativeExe, const std::wstring& arguments, DWORD timeoutMs,
                    const std::vector<std::wstring>& extraEnvironment) const {
    std::wstring exe = path_ + relativeExe;
    // The quotes keep a path with spaces together as the program's first argument.
    std::wstring commandLine = L"\"" + exe + L"\"";
    if (!arguments.empty()) commandLine += L" " + arguments;
    std::vector<wchar_t> environment = BuildEnvironment(extraEnvironment);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                        environment.data(), path_.c_str(), &startup, &process)) {
        return kStartFailed;
    }
    CloseHandle(process.hThread);
    int result;
    if (WaitForSingleObject(process.hProcess, timeoutMs) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 1);
        // Termination is not immediate. Waiting up to five seconds lets the process go away before
        // the caller touches files it had open.
        WaitForSingleObject(process.hProcess, 5000);
        result = kTimedOut;
    } else {
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        result = int(code);
    }
    CloseHandle(process.hProcess);
    return result;
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line.push_back(c);
        }
    }
    // Text after the last newline is a line only when it is not empty: "a\n" and "a" both give one
    // line, while "a\n\nb" keeps its blank line and gives three.
    if (!line.empty()) lines.push_back(line);
    return lines;
}

std::string CurrentTestName() {
    // GoogleTest returns null here outside a running test, so call this only from within one.
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "/" + info->name();
}

int RunUnixCommand(const std::string& commandLine) {
    using SpawnFn = LONG(WINAPI*)(char* const argv[], int wait);
    auto spawn = reinterpret_cast<SpawnFn>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "__wine_unix_spawnvp")));
    if (!spawn) return -1;
    char sh[] = "/bin/sh", dashC[] = "-c";
    // The argument array takes writable strings, so the command is copied into a buffer with its
    // own terminator.
    std::vector<char> text(commandLine.begin(), commandLine.end());
    text.push_back('\0');
    char* argv[] = {sh, dashC, text.data(), nullptr};
    return int(spawn(argv, 1));
}

std::string UnixPath(const std::wstring& windowsPath) {
    using UnixNameFn = char*(CDECL*)(const WCHAR* dosName);
    auto unixName = reinterpret_cast<UnixNameFn>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    char* name = unixName ? unixName(windowsPath.c_str()) : nullptr;
    if (!name) return {};
    std::string result(name);
    // Wine allocates the name on the process heap and leaves freeing it to the caller, so it is
    // copied first.
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

}  // namespace kelvane::test
