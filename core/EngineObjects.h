#pragma once
// Live objects of the engine and its script classes: lookups by name, class tests and the script-visible
// properties of an object, read and written at the engine build's layout. Every access is checked first:
// an engine whose layout differs makes these return their defaults (with one log line), never crash.
#include <cstdint>
#include <string>

#include "HookToolkit.h"

namespace kelvane {

// Engine objects are opaque to the core; classes, properties and functions are objects too.
struct UObject;
using UClass = UObject;
using UProperty = UObject;
using UFunction = UObject;

// Byte offsets of the engine build's object layout.
namespace engine_layout {
constexpr size_t kObjectClass = 0x24;        // any object: its class
constexpr size_t kStructParent = 0x28;       // class or function: parent struct, null at the root
constexpr size_t kStructChildren = 0x40;     // class or function: first child field
constexpr size_t kFieldNext = 0x2C;          // field: next field of the same struct
constexpr size_t kPropertyOffset = 0x34;     // property: value offset in the object or parameter block
constexpr size_t kBoolPropertyMask = 0x64;   // boolean property: its bit mask
constexpr size_t kFunctionParmsSize = 0x6C;  // function: parameter block size (uint16)
}  // namespace engine_layout

// An engine dynamic array: {data, count, capacity}; an engine string counts its terminating zero.
struct EngineArray {
    void* data;
    int32_t count;
    int32_t capacity;
};
struct EngineArrayView {
    void* data;
    int32_t count;
};

// The engine's own functions on its dynamic arrays (Core.dll's FArray), called with the array header as the
// object; looked up once, null when the export is missing (logged once).
using EngineArrayAddFn = int32_t(KELVANE_THISCALL*)(EngineArray* self, int32_t count, int32_t elementSize);
using EngineArrayEmptyFn = void(KELVANE_THISCALL*)(EngineArray* self, int32_t elementSize, int32_t slack);
using EngineArrayInsertFn = void(KELVANE_THISCALL*)(EngineArray* self, int32_t index, int32_t count,
                                                    int32_t elementSize);
EngineArrayAddFn EngineArrayAdd();      // grows by count elements, returns the index of the first one
EngineArrayEmptyFn EngineArrayEmpty();  // empties, keeping room for slack elements
EngineArrayInsertFn EngineArrayInsert();

UObject* FindEngineObject(UClass* objectClass, const char* name);
UClass* FindClass(const char* name);
UClass* GetFontClass();
// The object's name ("" for a null object or an unusable engine), and its class's name ("null" for null).
const char* GetObjectName(UObject* object);
const char* GetObjectClassName(UObject* object);
bool IsObjectOfClass(UObject* object, UClass* objectClass);

// The first child field (walking from the object's class up to the root) that is a property of that name,
// ignoring case; null when there is none. Each (class, name) is walked once and then kept.
UProperty* FindObjectProperty(UObject* object, const char* name);
int32_t FindPropertyOffset(UObject* object, const char* name);
bool GetBoolProperty(UObject* object, const char* name);
void SetBoolProperty(UObject* object, const char* name, bool value);
float GetFloatProperty(UObject* object, const char* name, float fallback);
EngineArrayView GetArrayProperty(UObject* object, const char* name);
std::string GetStringProperty(UObject* object, const char* name);
void SetStringProperty(UObject* object, const char* name, const char* text);
// Inserts one 4-byte element at index (below 0 or past the end: appends); false when it cannot.
bool InsertArrayItem(UObject* object, const char* arrayName, int32_t index, uint32_t value);

// True when the object's header and its class's header are in readable memory, before an engine method that
// walks them is called on it.
bool IsPlausibleObject(UObject* object);

// For the script bridge: the name of a field, the first child of a struct, the next field, a property's offset.
UObject* FirstChildField(UObject* structObject);
UObject* NextField(UObject* field);
bool ReadPropertyOffset(UProperty* property, int32_t& offset);
// The property of that name when it is of that property class (a mismatch is logged once), and the address
// of its value of size bytes in the object when that memory is readable (or writable); null otherwise.
UProperty* FindPropertyOfClass(UObject* object, const char* name, const char* propertyClass);
uint8_t* PropertyValueAddress(UObject* object, UProperty* property, size_t size, bool forWriting);
// Both at once, with the property's offset as its class resolved it.
uint8_t* FindPropertyValue(UObject* object, const char* name, const char* propertyClass, size_t size, bool forWriting);

}  // namespace kelvane
