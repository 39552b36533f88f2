#pragma once
// The engine's configuration: its live configuration cache (when it answers as expected) and its INI file
// "Varn.ini", which every change also goes to, so that it holds at the next start.
#include <cstdint>
#include <string>

namespace kelvane {

// The engine's configuration cache object, or null (export missing, pointer still null or unreadable).
void* GetConfigCache();
// Decided once, on first need: the cache answers the engine class read as expected.
bool IsConfigCacheUsable();
// Reads a value from the live cache; false without a usable cache (the INI file is never read).
bool GetEngineString(const char* section, const char* key, char* buffer, int32_t bufferSize);
// Sets a value in the live cache when usable, then in "Varn.ini" ("True"/"False" for a boolean).
void SetEngineBool(const char* section, const char* key, bool value);
void SetEngineString(const char* section, const char* key, const char* value);
// Writes one key of "Varn.ini" in the game's folder.
void WriteGameIni(const char* section, const char* key, const char* value);
// Each byte becomes one 16-bit unit.
std::wstring WidenAscii(const char* text);

}  // namespace kelvane
