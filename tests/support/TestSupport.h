#pragma once
// Helpers for tests that run our libraries inside a throw-away game folder under Wine.
#include <windows.h>

#include <string>
#include <vector>

namespace kelvane::test {

// A Unix path of the build as Wine sees it ("/a/b" -> "Z:\a\b").
std::wstring WinePath(const char* unixPath);
std::wstring Widen(const std::string& text);
std::string Narrow(const std::wstring& text);

// Result of GameFolder::Run when the program did not end in time (it is then terminated).
constexpr int kTimedOut = -2;
// Result of GameFolder::Run when the program could not be started.
constexpr int kStartFailed = -1;

// A fresh folder per test under the build's test work folder; emptied when made, left afterwards for inspection.
class GameFolder {
public:
    // name: unique per test, e.g. the test's own name; may contain '/' or '\' for sub-folders.
    explicit GameFolder(const std::string& name);

    // The folder, with a trailing backslash.
    const std::wstring& Path() const { return path_; }
    std::wstring File(const std::wstring& relative) const { return path_ + relative; }

    // Copies a file of the build (Unix path) into the folder under the given relative name.
    bool CopyIn(const char* unixSource, const std::wstring& relativeTarget) const;
    bool WriteFile(const std::wstring& relative, const std::string& bytes) const;
    std::string ReadFile(const std::wstring& relative) const;  // empty when missing
    bool Exists(const std::wstring& relative) const;
    bool MakeFolder(const std::wstring& relative) const;  // with parents

    // Runs a program of the folder with the folder as current directory and waits for it.
    // extraEnvironment: "NAME=value" entries added to (or replacing in) this process's environment.
    // Returns its exit code, kStartFailed or kTimedOut.
    int Run(const std::wstring& relativeExe, const std::wstring& arguments = L"", DWORD timeoutMs = 60000,
            const std::vector<std::wstring>& extraEnvironment = {}) const;

private:
    std::wstring path_;
};

// Splits text into lines, dropping "\r".
std::vector<std::string> SplitLines(const std::string& text);

// Deletes a folder and everything below it (links are removed, never followed).
bool DeleteTree(const std::wstring& folder);

// Runs a shell command line of the machine Wine runs on (/bin/sh -c) and waits for it; its exit status, or -1
// when it could not be started. UnixPath gives the name of a Windows path there ("" when it has none).
int RunUnixCommand(const std::string& commandLine);
std::string UnixPath(const std::wstring& windowsPath);

// "Suite/Name" of the running GoogleTest test: a game folder name of its own for each test.
std::string CurrentTestName();

}  // namespace kelvane::test
