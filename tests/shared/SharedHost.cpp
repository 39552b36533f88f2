// A stand-in game executable carrying its own copy of the shared runtime. It runs one command, named on its
// command line, and writes what it observed to "result.txt" beside itself (UTF-8, one "name=value" per line):
//   load              LoadSettings on the process-wide record, then dumps the record
//   save              LoadSettings, then SaveSettings
//   log <marker>      opens the log "test" and writes a fixed set of lines, the first one carrying the marker
//   log-threads       four threads writing lines at once
//   paths             dumps the folder functions
//   recreate          names a data file, deletes the data folder, names a data file again
//   libraries <dll>...  loads the named libraries from its folder and unloads them again
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "shared/Log.h"
#include "shared/Paths.h"
#include "shared/Settings.h"

using namespace kelvane;

namespace {

std::string Utf8(const std::wstring& text) {
    if (text.empty()) return {};
    int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string result(length, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), result.data(), length, nullptr, nullptr);
    return result;
}

std::string g_result;

void Put(const char* name, const std::string& value) { g_result += std::string(name) + "=" + value + "\n"; }
void Put(const char* name, const std::wstring& value) { Put(name, Utf8(value)); }
void Put(const char* name, long long value) { Put(name, std::to_string(value)); }
void Put(const char* name, float value) {
    char text[64];
    snprintf(text, sizeof(text), "%.9g", double(value));
    Put(name, std::string(text));
}

void DumpSettings(const Settings& s) {
    Put("Mode", (long long)s.Mode);
    Put("WindowWidth", (long long)s.WindowWidth);
    Put("WindowHeight", (long long)s.WindowHeight);
    Put("WindowX", (long long)s.WindowX);
    Put("WindowY", (long long)s.WindowY);
    Put("AspectRatio", s.AspectRatio);
    Put("RenderScale", (long long)s.RenderScale);
    Put("RenderWidth", (long long)s.RenderWidth);
    Put("RenderHeight", (long long)s.RenderHeight);
    Put("ScalingFilter", (long long)s.ScalingFilter);
    Put("Sharpness", s.Sharpness);
    Put("VSync", (long long)s.VSync);
    Put("MaxFPS", (long long)s.MaxFPS);
    Put("Monitor", (long long)s.Monitor);
    Put("UIHeight", (long long)s.UIHeight);
    Put("Anisotropy", (long long)s.Anisotropy);
    Put("MSAA", (long long)s.MSAA);
    Put("LegacyRenderer", (long long)s.LegacyRenderer);
    Put("RawMouse", (long long)s.RawMouse);
    Put("MouseSmoothing", (long long)s.MouseSmoothing);
    Put("Sensitivity", s.Sensitivity);
    Put("GamepadEnabled", (long long)s.GamepadEnabled);
    Put("FOV", s.FOV);
    Put("SkipIntro", (long long)s.SkipIntro);
    Put("FontStyle", (long long)s.FontStyle);
    Put("Language", s.Language);
    Put("DumpTextures", (long long)s.DumpTextures);
}

DWORD WINAPI LogThread(void* parameter) {
    int index = int(reinterpret_cast<INT_PTR>(parameter));
    for (int i = 0; i < 250; ++i) Log("thread %d line %03d %s", index, i, "abcdefghijklmnopqrstuvwxyz0123456789");
    return 0;
}

int RunCommand(const std::vector<std::wstring>& args) {
    const std::wstring& command = args[1];
    if (command == L"load") {
        LoadSettings(GetSettings());
        DumpSettings(GetSettings());
    } else if (command == L"save") {
        LoadSettings(GetSettings());
        SaveSettings(GetSettings());
        DumpSettings(GetSettings());
    } else if (command == L"log") {
        OpenLog(L"test");
        std::string marker = args.size() > 2 ? Utf8(args[2]) : std::string("none");
        Log("first line %s", marker.c_str());
        Log("%s", std::string(3000, 'x').c_str());
        Log("two%sparts", "\n");
        Log("wide %ls and %d", L"text", 42);
        OpenLog(L"other");  // a second open while one is open does nothing
        Log("last line");
    } else if (command == L"log-threads") {
        OpenLog(L"test");
        HANDLE threads[4];
        for (int i = 0; i < 4; ++i) threads[i] = CreateThread(nullptr, 0, LogThread, (void*)(INT_PTR)i, 0, nullptr);
        WaitForMultipleObjects(4, threads, TRUE, INFINITE);
        for (HANDLE thread : threads) CloseHandle(thread);
    } else if (command == L"paths") {
        Put("ExecutableFolder", ExecutableFolder());
        Put("BaseFolder", BaseFolder());
        Put("DataFilePath", DataFilePath(L"VarnKelvane.ini"));
        Put("SettingsFilePath", SettingsFilePath());
        Put("SystemLibraryPath", SystemLibraryPath(L"d3d8.dll"));
        wchar_t system[MAX_PATH] = {};
        GetSystemDirectoryW(system, MAX_PATH);
        Put("SystemDirectory", std::wstring(system));
    } else if (command == L"recreate") {
        std::wstring first = DataFilePath(L"a.txt");
        std::wstring folder = FolderOfPath(first);
        Put("FolderBefore", (long long)(GetFileAttributesW(folder.c_str()) != INVALID_FILE_ATTRIBUTES));
        Put("Removed", (long long)RemoveDirectoryW(folder.c_str()));
        Put("FolderGone", (long long)(GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES));
        DataFilePath(L"b.txt");
        Put("FolderAfter", (long long)(GetFileAttributesW(folder.c_str()) != INVALID_FILE_ATTRIBUTES));
    } else if (command == L"libraries") {
        std::vector<HMODULE> modules;
        for (size_t i = 2; i < args.size(); ++i) {
            HMODULE module = LoadLibraryW(args[i].c_str());
            Put("Loaded", (long long)(module != nullptr));
            if (module) modules.push_back(module);
        }
        for (auto it = modules.rbegin(); it != modules.rend(); ++it) FreeLibrary(*it);
    } else {
        return 2;
    }
    return 0;
}

}  // namespace

int main() {
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::wstring> args(argv, argv + count);
    LocalFree(argv);
    if (args.size() < 2) return 2;
    int code = RunCommand(args);
    std::wstring resultPath = ExecutableFolder() + L"result.txt";
    HANDLE file =
        CreateFileW(ExtendedLengthPath(resultPath).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 3;
    DWORD written = 0;
    WriteFile(file, g_result.data(), DWORD(g_result.size()), &written, nullptr);
    CloseHandle(file);
    return code;
}
