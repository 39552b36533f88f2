/*
 * Runs the game's script functions by name and reads or writes script properties by name, using
 * entry points exported by Core.dll. A ScriptCall resolves its function when constructed, the
 * setters place arguments in a raw block at offsets found by walking the function's fields, Call
 * hands that block to the engine, and the return value is read from the same block, so the order
 * is construct, set, call, read. The property helpers below share typed lookups that yield a
 * checked address or null. Engine calls that may move buffers are followed by ForgetCheckedMemory
 * before memory is checked again.
 */
#include "ScriptBridge.h"

#include <windows.h>

#include <cstring>

#include "../shared/Log.h"
#include "EngineMemory.h"
#include "HookToolkit.h"
#include "LogOnce.h"

namespace kelvane {
namespace {

// The engine's name: an index into its name table, passed by value.
struct EngineName {
    int32_t index;
};

using NameConstructorFn = EngineName*(KELVANE_THISCALL*)(EngineName* self, const char* text, int32_t findMode,
                                                         bool flag);
using FindFunctionFn = UFunction*(KELVANE_THISCALL*)(UObject* self, EngineName name, int32_t global);
using ProcessEventFn = void(KELVANE_THISCALL*)(UObject* self, UFunction* function, void* parms, void* result);

// The lookup runs on the first call and its result is kept, a null included, so a failed lookup is
// not repeated.
NameConstructorFn NameConstructor() {
    static const auto fn =
        reinterpret_cast<NameConstructorFn>(FindExport("Core.dll", "??0FName@@QAE@PBDW4EFindName@@_N@Z"));
    return fn;
}
FindFunctionFn FindFunction() {
    static const auto fn =
        reinterpret_cast<FindFunctionFn>(FindExport("Core.dll", "?FindFunction@UObject@@QAEPAVUFunction@@VFName@@H@Z"));
    return fn;
}
ProcessEventFn ProcessEvent() {
    static const auto fn =
        reinterpret_cast<ProcessEventFn>(FindExport("Core.dll", "?ProcessEvent@UObject@@UAEXPAVUFunction@@PAX1@Z"));
    return fn;
}

// Bounds the walk along a function's fields, so that a damaged or circular chain ends after 256
// steps.
constexpr int kMaxParams = 256;

}  // namespace

// Every failure here leaves function null, which FindParam and Call test, so callers may chain
// setters without checking first. The block starts zeroed: an argument nobody sets reaches the
// script as zero.
ScriptCall::ScriptCall(UObject* target, const char* functionName) : object(target), function(nullptr), params{} {
    // Stays -1 when the name constructor is missing or the function name is null; the index test
    // below then skips the search.
    EngineName name{-1};
    if (NameConstructorFn construct = NameConstructor(); construct && functionName)
        construct(&name, functionName, 0, false);
    FindFunctionFn find = FindFunction();
    if (object && find && name.index >= 1 && IsPlausibleObject(object)) function = find(object, name, 0);
    if (!function) {
        LogOnce("Script: %s.%s not found", GetObjectClassName(object), functionName ? functionName : "");
        return;
    }
    constexpr EngineField<uint16_t> kParmsSize{engine_layout::kFunctionParmsSize, "function parameter size"};
    uint16_t parmsSize = 0;
    // ProcessEvent works directly on params, so a function that needs more than the block holds
    // must not run: 512 bytes pass, 513 do not. An unreadable size counts as too large.
    if (!ReadField(function, kParmsSize, parmsSize) || parmsSize > kParamBlockSize) function = nullptr;
}

// Empties the headers as they stand now, so a buffer the script reallocated during the call is the
// one given back. Headers that point into keptStrings are not in the list, which keeps memory of
// the core's heap away from the engine's allocator.
ScriptCall::~ScriptCall() {
    EngineArrayEmptyFn empty = EngineArrayEmpty();
    if (!empty) return;
    for (int32_t offset : engineStrings) empty(reinterpret_cast<EngineArray*>(params + offset), 1, 0);
    if (!engineStrings.empty()) ForgetCheckedMemory();
}

int32_t ScriptCall::FindParam(const char* name) const {
    if (!function || !name) return -1;
    UObject* field = FirstChildField(function);
    for (int count = 0; field && count < kMaxParams; ++count, field = NextField(field)) {
        if (_stricmp(GetObjectName(field), name) != 0) continue;
        int32_t offset = -1;
        if (ReadPropertyOffset(field, offset)) return offset;
        // The name matched but its offset is unreadable; this ends in the same log line and -1 as
        // a missing parameter.
        break;
    }
    // The key joins class, function and parameter, so a miss in one function does not silence the
    // line for the same name in another.
    LogOnceFor(std::string(GetObjectClassName(object)) + "." + GetObjectName(function) + "." + name,
               "Script: parameter %s not found", name);
    return -1;
}

// Returns the call object on failure too, so a chain goes on; a parameter that was not found
// simply is not written.
ScriptCall& ScriptCall::SetStringParam(const char* name, const char* text) {
    const std::string& kept = keptStrings.emplace_back(text ? text : "");
    // The count includes the terminating zero: "abc" gives 4, an empty or null text gives 1.
    int32_t n = int32_t(kept.size() + 1);
    int32_t offset = FindParam(name);
    if (offset < 0 || offset + int32_t(sizeof(EngineArray)) > kParamBlockSize) return *this;
    auto* header = reinterpret_cast<EngineArray*>(params + offset);
    EngineArrayAddFn add = EngineArrayAdd();
    EngineArrayEmptyFn empty = EngineArrayEmpty();
    bool alreadyEngines = false;
    // Setting the same parameter twice must reuse the engine's buffer. Clearing the header would
    // lose it, and a second entry in engineStrings would have the destructor empty it twice.
    for (int32_t owned : engineStrings) alreadyEngines = alreadyEngines || owned == offset;
    if (add && empty) {
        // The engine treats the strings of a parameter block as its own: it may reallocate one that the
        // script assigns to. So the buffer comes from the engine, never from the core's heap.
        if (!alreadyEngines) *header = EngineArray{nullptr, 0, 0};
        // Add appends, so the count goes back to zero first. Replacing a 6-byte string by a 4-byte
        // one then ends with a count of 4, not 10, which is what the check below expects.
        header->count = 0;
        add(header, n, 1);
        ForgetCheckedMemory();
        if (header->count == n && IsWritableMemory(header->data, size_t(n))) {
            memcpy(header->data, kept.c_str(), size_t(n));
            if (!alreadyEngines) engineStrings.push_back(offset);
            return *this;
        }
        LogOnce("Script: engine string for parameter %s could not be made", name);
    }
    if (alreadyEngines) return *this;  // the engine's buffer stays in place, to be given back
    *header = EngineArray{const_cast<char*>(kept.c_str()), n, n};
    return *this;
}

// The block is worked on in place, so the return value lies in params afterwards. The exported
// function is called by its address, not through the object's virtual table, so an override in a
// derived class is not reached.
bool ScriptCall::Call() {
    ProcessEventFn processEvent = ProcessEvent();
    if (!function || !processEvent) return false;
    processEvent(object, function, params, nullptr);
    ForgetCheckedMemory();
    return true;
}

// Gives raw bits: a float result has to be reinterpreted by the caller. A result of 0 cannot be
// told from a missing return value.
uint32_t ScriptCall::GetReturnValue() const {
    int32_t offset = FindParam("ReturnValue");
    if (offset < 0 || offset + 4 > kParamBlockSize) return 0;
    uint32_t value;
    memcpy(&value, params + offset, sizeof(value));
    return value;
}

void SetComboSelectedIndex(UObject* combo, int32_t index) {
    ScriptCall call(combo, "SetSelectedIndex");
    call.SetParam("Ind", index);
    call.Call();
}

}  // namespace kelvane

