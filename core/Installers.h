#pragma once
// The core's feature installers, run once at start-up in this order after the hooking library started.

namespace kelvane {

void InstallEngineConfigOverrides();
void InstallWindowHooks();
void InstallCanvasHooks();
void InstallFOVHooks();
void InstallMouseHooks();
void InstallIntroSkipHooks();
void InstallMenuCursorHooks();
void InstallTickRateHooks();
void InstallFontTextureHooks();
void InstallMovieHooks();
void InstallSaveBackup();
void InstallGamepadBindingHooks();

}  // namespace kelvane
