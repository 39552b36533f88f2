#pragma once
// The one way the core touches the engine's memory. The engine's objects lie outside our control: a build with
// another layout, a smaller object or a stray pointer must make the core skip a feature with a log line, never
// crash the game.
//
// How to use it:
//   1. Describe each field once, next to the code that uses it (name it as the log line should):
//        constexpr EngineField<int32_t> kViewportWidth{0x88, "viewport width"};
//        constexpr EngineField<void*> kControllerPage{0x1C, "controller page", "GUIController"};
//      The third value, when given, is the engine class the object must be of (or derive from).
//   2. Read and write only through ReadField / WriteField:
//        int32_t width = 0;
//        if (!ReadField(viewport, kViewportWidth, width)) return;  // logged once; skip the feature
//        WriteField(viewport, kViewportWidth, 1280);
//      Both check the object (readable or writable bytes, its class) before touching it and write a failure
//      to the log once per field, so a caller only decides what to skip. A null object fails without a log
//      line: "no viewport" is an ordinary state, the caller's to handle.
//   3. Bulk data the engine points at (array contents, strings) is checked with IsReadableMemory /
//      IsWritableMemory / ReadableText before use.
// Never cast an engine pointer plus an offset by hand.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace kelvane {

// True when every byte of [address, address + size) is committed memory of this process that can be read
// (or written), and not a guard page.
bool IsReadableMemory(const void* address, size_t size);
bool IsWritableMemory(const void* address, size_t size);
// True when address lies in committed executable memory.
bool IsExecutableAddress(const void* address);
// text when it is a NUL-terminated string in readable memory of at most maxLength characters, else null.
const char* ReadableText(const char* text, size_t maxLength = 1024);

// While one exists on this thread, memory checks remember the regions they found (a few at most), so an
// object's memory is queried once per pass and not once per field. A pass is one engine call into the core
// (a GUI tick, a key event): between passes the engine may free anything, so each pass starts afresh. Nested
// passes belong to the outermost one.
class EngineAccessPass {
public:
    EngineAccessPass();
    ~EngineAccessPass();
    EngineAccessPass(const EngineAccessPass&) = delete;
    EngineAccessPass& operator=(const EngineAccessPass&) = delete;
};
// Called after the core let engine code run inside a pass (a script function, the engine's array functions):
// that code may have freed or moved memory, so the regions found before are queried again.
void ForgetCheckedMemory();

// A field of an engine object: its byte offset, its name for the log, and the engine class the object must be
// of (null when no class is expected).
template <typename T>
struct EngineField {
    static_assert(std::is_trivially_copyable_v<T>, "engine fields are plain values");
    size_t offset;
    const char* name;
    const char* objectClass = nullptr;
};

// The check behind ReadField and WriteField: whether the object can be accessed at [offset, offset + size)
// (and is of objectClass when one is named); logs the first failure for each field name.
bool CheckEngineField(const void* object, size_t offset, size_t size, const char* name, const char* objectClass,
                      bool forWriting);

// Reads the field; false (value untouched, logged once) when the object is null, too small, unreadable or of
// another class.
template <typename T>
bool ReadField(const void* object, const EngineField<T>& field, T& value) {
    if (!CheckEngineField(object, field.offset, sizeof(T), field.name, field.objectClass, false)) return false;
    memcpy(&value, static_cast<const uint8_t*>(object) + field.offset, sizeof(T));
    return true;
}

// Writes the field; false (nothing written, logged once) under the same conditions, or read-only memory.
template <typename T>
bool WriteField(void* object, const EngineField<T>& field, const T& value) {
    if (!CheckEngineField(object, field.offset, sizeof(T), field.name, field.objectClass, true)) return false;
    memcpy(static_cast<uint8_t*>(object) + field.offset, &value, sizeof(T));
    return true;
}

}  // namespace kelvane
