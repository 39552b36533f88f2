/* The set-up the DirectInput tests' shared start-up code does, without the HID test driver: dinput.c and
   device8.c need only the module handle, whether object names are translated, and COM. */
#include <windows.h>
#include <objbase.h>

HINSTANCE instance;
BOOL localized;

void dinput_test_init_(const char* file, int line) {
    (void)file;
    (void)line;
    CoInitialize(NULL);
    instance = GetModuleHandleW(NULL);
    localized = GetUserDefaultLCID() != MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT);
}

void dinput_test_exit(void) { CoUninitialize(); }
