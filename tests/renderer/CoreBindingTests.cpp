// Finding the core among the loaded modules while the system's own dinput8.dll is loaded too.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "renderer/CoreBinding.h"

using namespace kelvane::test;

namespace {

HMODULE LoadSystemDirectInput() {
    wchar_t path[MAX_PATH];
    GetSystemDirectoryW(path, MAX_PATH);
    wcscat(path, L"\\dinput8.dll");
    return LoadLibraryW(path);
}

TEST(CoreBinding, FindsTheCoreAndNeverTheSystemDirectInputOfTheSameName) {
    HMODULE system = LoadSystemDirectInput();
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(kelvane::d3d8::FindCoreModule(), nullptr) << "the system's copy exports no shared state";

    GameFolder folder("Renderer/CoreBinding");
    ASSERT_TRUE(folder.CopyIn(STANDIN_CORE, L"dinput8.dll"));
    HMODULE core = LoadLibraryW(folder.File(L"dinput8.dll").c_str());
    ASSERT_NE(core, nullptr);
    ASSERT_NE(core, system);

    // As right after the core loaded the system runtime for the game: a lookup by name gives the system's copy.
    ASSERT_EQ(LoadSystemDirectInput(), system);
    ASSERT_EQ(GetModuleHandleW(L"dinput8.dll"), system);
    EXPECT_EQ(kelvane::d3d8::FindCoreModule(), core);
}

}  // namespace
