/*
 * Finds engine objects and reads or changes their properties by name, through functions exported
 * by the engine's DLLs and the offsets in engine_layout. An accessor first resolves the name
 * against the object's class; the walk along the class chain runs once per class and name, and its
 * result is kept in a map under a mutex. The accessor then requires the exact property class and
 * turns the offset into an address whose memory has been checked. Where the engine resizes an
 * array or string, the remembered regions are dropped before the new block is checked and filled.
 * Failures end in null, false, an empty value or the caller's fallback.
 */
#include "EngineObjects.h"

#include <windows.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>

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
// Also ends a list whose next pointers form a loop; with the depth limit, one walk visits at most
// 64 * 4096 = 262144 fields.
constexpr int kMaxFieldsPerStruct = 4096;
constexpr int32_t kMaxPropertyOffset = 0x100000;
// Counted in bytes with the terminator, so the longest text accepted is 1048575 characters.
constexpr int32_t kMaxStringCount = 0x100000;

using StaticFindObjectFn = UObject* (*)(UClass* objectClass, UObject* outer, const char* name, int32_t exactClass);
using GetNameFn = const char*(KELVANE_THISCALL*)(UObject* self);
using IsAFn = int32_t(KELVANE_THISCALL*)(UObject* self, UClass* objectClass);

// The cast checks nothing: Fn has to match the signature and calling convention encoded in the
// decorated name. Callers test the result for null before they use it.
template <typename Fn>
Fn Bound(const char* module, const char* name) {
    return reinterpret_cast<Fn>(FindExport(module, name));
}

// The decorated name marks a static member function, hence the plain function pointer; GetName and
// IsA are ordinary members and take the object as their this pointer. The local static makes the
// export lookup run once, and a null result is kept as well.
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
// The export is the class object itself and not a pointer to it, so its address is used without
// being dereferenced.
UClass* ClassOfClasses() {
    static UClass* const object = static_cast<UClass*>(FindExport("Core.dll", "?PrivateStaticClass@UClass@@0V1@A"));
    return object;
}

bool IsObjectReadable(const void* object) { return IsReadableMemory(object, kObjectHeaderSize); }

// None of these fields names an expected engine class. For kClassField that is essential: the
// class check in CheckEngineField reads this very field through IsPlausibleObject, so naming a
// class here would make it call itself without end.
constexpr EngineField<UObject*> kClassField{kObjectClass, "object class"};
constexpr EngineField<UObject*> kParentField{kStructParent, "struct parent"};
constexpr EngineField<UObject*> kChildrenField{kStructChildren, "struct children"};
constexpr EngineField<UObject*> kNextField{kFieldNext, "field next"};
constexpr EngineField<int32_t> kPropertyOffsetField{kPropertyOffset, "property offset"};
constexpr EngineField<uint32_t> kBoolMaskField{kBoolPropertyMask, "boolean property mask"};

// A null stored in the field and a field that cannot be read both give null, so a loop that
// follows these pointers ends in either case.
UObject* ReadPointer(const void* object, const EngineField<UObject*>& field) {
    UObject* value = nullptr;
    return ReadField(object, field, value) ? value : nullptr;
}

// Matches any class name that contains the word, such as BoolProperty or StrProperty; upper and
// lower case matter here.
bool ContainsProperty(const char* className) { return strstr(className, "Property") != nullptr; }

// A property as a class resolves a name: found once by the walk and kept, since a class object never changes
// its layout while the game runs. Its own class name, value offset and (for a boolean) bit mask are fixed too.
struct ResolvedProperty {
    UProperty* property = nullptr;  // null: the class has no property of that name
    std::string className;
    int32_t offset = -1;  // -1 when it could not be read
    uint32_t boolMask = 0;
    // False for a property that is not a boolean and for a mask that could not be read. The
    // boolean accessors then leave the value alone, so a mask of 0 is not mistaken for a real one.
    bool boolMaskRead = false;
};

// The walk of the property table: from the class up to the root, the first field of that name whose class
// is a property class.
UProperty* WalkProperties(UObject* structObject, const char* name) {
    // The walk starts at the most derived class, so a property declared there hides one of the
    // same name in a parent.
    for (int depth = 0; structObject && depth < kMaxStructDepth; ++depth) {
        if (!IsObjectReadable(structObject)) {
            LogOnce("Engine class chain of %s is not in readable memory: properties skipped", name);
            return nullptr;
        }
        UObject* field = FirstChildField(structObject);
        for (int count = 0; field && count < kMaxFieldsPerStruct; ++count, field = NextField(field)) {
            // An unreadable field ends only this struct's list; the walk goes on with the parent.
            if (!IsObjectReadable(field)) break;
            if (ContainsProperty(GetObjectClassName(field)) && _stricmp(GetObjectName(field), name) == 0) return field;
        }
        structObject = ReadPointer(structObject, kParentField);
    }
    return nullptr;
}

