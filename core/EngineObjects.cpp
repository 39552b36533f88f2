/*
 * Finds live engine objects by name and reads or writes their script-visible properties, at fixed
 * layout offsets and through functions exported by Core.dll. A property access takes three steps:
 * the object's class chain is searched for the name, the property's own class is compared with the
 * expected one, and its offset becomes an address whose memory is checked before use. The
 * accessors copy values from or to that address; when a step fails they return a default or leave
 * the object alone. Exports are resolved at first use and kept in function-local statics, null
 * results included.
 */
#include "EngineObjects.h"

#include <windows.h>

#include <cstring>

#include "../shared/Log.h"
#include "EngineMemory.h"
#include "HookToolkit.h"
#include "LogOnce.h"

namespace kelvane {
namespace {

using namespace engine_layout;

// Bytes of an object header the core reads before calling an engine method on it.
constexpr size_t kObjectHeaderSize = kObjectClass + sizeof(void*);
// Bounds of a property walk on a damaged or foreign layout.
constexpr int kMaxStructDepth = 64;
// Ends the walk of a child list whose next pointers form a loop.
constexpr int kMaxFieldsPerStruct = 4096;
// Inclusive: an offset of exactly 1 MiB still passes ReadPropertyOffset.
constexpr int32_t kMaxPropertyOffset = 0x100000;
// Counts the terminating zero, as the engine's string count does.
constexpr int32_t kMaxStringCount = 0x100000;

using StaticFindObjectFn = UObject* (*)(UClass* objectClass, UObject* outer, const char* name, int32_t exactClass);
using GetNameFn = const char*(KELVANE_THISCALL*)(UObject* self);
using IsAFn = int32_t(KELVANE_THISCALL*)(UObject* self, UClass* objectClass);

// The cast is not checked against the export, so Fn has to agree with the parameters and calling
// convention encoded in the decorated name. A null export stays a null function pointer, which
// callers test before the call.
template <typename Fn>
Fn Bound(const char* module, const char* name) {
    return reinterpret_cast<Fn>(FindExport(module, name));
}

// A static member function, hence a plain function pointer without the thiscall convention that
// GetNameFn and IsAFn need.
StaticFindObjectFn StaticFindObject() {
    static const auto fn =
        Bound<StaticFindObjectFn>("Core.dll", "?StaticFindObject@UObject@@SAPAV1@PAVUClass@@PAV1@PBDH@Z");
    return fn;
}
GetNameFn GetName() {
    static const auto fn = Bound<GetNameFn>("Core.dll", "?GetName@UObject@@QBEPBDXZ");
    return fn;
}
IsAFn IsA() {
    static const auto fn = Bound<IsAFn>("Core.dll", "?IsA@UObject@@QBEHPAVUClass@@@Z");
    return fn;
}
// The export is the class object itself, not a pointer to it, so its address is used without a
// dereference.
UClass* ClassOfClasses() {
    static UClass* const object = static_cast<UClass*>(FindExport("Core.dll", "?PrivateStaticClass@UClass@@0V1@A"));
    return object;
}

// Covers the header up to and including the class pointer: 0x24 + 4 = 40 bytes in a 32-bit
// process.
bool IsObjectReadable(const void* object) { return IsReadableMemory(object, kObjectHeaderSize); }

constexpr EngineField<UObject*> kClassField{kObjectClass, "object class"};
constexpr EngineField<UObject*> kParentField{kStructParent, "struct parent"};
constexpr EngineField<UObject*> kChildrenField{kStructChildren, "struct children"};
constexpr EngineField<UObject*> kNextField{kFieldNext, "field next"};
constexpr EngineField<int32_t> kPropertyOffsetField{kPropertyOffset, "property offset"};
constexpr EngineField<uint32_t> kBoolMaskField{kBoolPropertyMask, "boolean property mask"};

// A failed read and a stored null both give null, so walks over parents and fields end the same
// way in either case.
UObject* ReadPointer(const void* object, const EngineField<UObject*>& field) {
    UObject* value = nullptr;
    return ReadField(object, field, value) ? value : nullptr;
}

// A struct's child list holds other fields besides properties; those are told apart by class name,
// as "IntProperty" or "StrProperty" contain the word.
bool ContainsProperty(const char* className) { return strstr(className, "Property") != nullptr; }

// The property of that name when it is of the expected property class; logs a mismatch once.
UProperty* FindTypedProperty(UObject* object, const char* name, const char* expectedClass) {
    // A name that is not found returns null without a log line here; only a wrong type is
    // reported. The class name must match exactly, since the accessors interpret the raw bytes by
    // it.
    UProperty* property = FindObjectProperty(object, name);
    if (!property) return nullptr;
    const char* actual = GetObjectClassName(property);
    if (strcmp(actual, expectedClass) != 0) {
        LogOnce("Engine property %s.%s is %s, not %s: skipped", GetObjectClassName(object), name, actual,
                expectedClass);
        return nullptr;
    }
    return property;
}

// The address of a property's value of the given size inside the object, when the memory is there.
uint8_t* PropertyValue(UObject* object, UProperty* property, size_t size, bool forWriting) {
    int32_t offset = -1;
    // Accepting null lets accessors pass the result of FindTypedProperty straight on and test only
    // the address they get back.
    if (!property) return nullptr;
    bool ok = ReadPropertyOffset(property, offset);
    uint8_t* value = reinterpret_cast<uint8_t*>(object) + offset;
    // If the offset could not be read, ok is already false and the address formed from -1 is
    // neither probed nor returned.
    ok = ok && (forWriting ? IsWritableMemory(value, size) : IsReadableMemory(value, size));
    if (!ok) {
        LogOnce("Engine property %s.%s is not in readable memory: skipped", GetObjectClassName(object),
                GetObjectName(property));
        return nullptr;
    }
    return value;
}

}  // namespace

// The array header holds only data, count and capacity, so the element size has to be passed with
// each call to these functions, and has to be the same for a given array each time.
EngineArrayAddFn EngineArrayAdd() {
    static const auto fn = Bound<EngineArrayAddFn>("Core.dll", "?Add@FArray@@QAEHHH@Z");
    return fn;
}
EngineArrayEmptyFn EngineArrayEmpty() {
    static const auto fn = Bound<EngineArrayEmptyFn>("Core.dll", "?Empty@FArray@@QAEXHH@Z");
    return fn;
}
EngineArrayInsertFn EngineArrayInsert() {
    static const auto fn = Bound<EngineArrayInsertFn>("Core.dll", "?Insert@FArray@@QAEXHHH@Z");
    return fn;
}

UObject* FindEngineObject(UClass* objectClass, const char* name) {
    StaticFindObjectFn find = StaticFindObject();
    if (!find || !name) return nullptr;
    // An outer of -1 is the engine's marker for any package, so the name needs no package prefix.
    // The final 0 also accepts objects of classes derived from objectClass.
    return find(objectClass, reinterpret_cast<UObject*>(intptr_t(-1)), name, 0);
}

UClass* FindClass(const char* name) {
    UClass* classOfClasses = ClassOfClasses();
    return classOfClasses ? FindEngineObject(classOfClasses, name) : nullptr;
}

UClass* GetFontClass() {
    // A missing font class is looked up (and logged) once, not at every font lookup.
    static UClass* const fontClass =
        static_cast<UClass*>(FindExport("Engine.dll", "?PrivateStaticClass@UFont@@0VUClass@@A"));
    return fontClass;
}

// Does not return null: an unusable object, export or text gives "", so callers can hand the
// result directly to strcmp, strstr or a log format.
const char* GetObjectName(UObject* object) {
    GetNameFn getName = GetName();
    if (!object || !getName || !IsObjectReadable(object)) return "";
    const char* name = ReadableText(getName(object));
    return name ? name : "";
}

// A class is an object too, so its name is read with the same function. An unreadable class
// pointer gives "", while a null object gives "null".
const char* GetObjectClassName(UObject* object) {
    if (!object) return "null";
    return GetObjectName(ReadPointer(object, kClassField));
}

bool IsPlausibleObject(UObject* object) {
    if (!object || !IsObjectReadable(object)) return false;
    UObject* objectClass = ReadPointer(object, kClassField);
    return objectClass && IsObjectReadable(objectClass);
}

bool IsObjectOfClass(UObject* object, UClass* objectClass) {
    IsAFn isA = IsA();
    // The engine's method follows the object's class pointer, so both headers are checked before
    // it is called.
    if (!object || !objectClass || !isA || !IsPlausibleObject(object)) return false;
    return isA(object, objectClass) != 0;
}

UObject* FirstChildField(UObject* structObject) { return ReadPointer(structObject, kChildrenField); }
UObject* NextField(UObject* field) { return ReadPointer(field, kNextField); }

// Writes offset only on success; a caller's preset of -1 survives a failed read or a value outside
// 0 to kMaxPropertyOffset.
bool ReadPropertyOffset(UProperty* property, int32_t& offset) {
    int32_t value = -1;
    if (!ReadField(property, kPropertyOffsetField, value) || value < 0 || value > kMaxPropertyOffset) return false;
    offset = value;
    return true;
}

// Searches the most derived class first, then its parents, so a property redeclared in a subclass
// hides the inherited one of the same name.
UProperty* FindObjectProperty(UObject* object, const char* name) {
    if (!object || !name || !IsObjectReadable(object)) return nullptr;
    UObject* structObject = ReadPointer(object, kClassField);
    for (int depth = 0; structObject && depth < kMaxStructDepth; ++depth) {
        if (!IsObjectReadable(structObject)) {
            LogOnce("Engine class chain of %s is not in readable memory: properties skipped", name);
            return nullptr;
        }
        UObject* field = FirstChildField(structObject);
        for (int count = 0; field && count < kMaxFieldsPerStruct; ++count, field = NextField(field)) {
            // An unreadable field ends only this struct's list, and the search goes on with the
            // parent. An unreadable struct, above, ends the whole search because its parent
            // pointer cannot be followed.
            if (!IsObjectReadable(field)) break;
            if (ContainsProperty(GetObjectClassName(field)) && _stricmp(GetObjectName(field), name) == 0) return field;
        }
        structObject = ReadPointer(structObject, kParentField);
    }
    return nullptr;
}

int32_t FindPropertyOffset(UObject* object, const char* name) {
    int32_t offset = -1;
    UProperty* property = FindObjectProperty(object, name);
    return property && ReadPropertyOffset(property, offset) ? offset : -1;
}

// Booleans share 32-bit words, one bit each, and the property holds the mask of its bit. With mask
// 0x4, a word of 0x6 gives 0x4, so true; a word of 0x3 gives 0, so false.
bool GetBoolProperty(UObject* object, const char* name) {
    UProperty* property = FindTypedProperty(object, name, "BoolProperty");
    uint32_t mask = 0, word = 0;
    uint8_t* value = PropertyValue(object, property, sizeof(uint32_t), false);
    // A null value also covers a null property, so this test has to come before the mask is read
    // from the property.
    if (!value || !ReadField(property, kBoolMaskField, mask)) return false;
    memcpy(&word, value, sizeof(word));
    return (word & mask) != 0;
}

void SetBoolProperty(UObject* object, const char* name, bool on) {
    UProperty* property = FindTypedProperty(object, name, "BoolProperty");
    uint32_t mask = 0, word = 0;
    uint8_t* value = PropertyValue(object, property, sizeof(uint32_t), true);
    if (!value || !ReadField(property, kBoolMaskField, mask)) return;
    memcpy(&word, value, sizeof(word));
    // Changes only this property's bit and keeps its neighbours in the word: with mask 0x4,
    // switching off turns 0x5 into 0x1.
    word = on ? (word | mask) : (word & ~mask);
    memcpy(value, &word, sizeof(word));
}

float GetFloatProperty(UObject* object, const char* name, float fallback) {
    UProperty* property = FindTypedProperty(object, name, "FloatProperty");
    uint8_t* value = PropertyValue(object, property, sizeof(float), false);
    if (!value) return fallback;
    float result;
    memcpy(&result, value, sizeof(result));
    return result;
}

// The view points at the engine's own storage. It owns nothing and can go stale once the array is
// grown or emptied.
EngineArrayView GetArrayProperty(UObject* object, const char* name) {
    UProperty* property = FindTypedProperty(object, name, "ArrayProperty");
    uint8_t* value = PropertyValue(object, property, sizeof(EngineArray), false);
    if (!value) return {nullptr, 0};
    EngineArray array;
    memcpy(&array, value, sizeof(array));
    // Elements are taken to be 4 bytes wide, so a count of 10 needs 40 readable bytes. An empty
    // array passes without a check of its data pointer, which the caller must not follow.
    if (array.count < 0 || (array.count > 0 && !IsReadableMemory(array.data, size_t(array.count) * sizeof(uint32_t)))) {
        LogOnce("Engine array %s.%s is not in readable memory: skipped", GetObjectClassName(object), name);
        return {nullptr, 0};
    }
    return {array.data, array.count};
}

std::string GetStringProperty(UObject* object, const char* name) {
    UProperty* property = FindTypedProperty(object, name, "StrProperty");
    uint8_t* value = PropertyValue(object, property, sizeof(EngineArray), false);
    if (!value) return {};
    EngineArray string;
    memcpy(&string, value, sizeof(string));
    if (!string.data || string.count <= 0) return {};
    if (string.count > kMaxStringCount || !IsReadableMemory(string.data, size_t(string.count))) {
        LogOnce("Engine string %s.%s is not in readable memory: skipped", GetObjectClassName(object), name);
        return {};
    }
    const char* characters = static_cast<const char*>(string.data);
    // The count includes the terminating zero, so "hello" is stored with 6 and at most 5
    // characters are taken. An earlier zero ends the text sooner, and a count of 1 gives an empty
    // string.
    return std::string(characters, strnlen(characters, size_t(string.count - 1)));
}

void SetStringProperty(UObject* object, const char* name, const char* text) {
    EngineArrayAddFn add = EngineArrayAdd();
    UProperty* property = FindTypedProperty(object, name, "StrProperty");
    uint8_t* value = PropertyValue(object, property, sizeof(EngineArray), true);
    if (!value || !add) return;
    // Growing the engine's buffer may free it: text may point into it (or into other engine storage), so
    // it is copied before the engine is asked for room.
    std::string copy = text ? text : "";
    // Works on the live header inside the object, not on a copy, because the engine updates data,
    // count and capacity in place.
    auto* string = reinterpret_cast<EngineArray*>(value);
    // Add appends after the current count, so the count is reset to make the new text start at
    // index 0. For "abc" it then adds 4 elements, and the count must come out as 4.
    string->count = 0;
    add(string, int32_t(copy.size() + 1), 1);
    if (string->count != int32_t(copy.size() + 1) || !IsWritableMemory(string->data, copy.size() + 1)) {
        LogOnce("Engine string %s.%s could not be grown: skipped", GetObjectClassName(object), name);
        return;
    }
    memcpy(string->data, copy.c_str(), copy.size() + 1);
}

bool InsertArrayItem(UObject* object, const char* arrayName, int32_t index, uint32_t item) {
    EngineArrayInsertFn insert = EngineArrayInsert();
    UProperty* property = FindTypedProperty(object, arrayName, "ArrayProperty");
    uint8_t* value = PropertyValue(object, property, sizeof(EngineArray), true);
    if (!value || !insert) return false;
    auto* array = reinterpret_cast<EngineArray*>(value);
    if (array->count < 0) return false;
    // With 3 elements, an index of -1 or 7 becomes 3, the position just after the last one.
    if (index < 0 || index > array->count) index = array->count;
    int32_t before = array->count;
    insert(array, index, 1, int32_t(sizeof(uint32_t)));
    // The data pointer is read only after the insertion, which may have moved the buffer. Index 2
    // lies 8 bytes into it.
    uint8_t* slot = static_cast<uint8_t*>(array->data) + size_t(index) * sizeof(uint32_t);
    if (array->count != before + 1 || !IsWritableMemory(slot, sizeof(uint32_t))) {
        LogOnce("Engine array %s.%s could not be grown: skipped", GetObjectClassName(object), arrayName);
        return false;
    }
    memcpy(slot, &item, sizeof(item));
    return true;
}

}  // namespace kelvane

namespace kelvane {

// For the script bridge's own property accessors, so that they take the same checks as the ones above.
UProperty* FindPropertyOfClass(UObject* object, const char* name, const char* propertyClass) {
    // FindTypedProperty and PropertyValue have internal linkage, so other source files reach them
    // through these two forwarders.
    return FindTypedProperty(object, name, propertyClass);
}
uint8_t* PropertyValueAddress(UObject* object, UProperty* property, size_t size, bool forWriting) {
    return PropertyValue(object, property, size, forWriting);
}

}  // namespace kelvane
