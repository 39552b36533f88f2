#pragma once
// Object layout of the stand-in engine. The fields the core reads or writes sit at the byte offsets of the
// game's 32-bit engine build; everything else (the Reserved gaps, the fields past them) is the stand-in's own.
// Add a field by replacing part of a Reserved gap and adding its offset check below.
#include <cstddef>
#include <cstdint>

namespace standin {

// Engine member functions use the member-function convention (object in ECX, callee cleans the stack).
#define STANDIN_THISCALL __attribute__((thiscall))
// Functions the core hooks: a real prologue MinHook can patch, and never folded into another body.
#define STANDIN_HOOKABLE __attribute__((ms_hook_prologue, noinline))

struct UClass;
struct UFunction;

// Dynamic array header; an engine string is an array of 8-bit characters whose count includes the terminator.
struct FArray {
    void* Data;
    int32_t Num;
    int32_t Max;
};

struct FName {
    int32_t Index;  // into the stand-in's name table; 0 is "None"
};

struct UObject {
    void** VTable;             // 0x00
    int32_t ObjectIndex;       // 0x04
    uint8_t Reserved08[0x18];  // 0x08
    FName Name;                // 0x20
    UClass* Class;             // 0x24
};

struct UField : UObject {
    UField* SuperField;  // 0x28 parent struct of a struct; unused for properties
    UField* Next;        // 0x2C next field of the same struct
};

struct UProperty : UField {
    int32_t ArrayDim;           // 0x30
    int32_t Offset;             // 0x34 value offset in the object, or in the parameter block
    int32_t ElementSize;        // 0x38 (stand-in)
    uint8_t Reserved3C[0x28];   // 0x3C
    union {                     // 0x64: depends on the property class
        uint32_t BitMask;       // BoolProperty
        void* Struct;           // StructProperty: its element struct
        UClass* PropertyClass;  // ObjectProperty
    };
};

struct UStruct : UField {
    uint8_t Reserved30[0x10];  // 0x30
    UField* Children;          // 0x40 first child field
    uint8_t Reserved44[0x28];  // 0x44
};

// A script function of the stand-in: its "code" is a native C++ body that reads and writes the frame.
using NativeFunction = void (*)(UObject* self, UFunction* function, uint8_t* frame);

struct UFunction : UStruct {
    uint16_t ParmsSize;  // 0x6C parameter block size in bytes
    uint16_t Reserved6E;
    NativeFunction Native;  // 0x70 (stand-in)
};

struct UClass : UStruct {
    uint8_t Reserved6C[0x14];  // 0x6C
    uint32_t InstanceSize;     // 0x80 (stand-in) bytes of a new object of this class
};

// The engine's objects are not standard-layout C++ types, but g++ lays out these single-inheritance chains
// predictably, which is all the checks below rely on.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(sizeof(UObject) == 0x28);
static_assert(offsetof(UObject, Class) == 0x24);
static_assert(offsetof(UField, SuperField) == 0x28);
static_assert(offsetof(UField, Next) == 0x2C);
static_assert(offsetof(UProperty, Offset) == 0x34);
static_assert(offsetof(UProperty, BitMask) == 0x64);
static_assert(offsetof(UStruct, Children) == 0x40);
static_assert(offsetof(UFunction, ParmsSize) == 0x6C);
static_assert(offsetof(UClass, InstanceSize) == 0x80);
#pragma GCC diagnostic pop

// Positions in the configuration cache's table of virtual functions that the core calls.
constexpr int kConfigGetString = 4;
constexpr int kConfigSetBool = 10;
constexpr int kConfigSetString = 13;
constexpr int kConfigSlots = 16;

}  // namespace standin
