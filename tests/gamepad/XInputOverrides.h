#pragma once
// Makes a test program of the game folder load XInput only from files of that folder (the stand-ins).
#include <windows.h>

#include <string>

namespace kelvane::test {

// Wine takes a library's load order from the environment of the Unix process or from its registry, never from
// a Windows environment block handed to CreateProcess. The program's own entry in the registry makes the three
// XInput names load only from files (the game folder's stand-ins), never as the system's built-in library.
inline bool LoadXInputFromTheGameFolderOnly(const wchar_t* program) {
    std::wstring key = std::wstring(L"Software\\Wine\\AppDefaults\\") + program + L"\\DllOverrides";
    HKEY overrides = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &overrides, nullptr) !=
        ERROR_SUCCESS)
        return false;
    bool ok = true;
    for (const wchar_t* name : {L"xinput1_4", L"xinput1_3", L"xinput9_1_0"}) {
        const wchar_t value[] = L"native";
        ok = ok && RegSetValueExW(overrides, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), sizeof(value)) ==
                       ERROR_SUCCESS;
    }
    RegCloseKey(overrides);
    return ok;
}

}  // namespace kelvane::test