// The property of that name as the object's class resolves it; null for a null or unreadable object.
const ResolvedProperty* ResolveProperty(UObject* object, const char* name) {
    if (!object || !name || !IsObjectReadable(object)) return nullptr;
    // The class, not the object, is part of the key, so objects of one class share the same entry.
    UObject* objectClass = ReadPointer(object, kClassField);
    if (!objectClass) return nullptr;
    std::string key = name;
    // Lower-cases ASCII letters only, to match the case-insensitive comparison in WalkProperties:
    // "bHidden" and "BHIDDEN" both become "bhidden" and share one entry.
    for (char& c : key) c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    static std::mutex mutex;
    static std::map<std::pair<UObject*, std::string>, ResolvedProperty> resolved;
    // The lock is held during the walk as well. The mutex is not recursive, so nothing called from
    // here on may come back to ResolveProperty.
    std::lock_guard<std::mutex> lock(mutex);
    auto found = resolved.find({objectClass, key});
    if (found != resolved.end()) return &found->second;
    // A name the class does not have is stored too, with a null property, so that the whole chain
    // is not walked again at the next request.
    ResolvedProperty entry;
    entry.property = WalkProperties(objectClass, name);
    if (entry.property) {
        entry.className = GetObjectClassName(entry.property);
        // When this read fails the offset stays -1, which PropertyValue and FindPropertyOffset
        // treat as unknown.
        ReadPropertyOffset(entry.property, entry.offset);
        entry.boolMaskRead = entry.className == "BoolProperty" &&
                             ReadField(entry.property, kBoolMaskField, entry.boolMask);
    }
    // Entries are never erased, so the address handed out stays valid.
    return &resolved.emplace(std::make_pair(objectClass, std::move(key)), std::move(entry)).first->second;
}

// The property of that name when it is of the expected property class; logs a mismatch once.
const ResolvedProperty* FindTypedProperty(UObject* object, const char* name, const char* expectedClass) {
    const ResolvedProperty* resolved = ResolveProperty(object, name);
    // A missing property is not logged here; only one of another class is.
    if (!resolved || !resolved->property) return nullptr;
    // The names have to be equal: a property class derived from the expected one is refused,
    // because the accessors rely on the exact layout of the value.
    if (resolved->className != expectedClass) {
        LogOnce("Engine property %s.%s is %s, not %s: skipped", GetObjectClassName(object), name,
                resolved->className.c_str(), expectedClass);
        return nullptr;
    }
    return resolved;
}

void LogUnreadableValue(UObject* object, UProperty* property) {
    LogOnce("Engine property %s.%s is not in readable memory: skipped", GetObjectClassName(object),
            GetObjectName(property));
}

// The address of a property's value of the given size inside the object, when the memory is there.
uint8_t* PropertyValue(UObject* object, UProperty* property, size_t size, bool forWriting) {
    int32_t offset = -1;
    if (!property) return nullptr;
    bool ok = ReadPropertyOffset(property, offset);
    uint8_t* value = reinterpret_cast<uint8_t*>(object) + offset;
    // The test of ok comes first, so an address computed from the offset -1 is never checked or
    // handed out.
    ok = ok && (forWriting ? IsWritableMemory(value, size) : IsReadableMemory(value, size));
    if (!ok) {
        LogUnreadableValue(object, property);
        return nullptr;
    }
    return value;
}

// The same for a resolved property, whose offset is known.
uint8_t* PropertyValue(UObject* object, const ResolvedProperty* resolved, size_t size, bool forWriting) {
    // Accepting null lets callers pass the result of FindTypedProperty straight in and test only
    // the address they get back.
    if (!resolved) return nullptr;
    uint8_t* value = reinterpret_cast<uint8_t*>(object) + resolved->offset;
    bool ok = resolved->offset >= 0 && (forWriting ? IsWritableMemory(value, size) : IsReadableMemory(value, size));
    if (!ok) {
        LogUnreadableValue(object, resolved->property);
        return nullptr;
    }
    return value;
}

}  // namespace

