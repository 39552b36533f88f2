// Benchmark of the overlay's share of a presented frame (a program that prints figures, not a test). The
// presenter presents a 1920 x 1080 game image into a 1920 x 1080 window, unpaced, in four states:
//  1. the overlay's per-frame call returning at its first check (as before the overlay is set up),
//  2. the overlay closed and the language strip hidden (the goal: at most 1.02x the first),
//  3. the language strip shown over the main menu,
//  4. the overlay open on its settings window,
// and for the last two the Dear ImGui part alone (the overlay's per-frame call timed on its own).
#include <windows.h>
#include <d3d9.h>
#include <d3d11.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "renderer/Overlay.h"
#include "renderer/Presenter.h"
#include "shared/Log.h"
#include "shared/Settings.h"
#include "tests/support/BenchSupport.h"

using namespace kelvane;
using namespace kelvane::d3d8;
using namespace kelvane::test;

namespace {

constexpr int kWarmupFrames = 20;
constexpr int kMeasuredFrames = 100;
constexpr int kRounds = 3;

// The stand-in core, loaded under the core's file name so that the renderer finds its shared block.
bool LoadStandInCore() {
    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring folder(exe);
    folder = folder.substr(0, folder.find_last_of(L'\\') + 1);
    const std::wstring target = folder + L"overlay_bench_core\\dinput8.dll";
    CreateDirectoryW((folder + L"overlay_bench_core").c_str(), nullptr);
    if (!CopyFileW((folder + L"standin_core.dll").c_str(), target.c_str(), FALSE)) return false;
    return LoadLibraryW(target.c_str()) != nullptr;
}

// Median over rounds of the mean milliseconds per frame.
template <typename Frame>
double TimeFrames(Frame frame) {
    for (int i = 0; i < kWarmupFrames; ++i) {
        Pump();
        frame();
    }
    std::vector<double> rounds;
    for (int round = 0; round < kRounds; ++round) {
        const int64_t start = Now();
        for (int i = 0; i < kMeasuredFrames; ++i) {
            Pump();
            frame();
        }
        rounds.push_back((Now() - start) * 1000.0 / Frequency() / kMeasuredFrames);
    }
    std::sort(rounds.begin(), rounds.end());
    return rounds[rounds.size() / 2];
}

}  // namespace

int main() {
    OpenLog(L"overlay_bench");
    if (!LoadStandInCore()) std::printf("Stand-in core not loaded: the strip cannot be shown\n");
    Settings& settings = GetSettings();
    settings.VSync = false;
    settings.MaxFPS = 0;
    settings.ScalingFilter = UpscaleFilterBilinear;

    HWND gameWindow = MakeWindow(L"Overlay bench", 1920, 1080, true);
    HWND deviceWindow = MakeWindow(L"Device window", 64, 64, false);
    IDirect3D9Ex* d3d9 = nullptr;
    IDirect3DDevice9Ex* device9 = nullptr;
    if (!MakeDevice9(deviceWindow, &d3d9, &device9)) {
        std::printf("Direct3D 9Ex device could not be made\n");
        return 1;
    }
    auto* presenter = new Presenter();
    IDirect3DSurface9* image = nullptr;
    if (!presenter->Initialize(gameWindow, d3d9, D3DADAPTER_DEFAULT, device9) ||
        FAILED(
            device9->CreateRenderTarget(1920, 1080, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &image, nullptr))) {
        std::printf("Presenter or game image could not be made\n");
        return 1;
    }
    device9->ColorFill(image, nullptr, D3DCOLOR_XRGB(51, 102, 153));

    Overlay& overlay = GetOverlay();
    SharedState* shared = GetSharedState();
    auto present = [&] {
        // The deadline is put in the past, so the pacer does not wait: only the presenter's work is timed.
        presenter->nextDeadline = Now() - 2 * (presenter->counterFrequency / 160);
        if (shared) {
            shared->renderWidth = 1920;
            shared->renderHeight = 1080;
        }
        presenter->Present(image, nullptr, nullptr);
    };
    present();  // makes the swap chain, which sets the overlay up

    // 1 and 2 alternate, round by round, so that a change in the machine's load falls on both alike.
    std::vector<double> skippedRounds, closedRounds;
    for (int round = 0; round < kRounds * 2; ++round) {
        overlay.initialised = false;  // the per-frame call returns at its first check
        skippedRounds.push_back(TimeFrames(present));
        overlay.initialised = true;
        closedRounds.push_back(TimeFrames(present));
    }
    std::sort(skippedRounds.begin(), skippedRounds.end());
    std::sort(closedRounds.begin(), closedRounds.end());
    const double skipped = skippedRounds[skippedRounds.size() / 2];
    const double closed = closedRounds[closedRounds.size() / 2];
    std::printf("Presenter 1920x1080, overlay call skipped:      %7.3f ms per frame\n", skipped);
    std::printf("Presenter 1920x1080, overlay closed, no strip:  %7.3f ms per frame (%.3fx; goal <= 1.02x)\n", closed,
                skipped > 0 ? closed / skipped : 0.0);

    auto overlayAlone = [&] { overlay.Render(1920, 1080); };
    if (shared) {
        auto showStrip = [&] {
            shared->mainMenuShown = 1;
            shared->menuHeartbeat = GetTickCount();
        };
        const double strip = TimeFrames([&] {
            showStrip();
            present();
        });
        const double stripAlone = TimeFrames([&] {
            showStrip();
            overlayAlone();
        });
        shared->mainMenuShown = 0;
        std::printf("Presenter 1920x1080, language strip shown:      %7.3f ms per frame (Dear ImGui part %.3f ms)\n",
                    strip, stripAlone);
    }
    overlay.SetOpen(true);
    const double open = TimeFrames(present);
    const double openAlone = TimeFrames(overlayAlone);
    overlay.SetOpen(false);
    std::printf("Presenter 1920x1080, overlay open:              %7.3f ms per frame (Dear ImGui part %.3f ms)\n", open,
                openAlone);

    image->Release();
    delete presenter;
    device9->Release();
    d3d9->Release();
    DestroyWindow(gameWindow);
    DestroyWindow(deviceWindow);
    return 0;
}
