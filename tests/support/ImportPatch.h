#pragma once
// Points one module's import of a function elsewhere for the life of the object: for test programs that provoke
// failures of system functions the code under test does not meet by itself.
#include <windows.h>

#include <cstring>

namespace kelvane::test {

class ImportPatch {
public:
    // module: the importing module (null: this program); library: the imported library's file name (any letter
    // case); function: the name it is imported by.
    ImportPatch(const char* library, const char* function, void* replacement, HMODULE module = nullptr) {
        auto* base = reinterpret_cast<unsigned char*>(module != nullptr ? module : GetModuleHandleW(nullptr));
        auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
        auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
        const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        for (auto* descriptor = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
             descriptor->Name; ++descriptor) {
            if (lstrcmpiA(reinterpret_cast<char*>(base + descriptor->Name), library) != 0) continue;
            auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + descriptor->OriginalFirstThunk);
            auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + descriptor->FirstThunk);
            for (; names->u1.AddressOfData; ++names, ++slots) {
                if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
                auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
                if (std::strcmp(reinterpret_cast<char*>(byName->Name), function) != 0) continue;
                slot_ = reinterpret_cast<void**>(&slots->u1.Function);
                Write(replacement, &original_);
                return;
            }
        }
    }
    ~ImportPatch() {
        if (slot_) Write(original_, nullptr);
    }
    ImportPatch(const ImportPatch&) = delete;
    ImportPatch& operator=(const ImportPatch&) = delete;
    bool Patched() const { return slot_ != nullptr; }
    // What the slot held before: the replacement calls it to pass a call on.
    void* Original() const { return original_; }

private:
    void Write(void* value, void** previous) {
        DWORD protection = 0;
        VirtualProtect(slot_, sizeof(void*), PAGE_READWRITE, &protection);
        if (previous) *previous = *slot_;
        *slot_ = value;
        VirtualProtect(slot_, sizeof(void*), protection, &protection);
    }
    void** slot_ = nullptr;
    void* original_ = nullptr;
};

}  // namespace kelvane::test