// This and the two getters below return engine member functions that take the array as their this
// pointer. They may replace the array's block, so pointers into the old data must not be used
// after a call.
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
    return find(objectClass, reinterpret_cast<UObject*>(intptr_t(-1)), name, 0);
}

// A class is itself an engine object whose class is the class of classes, so it is found like any
// other object, with that as the wanted class.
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

// Returns an empty string and not null on failure, so callers can compare or print the result
// directly. A found name is the engine's own text, not a copy; ResolveProperty copies it into a
// std::string to keep it.
const char* GetObjectName(UObject* object) {
    GetNameFn getName = GetName();
    if (!object || !getName || !IsObjectReadable(object)) return "";
    const char* name = ReadableText(getName(object));
    return name ? name : "";
}

const char* GetObjectClassName(UObject* object) {
    // A null object reads "null" in log lines, while an unreadable object or class pointer gives
    // an empty name.
    if (!object) return "null";
    return GetObjectName(ReadPointer(object, kClassField));
}

// Checks two levels, the object's header and the header of the class it points to, since a stray
// pointer may lead to readable bytes that hold no valid class pointer.
bool IsPlausibleObject(UObject* object) {
    if (!object || !IsObjectReadable(object)) return false;
    UObject* objectClass = ReadPointer(object, kClassField);
    return objectClass && IsObjectReadable(objectClass);
}

bool IsObjectOfClass(UObject* object, UClass* objectClass) {
    IsAFn isA = IsA();
    // The engine's IsA follows the object's pointers without checks of its own, so the
    // plausibility test has to come before the call.
    if (!object || !objectClass || !isA || !IsPlausibleObject(object)) return false;
    return isA(object, objectClass) != 0;
}

UObject* FirstChildField(UObject* structObject) { return ReadPointer(structObject, kChildrenField); }
UObject* NextField(UObject* field) { return ReadPointer(field, kNextField); }

bool ReadPropertyOffset(UProperty* property, int32_t& offset) {
    int32_t value = -1;
    // offset is written only on success, so a caller's initial -1 survives a failure. Both 0 and
    // 0x100000 are accepted.
    if (!ReadField(property, kPropertyOffsetField, value) || value < 0 || value > kMaxPropertyOffset) return false;
    offset = value;
    return true;
}

UProperty* FindObjectProperty(UObject* object, const char* name) {
    const ResolvedProperty* resolved = ResolveProperty(object, name);
    return resolved ? resolved->property : nullptr;
}

// Gives -1 for a null object, an unknown name and an offset that could not be read; the property
// may be of any class.
int32_t FindPropertyOffset(UObject* object, const char* name) {
    const ResolvedProperty* resolved = ResolveProperty(object, name);
    return resolved && resolved->property ? resolved->offset : -1;
}

bool GetBoolProperty(UObject* object, const char* name) {
    const ResolvedProperty* property = FindTypedProperty(object, name, "BoolProperty");
    uint32_t word = 0;
    uint8_t* value = PropertyValue(object, property, sizeof(uint32_t), false);
    // value has to be tested first: it is null whenever property is, and property is dereferenced
    // right after. An unreadable boolean counts as false.
    if (!value || !property->boolMaskRead) return false;
    memcpy(&word, value, sizeof(word));
    // A boolean is one bit of a 32-bit word shared with others: with mask 0x4, the word 0x6 gives
    // true and 0x3 gives false.
    return (word & property->boolMask) != 0;
}

void SetBoolProperty(UObject* object, const char* name, bool on) {
    const ResolvedProperty* property = FindTypedProperty(object, name, "BoolProperty");
    uint32_t word = 0;
    uint8_t* value = PropertyValue(object, property, sizeof(uint32_t), true);
    if (!value || !property->boolMaskRead) return;
    uint32_t mask = property->boolMask;
    memcpy(&word, value, sizeof(word));
    // Only the masked bit changes: with word 0x6 and mask 0x4, switching off gives 0x2, and the
    // neighbouring boolean in bit 0x2 is kept.
    word = on ? (word | mask) : (word & ~mask);
    memcpy(value, &word, sizeof(word));
}

float GetFloatProperty(UObject* object, const char* name, float fallback) {
    const ResolvedProperty* property = FindTypedProperty(object, name, "FloatProperty");
    uint8_t* value = PropertyValue(object, property, sizeof(float), false);
    // The fallback stands for every failure: no such property, another property class or
    // unreadable memory.
    if (!value) return fallback;
    float result;
    memcpy(&result, value, sizeof(result));
    return result;
}

