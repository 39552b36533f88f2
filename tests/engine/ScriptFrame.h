#pragma once
// The stand-in GUI classes' native script functions read their object's fields by offset and their arguments
// from the call's frame by parameter name.
#include <cstdint>

#include "StandInCore.h"

namespace standin {

template <typename T>
T& Field(UObject* object, int32_t offset) {
    return *reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(object) + offset);
}

template <typename T>
T& Param(UFunction* function, uint8_t* frame, const char* name) {
    return *reinterpret_cast<T*>(frame + StandIn_ParamOffset(function, name));
}

inline const char* ClassName(UObject* object) { return StandIn_NameText(object->Class->Name.Index); }

}  // namespace standin
