// A minimal stand-in for the game's executable: loads the libraries named on its command line from its own
// folder, the way the game's imports do, and unloads them again. Exit code: the number of libraries that
// failed to load.
#include <windows.h>

#include <shellapi.h>

int main() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    int failures = 0;
    HMODULE modules[16] = {};
    for (int i = 1; i < count && i < 16; ++i) {
        modules[i] = LoadLibraryW(arguments[i]);
        if (!modules[i]) ++failures;
    }
    for (int i = count - 1; i >= 1; --i) {
        if (i < 16 && modules[i]) FreeLibrary(modules[i]);
    }
    LocalFree(arguments);
    return failures;
}
