// A stand-in game executable for the save backup: it loads the core from its own folder as the game does,
// waits for the threads the core started while loading to finish (the backup runs on one of them), and
// unloads it again.
//   Varn.exe [--hold FILE]...   FILE (relative to the current folder) is held open without any sharing while
//                               the core runs, the way a game or a virus scanner may lock a save.
// Exit code: 0; 3 when the core did not load; 4 when its threads did not end within 60 seconds.
#include <windows.h>

#include <shellapi.h>
#include <tlhelp32.h>

#include <set>
#include <string>
#include <vector>

namespace {

std::set<DWORD> ThreadsOfThisProcess() {
    std::set<DWORD> threads;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return threads;
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL ok = Thread32First(snapshot, &entry); ok; ok = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) threads.insert(entry.th32ThreadID);
    }
    CloseHandle(snapshot);
    return threads;
}

}  // namespace

int main() {
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<HANDLE> held;
    for (int i = 1; i + 1 < count; ++i) {
        if (std::wstring(argv[i]) == L"--hold") {
            HANDLE file = CreateFileW(argv[++i], GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            if (file != INVALID_HANDLE_VALUE) held.push_back(file);
        }
    }
    LocalFree(argv);

    std::set<DWORD> before = ThreadsOfThisProcess();
    HMODULE core = LoadLibraryW(L"dinput8.dll");
    if (!core) return 3;
    std::set<DWORD> after = ThreadsOfThisProcess();

    int result = 0;
    ULONGLONG deadline = GetTickCount64() + 60000;
    for (DWORD id : after) {
        if (before.count(id)) continue;
        HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, id);
        if (!thread) continue;  // already gone
        ULONGLONG now = GetTickCount64();
        DWORD wait = now < deadline ? DWORD(deadline - now) : 0;
        if (WaitForSingleObject(thread, wait) != WAIT_OBJECT_0) result = 4;
        CloseHandle(thread);
    }
    for (HANDLE file : held) CloseHandle(file);
    FreeLibrary(core);
    return result;
}