EngineArrayView GetArrayProperty(UObject* object, const char* name) {
    const ResolvedProperty* property = FindTypedProperty(object, name, "ArrayProperty");
    uint8_t* value = PropertyValue(object, property, sizeof(EngineArray), false);
    if (!value) return {nullptr, 0};
    EngineArray array;
    memcpy(&array, value, sizeof(array));
    // Items are taken to be 4 bytes each, so a count of 3 needs 12 readable bytes. With a count of
    // 0 the data pointer is not checked and may be null.
    if (array.count < 0 || (array.count > 0 && !IsReadableMemory(array.data, size_t(array.count) * sizeof(uint32_t)))) {
        LogOnce("Engine array %s.%s is not in readable memory: skipped", GetObjectClassName(object), name);
        return {nullptr, 0};
    }
    // The view points into the engine's own block, so it must not be used after the array has been
    // resized.
    return {array.data, array.count};
}

std::string GetStringProperty(UObject* object, const char* name) {
    const ResolvedProperty* property = FindTypedProperty(object, name, "StrProperty");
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
    // count includes the terminator: "Varn" has a count of 5, so at most 4 characters are searched
    // for an earlier NUL.
    return std::string(characters, strnlen(characters, size_t(string.count - 1)));
}

void SetStringProperty(UObject* object, const char* name, const char* text) {
    EngineArrayAddFn add = EngineArrayAdd();
    const ResolvedProperty* property = FindTypedProperty(object, name, "StrProperty");
    uint8_t* value = PropertyValue(object, property, sizeof(EngineArray), true);
    if (!value || !add) return;
    // Growing the engine's buffer may free it: text may point into it (or into other engine storage), so
    // it is copied before the engine is asked for room.
    std::string copy = text ? text : "";
    auto* string = reinterpret_cast<EngineArray*>(value);
    // With the count at 0, adding size + 1 elements of one byte has to leave exactly that count,
    // which is what the check below compares: 5 for "Varn", 1 for an empty or null text.
    string->count = 0;
    add(string, int32_t(copy.size() + 1), 1);
    // Add may have moved the buffer, so the regions remembered in this pass may no longer be true
    // and string->data has to be queried afresh.
    ForgetCheckedMemory();
    if (string->count != int32_t(copy.size() + 1) || !IsWritableMemory(string->data, copy.size() + 1)) {
        LogOnce("Engine string %s.%s could not be grown: skipped", GetObjectClassName(object), name);
        return;
    }
    memcpy(string->data, copy.c_str(), copy.size() + 1);
}

bool InsertArrayItem(UObject* object, const char* arrayName, int32_t index, uint32_t item) {
    EngineArrayInsertFn insert = EngineArrayInsert();
    const ResolvedProperty* property = FindTypedProperty(object, arrayName, "ArrayProperty");
    uint8_t* value = PropertyValue(object, property, sizeof(EngineArray), true);
    if (!value || !insert) return false;
    auto* array = reinterpret_cast<EngineArray*>(value);
    if (array->count < 0) return false;
    // An index outside the array appends: with 3 items, both -1 and 7 become 3.
    if (index < 0 || index > array->count) index = array->count;
    int32_t before = array->count;
    insert(array, index, 1, int32_t(sizeof(uint32_t)));
    ForgetCheckedMemory();
    // The data pointer is read after the insertion because the block may have moved; index 3 lies
    // 12 bytes in.
    uint8_t* slot = static_cast<uint8_t*>(array->data) + size_t(index) * sizeof(uint32_t);
    // The count has to have grown by exactly one before the slot is taken as the new item's place.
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
    // Null both for a missing property and for one of another class; only the second is logged.
    const ResolvedProperty* resolved = FindTypedProperty(object, name, propertyClass);
    return resolved ? resolved->property : nullptr;
}
uint8_t* FindPropertyValue(UObject* object, const char* name, const char* propertyClass, size_t size, bool forWriting) {
    return PropertyValue(object, FindTypedProperty(object, name, propertyClass), size, forWriting);
}
// For a caller that already holds the property: no lookup by name and no class check take place,
// and the offset is read from the property at each call.
uint8_t* PropertyValueAddress(UObject* object, UProperty* property, size_t size, bool forWriting) {
    return PropertyValue(object, property, size, forWriting);
}

}  // namespace kelvane
