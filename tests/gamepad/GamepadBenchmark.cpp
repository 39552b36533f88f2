// Benchmark of the pad device (not a test): the cost of one GetDeviceState, as a game pays it once per
// frame, through the built core with the stand-in XInput library and a connected pad, with the library but
// no pad, and with no XInput library at all (the device then searches for one at every poll). Prints figures.
//
//   wine-run build/tests/bin/GamepadBenchmark.exe [polls]
//
// It lays out one game folder per case under the build's test work folder and runs itself there as the
// game (PadBench.exe --child polls), because which XInput library loads is fixed when a process starts.
#ifndef DIRECTINPUT_VERSION
#define DIRECTINPUT_VERSION 0x0800
#endif
#include <windows.h>

#include <dinput.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "XInputOverrides.h"

namespace {

using DirectInput8CreateFn = HRESULT(WINAPI*)(HINSTANCE, DWORD, REFIID, LPVOID*, LPUNKNOWN);
const GUID kIidDirectInput8A = {0xBF798030, 0x483A, 0x4DA2, {0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00}};
const GUID kPadGuid = {0x7F1C5A8E, 0x6B2D, 0x4E4F, {0x9C, 0x3A, 0x58, 0xE2, 0xB1, 0xD0, 0xA9, 0x13}};

// The game: polls the pad device and writes its figures to "bench.txt".
int Child(int polls) {
    FILE* out = _wfopen(L"bench.txt", L"w");
    if (!out) return 2;
    HMODULE core = LoadLibraryW(L"dinput8.dll");
    auto create = core ? reinterpret_cast<DirectInput8CreateFn>(
                             reinterpret_cast<void*>(GetProcAddress(core, "DirectInput8Create")))
                       : nullptr;
    IDirectInput8A* directInput = nullptr;
    IDirectInputDevice8A* pad = nullptr;
    if (!create ||
        FAILED(create(GetModuleHandleW(nullptr), DIRECTINPUT_VERSION, kIidDirectInput8A,
                      reinterpret_cast<void**>(&directInput), nullptr)) ||
        FAILED(directInput->CreateDevice(kPadGuid, &pad, nullptr))) {
        fprintf(out, "no pad device\n");
        fclose(out);
        return 3;
    }
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    DIJOYSTATE state;
    for (int i = 0; i < 100; ++i) pad->GetDeviceState(sizeof(state), &state);  // warm-up
    std::vector<double> samples;
    samples.reserve(polls);
    for (int i = 0; i < polls; ++i) {
        QueryPerformanceCounter(&start);
        pad->GetDeviceState(sizeof(state), &state);
        QueryPerformanceCounter(&end);
        samples.push_back(double(end.QuadPart - start.QuadPart) * 1e6 / double(frequency.QuadPart));
    }
    std::sort(samples.begin(), samples.end());
    double sum = 0;
    for (double sample : samples) sum += sample;
    auto at = [&](double q) { return samples[std::min(samples.size() - 1, size_t(q * double(samples.size())))]; };
    fprintf(out, "n=%d  mean %.2f  median %.2f  p99 %.2f  max %.2f us  (%.3f%% of a 60 Hz frame)  lX=%ld\n", polls,
            sum / double(polls), at(0.5), at(0.99), samples.back(), sum / double(polls) / 16666.7 * 100.0, state.lX);
    fclose(out);
    pad->Release();
    directInput->Release();
    return 0;
}

struct Case {
    const char* name;
    bool library;
    const char* pads;
};

}  // namespace

int main() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (count > 2 && std::wstring(arguments[1]) == L"--child") return Child(_wtoi(arguments[2]));
    const int polls = count > 1 ? _wtoi(arguments[1]) : 20000;
    LocalFree(arguments);

    using namespace kelvane::test;
    if (!LoadXInputFromTheGameFolderOnly(L"PadBench.exe")) {
        fprintf(stderr, "cannot set the XInput load order for the benchmark\n");
        return 1;
    }
    const Case cases[] = {
        {"pad connected", true, "0 1 16384 -8000 0 0 0 0 0\n"},
        {"library, no pad", true, ""},
        {"no XInput library", false, ""},
    };
    printf("GetDeviceState through the pad device, %d polls each:\n", polls);
    for (const Case& test : cases) {
        GameFolder folder(std::string("gamepad-bench/") + test.name);
        bool ready = folder.CopyIn(GAMEPAD_BENCHMARK, L"PadBench.exe") &&
                     folder.CopyIn(KELVANE_CORE_DLL, L"dinput8.dll") && folder.WriteFile(L"pads.txt", test.pads);
        if (test.library) ready = ready && folder.CopyIn(STANDIN_XINPUT, L"xinput1_4.dll");
        if (!ready) {
            printf("  %-20s could not set up %ls\n", test.name, folder.Path().c_str());
            continue;
        }
        int status = folder.Run(L"PadBench.exe", L"--child " + std::to_wstring(polls), 300000);
        std::string figures = folder.ReadFile(L"bench.txt");
        if (!figures.empty() && figures.back() == '\n') figures.pop_back();
        printf("  %-20s %s%s\n", test.name, figures.c_str(), status == 0 ? "" : "  (child failed)");
    }
    return 0;
}