namespace kelvane {
namespace {

// Property fields beside those the property walk reads.
constexpr EngineField<int32_t> kPropertyArrayDim{0x30, "property array dimension", "Property"};
constexpr EngineField<UObject*> kStructPropertyStruct{0x64, "struct property element struct", "StructProperty"};
// Far beyond any menu's array, near enough to keep a damaged dimension from naming the whole address space.
constexpr int32_t kMaxArrayDimension = 4096;

// Leaves value untouched on failure. The size of T and the property class go into the lookup
// together, so both must describe the same kind of property.
template <typename T>
bool ReadValue(UObject* object, const char* name, const char* propertyClass, T& value) {
    uint8_t* address = FindPropertyValue(object, name, propertyClass, sizeof(T), false);
    if (!address) return false;
    memcpy(&value, address, sizeof(T));
    return true;
}

template <typename T>
void WriteValue(UObject* object, const char* name, const char* propertyClass, T value) {
    uint8_t* address = FindPropertyValue(object, name, propertyClass, sizeof(T), true);
    if (address) memcpy(address, &value, sizeof(T));
}

}  // namespace

int32_t GetIntProperty(UObject* object, const char* name, int32_t fallback) {
    int32_t value = fallback;
    return ReadValue(object, name, "IntProperty", value) ? value : fallback;
}

void SetIntProperty(UObject* object, const char* name, int32_t value) {
    WriteValue(object, name, "IntProperty", value);
}

void SetFloatProperty(UObject* object, const char* name, float value) {
    WriteValue(object, name, "FloatProperty", value);
}

UObject* GetObjectProperty(UObject* object, const char* name) {
    UObject* value = nullptr;
    return ReadValue(object, name, "ObjectProperty", value) ? value : nullptr;
}

// The lookup asks for read access because the array header is not changed; the element buffer is
// checked for writing on its own. Equal counts mean the header stays valid, and an empty items
// list returns false.
bool ReplaceArrayItems(UObject* object, const char* name, const std::vector<UObject*>& items) {
    uint8_t* address = FindPropertyValue(object, name, "ArrayProperty", sizeof(EngineArray), false);
    if (!address) return false;
    EngineArray array;
    memcpy(&array, address, sizeof(array));
    size_t bytes = items.size() * sizeof(uint32_t);
    if (array.count != int32_t(items.size()) || items.empty() || !IsWritableMemory(array.data, bytes)) return false;
    for (size_t i = 0; i < items.size(); ++i) {
        uint32_t value = uint32_t(uintptr_t(items[i]));
        memcpy(static_cast<uint8_t*>(array.data) + i * sizeof(uint32_t), &value, sizeof(value));
    }
    return true;
}

bool RemoveArrayItems(UObject* object, const char* name, const std::vector<UObject*>& items) {
    uint8_t* address = FindPropertyValue(object, name, "ArrayProperty", sizeof(EngineArray), true);
    if (!address) return false;
    EngineArray array;
    memcpy(&array, address, sizeof(array));
    // The buffer is checked only when there are elements, since an empty array need not have one.
    if (array.count < 0 || (array.count > 0 && !IsWritableMemory(array.data, size_t(array.count) * sizeof(uint32_t))))
        return false;
    auto* elements = static_cast<uint32_t*>(array.data);
    int32_t kept = 0;
    // Compacts in place: kept never runs ahead of i, so no element is overwritten before it is
    // read. Taking B out of A, B, C, B moves C to index 1 and leaves a count of 2.
    for (int32_t i = 0; i < array.count; ++i) {
        bool removed = false;
        for (UObject* item : items) removed = removed || elements[i] == uint32_t(uintptr_t(item));
        if (!removed) elements[kept++] = elements[i];
    }
    array.count = kept;
    memcpy(address, &array, sizeof(array));
    return true;
}

// Can come back partly filled. A dimension left at 0 makes SetStructArrayFloat refuse every
// element index.
StructArrayInfo GetStructArrayInfo(UObject* object, const char* name) {
    StructArrayInfo info{FindPropertyOfClass(object, name, "StructProperty"), nullptr, 0};
    if (!info.property) return info;
    UObject* structType = nullptr;
    if (ReadField(info.property, kStructPropertyStruct, structType) && IsPlausibleObject(structType))
        info.structType = structType;
    int32_t dimension = 0;
    if (ReadField(info.property, kPropertyArrayDim, dimension) && dimension > 0 && dimension <= kMaxArrayDimension)
        info.dimension = dimension;
    return info;
}

bool SetStructArrayFloat(UObject* object, const StructArrayInfo& array, int32_t element, int32_t elementSize,
                         int32_t fieldOffset, float value) {
    // The float must fit inside its element: with 24-byte elements, field offset 20 is the last
    // accepted.
    if (!array.property || element < 0 || element >= array.dimension || elementSize <= 0 || fieldOffset < 0 ||
        fieldOffset + int32_t(sizeof(float)) > elementSize)
        return false;
    // Checks the whole array for writing, not just the one float. For element 2 of 24 bytes and
    // field offset 8, the write then lands 56 bytes from the base.
    uint8_t* base = PropertyValueAddress(object, array.property, size_t(array.dimension) * size_t(elementSize), true);
    if (!base) return false;
    memcpy(base + size_t(element) * size_t(elementSize) + size_t(fieldOffset), &value, sizeof(value));
    return true;
}

}  // namespace kelvane
