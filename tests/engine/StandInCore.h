#pragma once
// The stand-in Core.dll's own plain-named API, used by the other stand-in modules and by test programs to
// build the engine's object world, to read it back and to record what the engine received. The decorated
// exports the core looks up are listed in Core.def.
#include <cstdint>

#include "EngineLayout.h"

#ifdef STANDIN_BUILDING_CORE
#define STANDIN_CORE_API extern "C"  // exported through Core.def only
#else
#define STANDIN_CORE_API extern "C" __declspec(dllimport)
#endif

// Appends one line to "Engine.journal" beside the executable (flushed at once): the record of every call the
// engine received, read back by the tests.
STANDIN_CORE_API void StandIn_Journal(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Name table: FName index of a text (added when missing), and the text of an index ("None" for 0).
STANDIN_CORE_API int32_t StandIn_Name(const char* text);
STANDIN_CORE_API const char* StandIn_NameText(int32_t index);

// Object world. Classes chain to their parent; properties and functions are appended to their owner's fields.
// propertyClass is the class name, e.g. "IntProperty", "FloatProperty", "BoolProperty", "StrProperty",
// "ArrayProperty", "ObjectProperty", "StructProperty".
STANDIN_CORE_API standin::UClass* StandIn_DefineClass(const char* name, standin::UClass* parent, uint32_t instanceSize);
STANDIN_CORE_API standin::UProperty* StandIn_DefineProperty(standin::UStruct* owner, const char* propertyClass,
                                                            const char* name, int32_t offset, uint32_t bitMask);
STANDIN_CORE_API standin::UFunction* StandIn_DefineFunction(standin::UClass* owner, const char* name,
                                                            uint16_t parmsSize, standin::NativeFunction native);
// Registers a class object that another module owns as static data (so that it can export it).
STANDIN_CORE_API void StandIn_RegisterClass(standin::UClass* object, const char* name, standin::UClass* parent,
                                            uint32_t instanceSize);
STANDIN_CORE_API standin::UObject* StandIn_NewObject(standin::UClass* objectClass, const char* name);
// The class object of a class by name, or null.
STANDIN_CORE_API standin::UClass* StandIn_FindClass(const char* name);
// Offset of a property of an object (walking parents), or of a parameter of a function; -1 when missing.
STANDIN_CORE_API int32_t StandIn_PropertyOffset(standin::UObject* object, const char* name);
STANDIN_CORE_API int32_t StandIn_ParamOffset(standin::UFunction* function, const char* name);

// Engine strings with the engine's allocator (which always moves a grown buffer and poisons the old one, so a
// stale pointer into it reads garbage).
STANDIN_CORE_API void StandIn_SetString(standin::FArray* string, const char* text);
// The text of an engine string; "<bad string>" when its header does not describe a terminated text.
STANDIN_CORE_API const char* StandIn_StringText(const standin::FArray* string);

// Creates the configuration cache from "Varn.ini" beside the executable. mode: "normal"; "none" (the cache
// pointer stays null); "garbage" (the pointer names an object whose table is unreadable); "nullslots" (the
// table is readable but its functions are null).
STANDIN_CORE_API void StandIn_InitEngine(const char* configMode);
// The live value in the configuration cache; false when the key is not there.
STANDIN_CORE_API bool StandIn_ConfigValue(const char* section, const char* key, char* out, int32_t size);

// Called by WinDrv.dll through its imports: one imported by name, one by ordinal only.
STANDIN_CORE_API int32_t StandIn_NamedImport();
STANDIN_CORE_API int32_t StandIn_OrdinalImport();

// From now on FArray::Add returns the index of the first added element plus skew.
STANDIN_CORE_API void StandIn_SetArrayAddSkew(int32_t skew);

// Script states: a state holds functions that, while an object is in it, override its class's functions of the
// same name (FindFunction without the global flag finds them first). A null state leaves the object stateless.
STANDIN_CORE_API standin::UStruct* StandIn_DefineState(const char* name);
STANDIN_CORE_API standin::UFunction* StandIn_DefineStateFunction(standin::UStruct* state, const char* name,
                                                                 uint16_t parmsSize, standin::NativeFunction native);
STANDIN_CORE_API void StandIn_SetState(standin::UObject* object, standin::UStruct* state);
