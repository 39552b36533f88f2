/*
 * Applies engine settings both to the running engine and to Varn.ini. The live side calls the
 * engine's cache object by position in its virtual function table, which holds only for the
 * expected layout, so IsConfigCacheUsable first makes a trial read and keeps the verdict for the
 * process. Reads depend on that verdict, while the setters write the file whatever it is.
 */
#include "EngineConfig.h"

#include <windows.h>

#include "../shared/Log.h"
#include "../shared/Paths.h"
#include "EngineMemory.h"
#include "HookToolkit.h"
#include "Installers.h"
#include "LogOnce.h"

namespace kelvane {
namespace {

// Positions in the cache's table of virtual functions.
constexpr int kGetString = 4;
constexpr int kSetBool = 10;
constexpr int kSetString = 13;
// Must remain the highest position in use: VirtualSlot checks that the table is readable up to
// here and then indexes it without a bounds test. Position 13 means 14 entries.
constexpr int kHighestSlot = kSetString;

using GetStringFn = int32_t(KELVANE_THISCALL*)(void* cache, const char* section, const char* key, char* out,
                                               int32_t size, const char* file);
using SetBoolFn = void(KELVANE_THISCALL*)(void* cache, const char* section, const char* key, int32_t value,
                                          const char* file);
using SetStringFn = void(KELVANE_THISCALL*)(void* cache, const char* section, const char* key, const char* value,
                                            const char* file);

// The export is the address of a pointer variable, so offset 0 reads that pointer. The cache
// object in turn begins with the pointer to its function table.
constexpr EngineField<void*> kExportedCache{0, "engine config cache pointer"};
constexpr EngineField<void**> kCacheTable{0, "engine config cache table"};

enum class Usability { Undecided, NotUsable, Usable };
Usability g_usability = Usability::Undecided;

void* const* GConfigExport() {
    static void* const* const address =
        static_cast<void* const*>(FindExport("Core.dll", "?GConfig@@3PAVFConfigCache@@A"));
    return address;
}

// The function at a position of the cache's table, or null when the table or the entry is not usable code.
void* VirtualSlot(void* cache, int position) {
    void** table = nullptr;
    if (!ReadField(cache, kCacheTable, table) || !IsReadableMemory(table, sizeof(void*) * (kHighestSlot + 1)))
        return nullptr;
    void* function = table[position];
    return IsExecutableAddress(function) ? function : nullptr;
}

}  // namespace

// Only the export's address is remembered; the pointer is read anew on each call, so a change of
// cache object is noticed.
void* GetConfigCache() {
    void* const* exported = GConfigExport();
    void* cache = nullptr;
    if (!exported || !ReadField(exported, kExportedCache, cache)) return nullptr;
    return cache;
}

bool IsConfigCacheUsable() {
    if (g_usability != Usability::Undecided) return g_usability == Usability::Usable;
    // Stored before the checks so that every early return leaves a final verdict. A cache pointer
    // that is still null on the first call therefore rules the live cache out for the rest of the
    // process.
    g_usability = Usability::NotUsable;
    void* cache = GetConfigCache();
    if (!cache) return false;
    char buffer[64] = {};
    auto getString = reinterpret_cast<GetStringFn>(VirtualSlot(cache, kGetString));
    // The setters cannot be tried without altering the configuration, so they are only checked to
    // be executable code; the read below is the real test.
    bool tableUsable = VirtualSlot(cache, kSetBool) && VirtualSlot(cache, kSetString);
    // The text must match as well, since a different function at this position could also return a
    // non-zero value.
    if (getString && tableUsable && getString(cache, "Engine.Engine", "GameEngine", buffer, sizeof(buffer), nullptr) &&
        strncmp(buffer, "Engine.GameEngine", sizeof(buffer)) == 0) {
        g_usability = Usability::Usable;
    }
    Log("Engine config cache %s",
        g_usability == Usability::Usable ? "validated" : "layout NOT recognised \xE2\x80\x93 using Varn.ini only");
    return g_usability == Usability::Usable;
}

bool GetEngineString(const char* section, const char* key, char* buffer, int32_t bufferSize) {
    if (!buffer || bufferSize <= 0 || !IsConfigCacheUsable()) return false;
    void* cache = GetConfigCache();
    auto getString = reinterpret_cast<GetStringFn>(VirtualSlot(cache, kGetString));
    return getString && getString(cache, section, key, buffer, bufferSize, nullptr) != 0;
}

void SetEngineBool(const char* section, const char* key, bool value) {
    if (IsConfigCacheUsable()) {
        void* cache = GetConfigCache();
        // The slot is checked again on each call. If it fails, only the live change is skipped and
        // the file is still written.
        if (auto setBool = reinterpret_cast<SetBoolFn>(VirtualSlot(cache, kSetBool)))
            setBool(cache, section, key, value ? 1 : 0, nullptr);
    }
    WriteGameIni(section, key, value ? "True" : "False");
}

void SetEngineString(const char* section, const char* key, const char* value) {
    if (!section || !key) return;
    // The engine's function receives this pointer directly, so a null value is turned into empty
    // text first.
    if (!value) value = "";
    if (IsConfigCacheUsable()) {
        void* cache = GetConfigCache();
        if (auto setString = reinterpret_cast<SetStringFn>(VirtualSlot(cache, kSetString)))
            setString(cache, section, key, value, nullptr);
    }
    WriteGameIni(section, key, value);
}

void WriteGameIni(const char* section, const char* key, const char* value) {
    std::wstring path = ProfileFilePath(BaseFolder(), L"Varn.ini");
    if (path.empty()) {
        LogOnceFor("game ini path",
                   "Varn.ini has no usable path beside the executable (folder of %u characters): "
                   "engine settings are not written to it",
                   static_cast<unsigned>(BaseFolder().size()));
        return;
    }
    // Needs a full path, because Windows looks for a bare file name in its own directory. The
    // strings passed are never null, so this call cannot delete a key or section, which is what a
    // null value or key would do.
    WritePrivateProfileStringW(WidenAscii(section).c_str(), WidenAscii(key).c_str(), WidenAscii(value).c_str(),
                               path.c_str());
}

std::wstring WidenAscii(const char* text) {
    std::wstring wide;
    // Going through unsigned char prevents sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9.
    // Null text gives an empty string.
    for (const char* c = text ? text : ""; *c; ++c) wide.push_back(wchar_t(static_cast<unsigned char>(*c)));
    return wide;
}

// Runs at each start, so values edited by hand in Varn.ini for these four keys are overwritten.
void InstallEngineConfigOverrides() {
    SetEngineBool("WinDrv.WindowsClient", "StartupFullscreen", false);
    SetEngineBool("D3DDrv.D3DRenderDevice", "UseFullscreen", false);
    SetEngineBool("D3DDrv.D3DRenderDevice", "ReduceMouseLag", false);
    SetEngineBool("D3DDrv.D3DRenderDevice", "Use32BitTextures", true);
}

}  // namespace kelvane
