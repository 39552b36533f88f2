// Stand-in Core.dll: the engine's object system (names, objects, classes, properties, script functions),
// dynamic arrays, the configuration cache and the journal of what the engine received.
#define STANDIN_BUILDING_CORE
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "StandInCore.h"

using namespace standin;

namespace {

// Keeps a small engine object world in memory and journals the calls made into it. Names live in
// one table and objects in one list; the define functions allocate a zeroed block, give it a name
// index and a class, and append it, and the find functions scan that list. Arrays draw on an
// allocator that remembers its blocks, so a foreign buffer is noticed when it is freed. The
// built-in classes are made when the DLL is attached, while the configuration cache becomes
// reachable only after StandIn_InitEngine. The mutex guards the journal alone, not the tables.
std::mutex g_journalMutex;
// Opened by the first line written and kept open afterwards. If opening fails it stays null, that
// line is dropped and the next one tries again.
FILE* g_journal = nullptr;

// The result keeps its trailing separator so that a file name can be appended directly. Without a
// separator in the path it is empty, and the name then counts from the current folder.
std::string ExecutableFolderA() {
    char buffer[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    std::string path(buffer);
    size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// A local static is built on first use, so names can be added during start-up whatever the order
// of initialisation. Index 0 must stay "None": FName_Construct uses 0 for a name it does not find.
std::vector<std::string>& Names() {
    static std::vector<std::string> names{"None"};
    return names;
}

// An object's ObjectIndex is its position in this list, so entries may only be appended, never
// removed or reordered. The list holds bare pointers, which must stay valid.
std::vector<UObject*>& Objects() {
    static std::vector<UObject*> objects;
    return objects;
}

// Declared ahead because the class object it returns is defined further down, outside this
// namespace.
UClass* ClassClass();

// A class object is a real engine class whose own class is "Class"; the built-in ones are static data so
// that they can be exported.
void InitClassObject(UClass* object, const char* name, UClass* parent, uint32_t instanceSize) {
    object->Name.Index = StandIn_Name(name);
    object->Class = ClassClass();
    object->SuperField = parent;
    object->InstanceSize = instanceSize;
    // The size is taken before the append, which makes it the position the object is about to get.
    object->ObjectIndex = int32_t(Objects().size());
    Objects().push_back(object);
}

// Walks to the end of the list, so fields keep the order in which they were defined. The walk
// holds the address of the link, which lets an empty list work without a special case. The new
// field's Next must be null, as zeroed blocks guarantee.
void AppendField(UStruct* owner, UField* field) {
    UField** link = &owner->Children;
    while (*link) link = &(*link)->Next;
    *link = field;
}

// Follows the parent chain from the object's own class and compares pointers, not names. An
// IntProperty object matches IntProperty, Property, Field and Object. Null on either side is no
// match.
bool IsA(const UObject* object, const UClass* wanted) {
    if (!object || !wanted) return false;
    for (const UField* c = object->Class; c; c = c->SuperField)
        if (c == wanted) return true;
    return false;
}

// Every block the engine's allocator handed out: the real engine crashes when it reallocates or frees a
// buffer it did not allocate; the stand-in records that in the journal instead.
std::set<void*>& EngineBlocks() {
    static std::set<void*> blocks;
    return blocks;
}

// Blocks come zeroed, and the define functions rely on it for every field they do not set, such as
// Next and Children. A request for 0 bytes still takes 1, so the block has an address of its own
// to record.
void* EngineAlloc(size_t bytes) {
    void* block = calloc(1, bytes ? bytes : 1);
    EngineBlocks().insert(block);
    return block;
}

// poisonBytes must not exceed the size of the block. A null block is ignored; an unknown one is
// journalled and left as it was, neither overwritten nor freed.
void EngineFree(void* block, size_t poisonBytes) {
    if (!block) return;
    if (!EngineBlocks().erase(block)) {
        StandIn_Journal("ENGINE FAULT: freeing a buffer the engine did not allocate (%p)", block);
        return;
    }
    memset(block, 0xDD, poisonBytes);
    free(block);
}

// Grows an array the way a debugging allocator would: always into a new block, the old one poisoned.
void ResizeArray(FArray* array, int32_t newMax, int32_t elementSize) {
    // newMax must be at least Num, since all Num elements are copied. Elements past them are zero,
    // and Num is left for the caller to change.
    uint8_t* fresh = static_cast<uint8_t*>(EngineAlloc(size_t(newMax) * elementSize));
    if (array->Data) {
        memcpy(fresh, array->Data, size_t(array->Num) * elementSize);
        // The old block is poisoned over its full capacity: Max 8 with 4-byte elements gives 32
        // bytes of 0xDD. If the engine did not allocate it, the fault is journalled and the array
        // still moves to the new block.
        EngineFree(array->Data, size_t(array->Max) * elementSize);
    }
    array->Data = fresh;
    array->Max = newMax;
}

}  // namespace

// ---- Journal, names, object world (plain API) ----

extern "C" void StandIn_Journal(const char* format, ...) {
    char line[2048];
    va_list args;
    va_start(args, format);
    // A longer line is cut to 2047 characters. Formatting works on a local buffer, so the lock is
    // only held for opening and writing the file.
    vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    std::lock_guard<std::mutex> lock(g_journalMutex);
    if (!g_journal) g_journal = fopen((ExecutableFolderA() + "Engine.journal").c_str(), "a");
    if (!g_journal) return;
    fprintf(g_journal, "%s\n", line);
    // Each line is flushed at once, so it is in the file even if the process ends abruptly right
    // after, as ConfigUnexpected makes it do.
    fflush(g_journal);
}

// Looks the name up without regard to case and adds it only if it is new. The first spelling
// stays: after "Class", a request for "class" gives the same index and its text still reads
// "Class".
extern "C" int32_t StandIn_Name(const char* text) {
    auto& names = Names();
    for (size_t i = 0; i < names.size(); ++i)
        if (_stricmp(names[i].c_str(), text) == 0) return int32_t(i);
    names.push_back(text);
    return int32_t(names.size() - 1);
}

// The text belongs to the name table, and adding names may move it, so a caller that keeps it
// needs a copy. An index out of range gives a marker text instead of null, which keeps journal
// lines printable.
extern "C" const char* StandIn_NameText(int32_t index) {
    auto& names = Names();
    return index >= 0 && size_t(index) < names.size() ? names[index].c_str() : "<bad name>";
}

// The class of all classes, exported as data under its decorated name.
extern "C" UClass ClassClassObject;
// Empty until BuiltIns fills it in, but its address is fixed from the start, so other classes can
// already point to it.
UClass ClassClassObject = {};

namespace {
UClass* ClassClass() { return &ClassClassObject; }

// Returns the class of that name, or creates it on first use with the given parent. If it already
// exists, the parent argument has no effect.
UClass* BuiltInClass(const char* name, UClass* parent = nullptr) {
    UClass* found = StandIn_FindClass(name);
    return found ? found : StandIn_DefineClass(name, parent, sizeof(UObject));
}

// Parents are defined before their children because DefineClass takes the parent as a pointer.
// "Class" goes first and without a parent, since "Field" does not exist yet.
struct BuiltIns {
    BuiltIns() {
        InitClassObject(&ClassClassObject, "Class", nullptr, sizeof(UClass));
        UClass* object = StandIn_DefineClass("Object", nullptr, sizeof(UObject));
        UClass* field = StandIn_DefineClass("Field", object, sizeof(UField));
        // Closes the loop left open above: the chain now runs Class, Field, Object, so a class
        // object also counts as a Field and an Object.
        ClassClassObject.SuperField = field;
        UClass* property = StandIn_DefineClass("Property", field, sizeof(UProperty));
        for (const char* name : {"IntProperty", "FloatProperty", "BoolProperty", "StrProperty", "ArrayProperty",
                                 "ObjectProperty", "StructProperty", "ByteProperty", "NameProperty"})
            StandIn_DefineClass(name, property, sizeof(UProperty));
        UClass* structClass = StandIn_DefineClass("Struct", field, sizeof(UStruct));
        StandIn_DefineClass("Function", structClass, sizeof(UFunction));
        StandIn_DefineClass("ScriptStruct", structClass, sizeof(UStruct));
    }
};

// The static runs the constructor exactly once, however often this is called. The constructor must
// not get back here while it runs, so it uses StandIn_DefineClass and not StandIn_RegisterClass,
// which calls this function.
void EnsureBuiltIns() { static BuiltIns builtIns; }
}  // namespace

// Makes a new class even if the name is taken; lookups by name then still return the older one. A
// size below a bare object's is raised, because StandIn_NewObject allocates this many bytes and
// fills in the object header.
extern "C" UClass* StandIn_DefineClass(const char* name, UClass* parent, uint32_t instanceSize) {
    UClass* object = static_cast<UClass*>(EngineAlloc(sizeof(UClass)));
    InitClassObject(object, name, parent, instanceSize < sizeof(UObject) ? sizeof(UObject) : instanceSize);
    return object;
}

// Registers a class object that the caller owns. Its address stays in the object list, so it must
// live as long as that list is used.
extern "C" void StandIn_RegisterClass(UClass* object, const char* name, UClass* parent, uint32_t instanceSize) {
    EnsureBuiltIns();
    InitClassObject(object, name, parent, instanceSize < sizeof(UObject) ? sizeof(UObject) : instanceSize);
}

extern "C" UProperty* StandIn_DefineProperty(UStruct* owner, const char* propertyClass, const char* name,
                                             int32_t offset, uint32_t bitMask) {
    UProperty* property = static_cast<UProperty*>(EngineAlloc(sizeof(UProperty)));
    property->Name.Index = StandIn_Name(name);
    // A property class that is not built in is created here under "Property". That may append to
    // the object list, so this line must come before ObjectIndex is read from the list's size.
    property->Class = BuiltInClass(propertyClass, StandIn_FindClass("Property"));
    property->ArrayDim = 1;
    property->Offset = offset;
    property->BitMask = bitMask;
    property->ObjectIndex = int32_t(Objects().size());
    Objects().push_back(property);
    // The owner may be a class or a function. For a function the property is a parameter, which
    // StandIn_ParamOffset finds again.
    AppendField(owner, property);
    return property;
}

extern "C" UFunction* StandIn_DefineFunction(UClass* owner, const char* name, uint16_t parmsSize,
                                             NativeFunction native) {
    UFunction* function = static_cast<UFunction*>(EngineAlloc(sizeof(UFunction)));
    function->Name.Index = StandIn_Name(name);
    // UObject_FindFunction recognises functions by this class pointer, because properties and
    // functions share one Children list.
    function->Class = StandIn_FindClass("Function");
    function->ParmsSize = parmsSize;
    function->Native = native;
    function->ObjectIndex = int32_t(Objects().size());
    Objects().push_back(function);
    AppendField(owner, function);
    return function;
}

extern "C" UObject* StandIn_NewObject(UClass* objectClass, const char* name) {
    // The block has the class's full instance size and is zeroed, so numbers start at 0 and arrays
    // empty. Without a class there is only a bare object, which passes no IsA test and cannot be
    // given to ProcessEvent, since that reads the class name.
    UObject* object = static_cast<UObject*>(EngineAlloc(objectClass ? objectClass->InstanceSize : sizeof(UObject)));
    object->Name.Index = StandIn_Name(name);
    object->Class = objectClass;
    object->ObjectIndex = int32_t(Objects().size());
    Objects().push_back(object);
    return object;
}

// Only objects whose own class is "Class" count, which is what makes the cast valid. Case is
// ignored, and of several classes with one name the first defined wins.
extern "C" UClass* StandIn_FindClass(const char* name) {
    for (UObject* object : Objects())
        if (object->Class == ClassClass() && _stricmp(StandIn_NameText(object->Name.Index), name) == 0)
            return static_cast<UClass*>(object);
    return nullptr;
}

// Searches the object's class before its parents, so a property redefined in a subclass hides the
// inherited one. Functions are skipped because they have no Offset to read. The result is -1 for a
// null object or an unknown name.
extern "C" int32_t StandIn_PropertyOffset(UObject* object, const char* name) {
    for (UStruct* s = object ? object->Class : nullptr; s; s = static_cast<UStruct*>(s->SuperField))
        for (UField* f = s->Children; f; f = f->Next)
            if (f->Class != StandIn_FindClass("Function") && _stricmp(StandIn_NameText(f->Name.Index), name) == 0)
                return static_cast<UProperty*>(f)->Offset;
    return -1;
}

// Takes each child of the function to be a property, so nothing else may be appended to a
// function.
extern "C" int32_t StandIn_ParamOffset(UFunction* function, const char* name) {
    for (UField* f = function ? function->Children : nullptr; f; f = f->Next)
        if (_stricmp(StandIn_NameText(f->Name.Index), name) == 0) return static_cast<UProperty*>(f)->Offset;
    return -1;
}

extern "C" void StandIn_SetString(FArray* string, const char* text) {
    // An engine string counts its terminator: "abc" gives Num 4 and an empty text gives Num 1.
    int32_t n = int32_t(strlen(text)) + 1;
    // The buffer is replaced only when it is too small. The text must not point into this same
    // string, because growing frees the old buffer before the copy.
    if (string->Max < n) ResizeArray(string, n, 1);
    memcpy(string->Data, text, size_t(n));
    string->Num = n;
}

extern "C" const char* StandIn_StringText(const FArray* string) {
    if (!string || !string->Data || string->Num < 1 || string->Max < string->Num) return "<bad string>";
    const char* text = static_cast<const char*>(string->Data);
    // The terminator at Num - 1 is checked first, so strlen is sure to stop inside the buffer. Its
    // length must then agree: "abc" needs Num 4, and a zero earlier in the text or a missing one
    // at the end counts as bad. A never-filled array with Num 0 was already turned away above.
    if (text[string->Num - 1] != '\0' || strlen(text) != size_t(string->Num - 1)) return "<bad string>";
    return text;
}

// ---- Decorated exports: UObject, FName, FArray ----

extern "C" STANDIN_HOOKABLE UObject* UObject_StaticFindObject(UClass* objectClass, UObject* outer, const char* name,
                                                              int32_t exactClass) {
    StandIn_Journal("StaticFindObject %s %s", objectClass ? StandIn_NameText(objectClass->Name.Index) : "(any)",
                    name ? name : "(null)");
    if (!name) return nullptr;
    // The stand-in keeps no packages: all its objects live inside one, so only the any-package outer (-1) finds
    // them. A null outer asks for top-level packages, another object for that object's contents: none here.
    if (outer != reinterpret_cast<UObject*>(intptr_t(-1))) {
        StandIn_Journal("StaticFindObject outer=%p: not the any-package outer, nothing found",
                        static_cast<void*>(outer));
        return nullptr;
    }
    // Takes the first match in order of creation. With exactClass, the object's class must be the
    // given one; otherwise a subclass will do, so asking for Property also finds an IntProperty
    // object. A null class accepts any object.
    for (UObject* object : Objects()) {
        if (_stricmp(StandIn_NameText(object->Name.Index), name) != 0) continue;
        if (objectClass && (exactClass ? object->Class != objectClass : !IsA(object, objectClass))) continue;
        return object;
    }
    return nullptr;
}

extern "C" STANDIN_THISCALL STANDIN_HOOKABLE const char* UObject_GetName(const UObject* self) {
    return StandIn_NameText(self->Name.Index);
}

extern "C" STANDIN_THISCALL STANDIN_HOOKABLE int32_t UObject_IsA(const UObject* self, const UClass* wanted) {
    return IsA(self, wanted) ? 1 : 0;
}

// FName(text, find mode, flag): mode 0 only finds (index 0, "None", when the name is unknown), mode 1 adds.
extern "C" STANDIN_THISCALL STANDIN_HOOKABLE FName* FName_Construct(FName* self, const char* text, int32_t findMode,
                                                                    bool flag) {
    // Index 0 is both the start value and the answer for a null text or an unknown name.
    self->Index = 0;
    if (!text) return self;
    auto& names = Names();
    for (size_t i = 0; i < names.size(); ++i)
        if (_stricmp(names[i].c_str(), text) == 0) self->Index = int32_t(i);
    // Asking for "None" in mode 1 also gets here with index 0, but StandIn_Name finds the existing
    // entry and adds no second one.
    if (self->Index == 0 && findMode == 1) self->Index = StandIn_Name(text);
    return self;
}

namespace {
// StandIn_SetState: the state an object is in, whose functions override its class's.
std::map<const UObject*, UStruct*>& States() {
    // An object without an entry is in no state.
    static std::map<const UObject*, UStruct*> states;
    return states;
}
}  // namespace

// Like the engine: without the global flag the functions of the object's current state come first; with it,
// only its class's own.
extern "C" STANDIN_THISCALL STANDIN_HOOKABLE UFunction* UObject_FindFunction(const UObject* self, FName name,
                                                                             int32_t global) {
    UClass* functionClass = StandIn_FindClass("Function");
    // In a state, only the functions defined directly on it are searched; its SuperField is not
    // followed. If none matches, the search goes on with the class.
    auto state = States().find(self);
    if (!global && state != States().end())
        for (UField* f = state->second->Children; f; f = f->Next)
            if (f->Class == functionClass && f->Name.Index == name.Index) return static_cast<UFunction*>(f);
    // Goes from the object's class up through its parents, so an override is found before the
    // function it replaces.
    for (UStruct* s = self->Class; s; s = static_cast<UStruct*>(s->SuperField))
        for (UField* f = s->Children; f; f = f->Next)
            if (f->Class == functionClass && f->Name.Index == name.Index) return static_cast<UFunction*>(f);
    return nullptr;
}

// Like the engine: the function runs on its own copy of the parameters, which is copied back afterwards.
extern "C" STANDIN_THISCALL STANDIN_HOOKABLE void UObject_ProcessEvent(UObject* self, UFunction* function, void* parms,
                                                                       void* result) {
    StandIn_Journal("ProcessEvent %s.%s", StandIn_NameText(self->Class->Name.Index),
                    StandIn_NameText(function->Name.Index));
    // Sixteen zero bytes past the parameters keep the frame non-empty for a function without any.
    // What a native function writes there is not copied back.
    std::vector<uint8_t> frame(function->ParmsSize + 16u, 0);
    if (parms) memcpy(frame.data(), parms, function->ParmsSize);
    if (function->Native) function->Native(self, function, frame.data());
    // Only this copy brings out parameters and return values to the caller. Without a native
    // function the parameters come back unchanged.
    if (parms) memcpy(parms, frame.data(), function->ParmsSize);
}

extern "C" STANDIN_THISCALL STANDIN_HOOKABLE void FArray_Insert(FArray* self, int32_t index, int32_t count,
                                                                int32_t elementSize) {
    StandIn_Journal("FArray::Insert index=%d count=%d size=%d", index, count, elementSize);
    // An index equal to Num is allowed and appends at the end. An invalid request is journalled
    // and leaves the array as it was.
    if (index < 0 || index > self->Num || count < 0) {
        StandIn_Journal("FArray::Insert out of range");
        return;
    }
    if (self->Num + count > self->Max) ResizeArray(self, self->Num + count, elementSize);
    // Read only after the possible growth, which moves the array to another block.
    uint8_t* data = static_cast<uint8_t*>(self->Data);
    // With Num 3, index 1, count 2 and 4-byte elements, the 8 bytes of elements 1 and 2 move from
    // offset 4 to 12, bytes 4 to 11 are zeroed and Num becomes 5. The ranges can overlap, hence
    // memmove.
    memmove(data + size_t(index + count) * elementSize, data + size_t(index) * elementSize,
            size_t(self->Num - index) * elementSize);
    memset(data + size_t(index) * elementSize, 0, size_t(count) * elementSize);
    self->Num += count;
}

namespace {
// Changes only the index that FArray_Add returns, not where the elements are or how many there
// are.
int32_t g_arrayAddSkew = 0;  // StandIn_SetArrayAddSkew
}  // namespace

// Returns the index of the first new element, which is the old Num: 3 elements plus 2 gives 3. The
// new elements are not cleared here; within existing capacity they show whatever bytes the block
// held, unlike after FArray_Insert.
extern "C" STANDIN_THISCALL STANDIN_HOOKABLE int32_t FArray_Add(FArray* self, int32_t count, int32_t elementSize) {
    StandIn_Journal("FArray::Add count=%d size=%d", count, elementSize);
    int32_t index = self->Num;
    if (self->Num + count > self->Max) ResizeArray(self, self->Num + count, elementSize);
    self->Num += count;
    return index + g_arrayAddSkew;
}

extern "C" STANDIN_THISCALL STANDIN_HOOKABLE void FArray_Empty(FArray* self, int32_t elementSize, int32_t slack) {
    StandIn_Journal("FArray::Empty size=%d slack=%d", elementSize, slack);
    self->Num = 0;
    // When the capacity already equals the slack, the block stays and its old bytes remain in it.
    // Otherwise it is freed and replaced, and a slack of 0 leaves the array with no block at all.
    if (self->Max != slack) {
        EngineFree(self->Data, size_t(self->Max) * elementSize);
        self->Data = slack > 0 ? EngineAlloc(size_t(slack) * elementSize) : nullptr;
        self->Max = slack;
    }
}

// ---- Configuration cache ----

namespace {

using Section = std::map<std::string, std::string>;
// The table pointer must be the first member, because a virtual call reads it from the start of
// the object. The values are held by pointer so that several caches can share one map.
struct ConfigCache {
    void** vtable;
    std::map<std::string, Section>* sections;
};

// Section, then key, then value as text. Unlike names and classes, these are matched with exact
// case.
std::map<std::string, Section> g_configValues;
ConfigCache g_config;
void* g_configTable[kConfigSlots];
// All slots are null, so the table can be read but a call through any slot jumps to address 0.
void* g_nullTable[kConfigSlots];
// Here the table pointer itself is bad: 0x10 lies in the low range that Windows never maps, so
// already reading a slot faults.
struct {
    void** vtable;
} g_garbageCache = {reinterpret_cast<void**>(uintptr_t(0x10))};

STANDIN_THISCALL STANDIN_HOOKABLE int32_t ConfigGetString(ConfigCache* self, const char* section, const char* key,
                                                          char* out, int32_t size, const char* file) {
    StandIn_Journal("GConfig.GetString [%s] %s size=%d file=%s", section, key, size, file ? file : "(default)");
    auto s = self->sections->find(section);
    if (s == self->sections->end()) return 0;
    auto k = s->second.find(key);
    // A missing key or a size of 0 or less returns 0 and leaves the buffer untouched. A value that
    // is too long is cut to size - 1 characters and still returns 1. The file argument only goes
    // into the journal.
    if (k == s->second.end() || size <= 0) return 0;
    snprintf(out, size_t(size), "%s", k->second.c_str());
    return 1;
}

STANDIN_THISCALL STANDIN_HOOKABLE void ConfigSetBool(ConfigCache* self, const char* section, const char* key,
                                                     int32_t value, const char* file) {
    // The value is stored as the text "True" or "False", so ConfigGetString can read it back. The
    // change stays in memory; the ini file is not written.
    StandIn_Journal("GConfig.SetBool [%s] %s=%d file=%s", section, key, value, file ? file : "(default)");
    (*self->sections)[section][key] = value ? "True" : "False";
}

STANDIN_THISCALL STANDIN_HOOKABLE void ConfigSetString(ConfigCache* self, const char* section, const char* key,
                                                       const char* value, const char* file) {
    StandIn_Journal("GConfig.SetString [%s] %s=%s file=%s", section, key, value, file ? file : "(default)");
    (*self->sections)[section][key] = value;
}

// Any other slot: the core has no business calling it.
STANDIN_THISCALL void ConfigUnexpected(ConfigCache* self) {
    StandIn_Journal("GConfig unexpected virtual call");
    // Ending the process here also means the function never returns. It could not do so cleanly,
    // since it does not know how many arguments the called slot should have taken off the stack.
    ExitProcess(3);
}

void LoadConfigFile() {
    // The full path matters: for a bare file name the profile functions look in the Windows
    // folder.
    std::string path = ExecutableFolderA() + "Varn.ini";
    std::vector<char> names(65536);
    // Fills the buffer with section names, each ending in a zero and the whole list in one more.
    // For a missing file the length is 0 and the loop does not run.
    DWORD length = GetPrivateProfileSectionNamesA(names.data(), DWORD(names.size()), path.c_str());
    for (const char* section = names.data(); section < names.data() + length && *section;
         section += strlen(section) + 1) {
        std::vector<char> entries(65536);
        DWORD size = GetPrivateProfileSectionA(section, entries.data(), DWORD(entries.size()), path.c_str());
        for (const char* entry = entries.data(); entry < entries.data() + size && *entry; entry += strlen(entry) + 1) {
            // Splits at the first equals sign, so "A=b=c" gives key A with value "b=c". An entry
            // without one is skipped, and a repeated key keeps its last value.
            const char* equals = strchr(entry, '=');
            if (equals) g_configValues[section][std::string(entry, equals)] = equals + 1;
        }
    }
    // The default is added only when the file does not set the key itself.
    if (!g_configValues["Engine.Engine"].count("GameEngine"))
        g_configValues["Engine.Engine"]["GameEngine"] = "Engine.GameEngine";
}

}  // namespace

// The engine's configuration cache pointer, exported as data.
extern "C" void* GConfig;
// Null until StandIn_InitEngine runs, and it remains null for a mode that function does not know.
void* GConfig = nullptr;

extern "C" void StandIn_InitEngine(const char* configMode) {
    EnsureBuiltIns();
    // Every slot is first pointed at the function that ends the process, then the supported ones
    // are put in place. In the other order they would be overwritten.
    for (auto& slot : g_configTable) slot = reinterpret_cast<void*>(&ConfigUnexpected);
    g_configTable[kConfigGetString] = reinterpret_cast<void*>(&ConfigGetString);
    g_configTable[kConfigSetBool] = reinterpret_cast<void*>(&ConfigSetBool);
    g_configTable[kConfigSetString] = reinterpret_cast<void*>(&ConfigSetString);
    LoadConfigFile();
    g_config.vtable = g_configTable;
    g_config.sections = &g_configValues;
    // No mode means "normal". The cache is filled before GConfig is set, so whoever sees the
    // pointer also sees the values.
    std::string mode = configMode ? configMode : "normal";
    if (mode == "normal")
        GConfig = &g_config;
    else if (mode == "garbage")
        GConfig = &g_garbageCache;
    else if (mode == "nullslots") {
        // Static because GConfig goes on pointing to it after this function returns.
        static ConfigCache broken;
        broken.vtable = g_nullTable;
        broken.sections = &g_configValues;
        GConfig = &broken;
    }
    StandIn_Journal("Engine initialised (config %s)", mode.c_str());
}

// Reads the stored values directly, without the function table and without a journal line, so a
// test can look at the result without leaving traces. On false the buffer is not touched.
extern "C" bool StandIn_ConfigValue(const char* section, const char* key, char* out, int32_t size) {
    auto s = g_configValues.find(section);
    if (s == g_configValues.end()) return false;
    auto k = s->second.find(key);
    if (k == s->second.end()) return false;
    snprintf(out, size_t(size), "%s", k->second.c_str());
    return true;
}

// ---- Imports of WinDrv.dll ----

extern "C" STANDIN_HOOKABLE int32_t StandIn_NamedImport() { return 1001; }
// Differs from the value of the import by name, so the caller can tell which of the two it
// reached.
extern "C" STANDIN_HOOKABLE int32_t StandIn_OrdinalImport() { return 1002; }

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    // Runs as the DLL is loaded, so the built-in classes are there before its other exports are
    // called.
    if (reason == DLL_PROCESS_ATTACH) EnsureBuiltIns();
    return TRUE;
}

// An engine build whose FArray::Add answers another index than the first added element's.
extern "C" void StandIn_SetArrayAddSkew(int32_t skew) { g_arrayAddSkew = skew; }

extern "C" UStruct* StandIn_DefineState(const char* name) {
    UStruct* state = static_cast<UStruct*>(EngineAlloc(sizeof(UStruct)));
    state->Name.Index = StandIn_Name(name);
    // "State" is not among the built-in classes and is created by the first call, which adds an
    // object to the list. The index below must therefore be taken after this line.
    state->Class = BuiltInClass("State", StandIn_FindClass("Struct"));
    state->ObjectIndex = int32_t(Objects().size());
    Objects().push_back(state);
    return state;
}

extern "C" UFunction* StandIn_DefineStateFunction(UStruct* state, const char* name, uint16_t parmsSize,
                                                  NativeFunction native) {
    // The block behind the state is only as large as a UStruct. The cast holds because
    // StandIn_DefineFunction uses its owner just for the Children list and must not touch anything
    // that only a UClass has.
    return StandIn_DefineFunction(static_cast<UClass*>(state), name, parmsSize, native);
}

extern "C" void StandIn_SetState(UObject* object, UStruct* state) {
    // An object has at most one state: a new one replaces the old, and null takes the object back
    // to its class's functions alone.
    if (state)
        States()[object] = state;
    else
        States().erase(object);
}
