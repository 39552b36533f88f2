#pragma once
// Calls of the game's script functions from the core: one ScriptCall is built for one call on the caller's
// stack, its arguments are written into its parameter block, and the engine runs the function on it.
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "EngineObjects.h"

namespace kelvane {

class ScriptCall {
public:
    static constexpr int32_t kParamBlockSize = 512;

    // Resolves the script function of that name on the object; logs "Script: %s.%s not found" when the
    // object's class has none (once per class and function).
    ScriptCall(UObject* object, const char* functionName);
    // Gives the engine back the string buffers it allocated for this call's string arguments.
    ~ScriptCall();
    // The parameter block points into the kept strings: a copy would point into the original's.
    ScriptCall(const ScriptCall&) = delete;
    ScriptCall& operator=(const ScriptCall&) = delete;

    // The offset of the function's parameter of that name in the block, or -1.
    int32_t FindParam(const char* name) const;
    // Keeps a copy of the text (at a fixed address until this call object is destroyed) and writes an engine
    // string of it at the parameter. The string's buffer is the engine's own (the script may reassign the
    // parameter, which reallocates it); only without the engine's array functions does the header point at
    // the kept copy.
    ScriptCall& SetStringParam(const char* name, const char* text);
    // Writes a 32-bit argument (integer, float, object reference) at the parameter; false when it has none.
    template <typename T>
    bool SetParam(const char* name, T value) {
        static_assert(sizeof(T) == 4, "script arguments written directly are 32-bit");
        int32_t offset = FindParam(name);
        if (offset < 0 || offset + 4 > kParamBlockSize) return false;
        __builtin_memcpy(params + offset, &value, 4);
        return true;
    }
    // Runs the function on the block; false when it is not resolved or the engine cannot run it.
    bool Call();
    // The 32-bit word at the parameter "ReturnValue", 0 when there is none.
    uint32_t GetReturnValue() const;

    UObject* object;
    UFunction* function;
    alignas(4) uint8_t params[kParamBlockSize];
    // A list, so that keeping another string never moves the ones whose addresses are in the block.
    std::list<std::string> keptStrings;
    // Block offsets of the string arguments whose buffers the engine allocated.
    std::vector<int32_t> engineStrings;
};

// Selects an entry of a combo-box control: a script call of "SetSelectedIndex" with "Ind".
void SetComboSelectedIndex(UObject* combo, int32_t index);

// Typed properties beside those of EngineObjects.h, with the same checks: a property of another class or
// outside readable (writable) memory is skipped, with one log line, and a read gives the fallback.
int32_t GetIntProperty(UObject* object, const char* name, int32_t fallback);
void SetIntProperty(UObject* object, const char* name, int32_t value);
void SetFloatProperty(UObject* object, const char* name, float value);
// The object an object-reference property holds; null when it holds none or is missing.
UObject* GetObjectProperty(UObject* object, const char* name);

// Overwrites the elements of an array property of object references in place; false, with nothing written,
// unless the array holds exactly as many elements as items.
bool ReplaceArrayItems(UObject* object, const char* name, const std::vector<UObject*>& items);

// Takes every element equal to one of items out of an array property of object references, the others
// closing up in their order; the engine's buffer stays, with room to spare. False, with nothing changed, when
// the array cannot be read or written.
bool RemoveArrayItems(UObject* object, const char* name, const std::vector<UObject*>& items);

// A fixed-length array of structs stored in the object (a struct property with an array dimension).
struct StructArrayInfo {
    UProperty* property;  // null when there is no struct property of that name
    UObject* structType;  // the element struct, null when it cannot be read
    int32_t dimension;    // number of elements, 0 when it cannot be read
};
StructArrayInfo GetStructArrayInfo(UObject* object, const char* name);
// Writes a float field of one element; false (nothing written) when the element lies outside the array's
// dimension, the field outside the element, or the memory is not writable.
bool SetStructArrayFloat(UObject* object, const StructArrayInfo& array, int32_t element, int32_t elementSize,
                         int32_t fieldOffset, float value);

}  // namespace kelvane
