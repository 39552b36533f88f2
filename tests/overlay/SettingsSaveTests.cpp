// A save of the overlay writes only the keys the player changed, so that a value the core wrote into the file
// meanwhile (Alt+Enter's display mode, the window placement) is not overwritten by the renderer's older copy.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "shared/Settings.h"

using namespace kelvane;
using namespace kelvane::test;

namespace {

std::wstring Key(const std::wstring& file, const wchar_t* section, const wchar_t* key) {
    wchar_t value[256] = {};
    GetPrivateProfileStringW(section, key, L"<missing>", value, 256, file.c_str());
    return value;
}

TEST(SaveChangedSettings, KeepsWhatAnotherWriterPutIntoTheFile) {
    GameFolder folder("SaveChangedSettings/OtherWriter");
    const std::wstring file = folder.File(L"VarnKelvane.ini");
    ASSERT_TRUE(folder.WriteFile(L"VarnKelvane.ini",
                                 "[Display]\r\nMode=borderless\r\nWindowX=10\r\nScalingFilter=fsr\r\nMaxFPS=75\r\n"
                                 "AspectRatio=5:4\r\n[Game]\r\nLanguage=int\r\n"));
    Settings renderer;
    LoadSettingsFromFile(file, renderer);
    const Settings before = renderer;

    // The core switches to windowed and saves its placement after the renderer read the file.
    WritePrivateProfileStringW(L"Display", L"Mode", L"windowed", file.c_str());
    WritePrivateProfileStringW(L"Display", L"WindowX", L"300", file.c_str());

    renderer.ScalingFilter = UpscaleFilterLanczos;
    SaveChangedSettingsToFile(file, before, renderer);

    EXPECT_EQ(Key(file, L"Display", L"ScalingFilter"), L"lanczos");
    EXPECT_EQ(Key(file, L"Display", L"Mode"), L"windowed");
    EXPECT_EQ(Key(file, L"Display", L"WindowX"), L"300");
    // Values no list of the page offers stay as they were written.
    EXPECT_EQ(Key(file, L"Display", L"MaxFPS"), L"75");
    EXPECT_EQ(Key(file, L"Display", L"AspectRatio"), L"5:4");
    // Keys that were not in the file are not added by a save that did not change them.
    EXPECT_EQ(Key(file, L"Input", L"Sensitivity"), L"<missing>");
}

TEST(SaveChangedSettings, WritesEachChangedKeyInItsStoredForm) {
    GameFolder folder("SaveChangedSettings/Changed");
    const std::wstring file = folder.File(L"VarnKelvane.ini");
    const Settings before;
    Settings after = before;
    after.Mode = DisplayModeWindowed;
    after.AspectRatio = 16.0f / 9.0f;
    after.VSync = !before.VSync;
    after.Sensitivity = 2.5f;
    after.Language = L"det";
    SaveChangedSettingsToFile(file, before, after);
    EXPECT_EQ(Key(file, L"Display", L"Mode"), L"windowed");
    EXPECT_EQ(Key(file, L"Display", L"AspectRatio"), L"16:9");
    EXPECT_EQ(Key(file, L"Display", L"VSync"), after.VSync ? L"1" : L"0");
    EXPECT_EQ(Key(file, L"Input", L"Sensitivity"), L"2.5");
    EXPECT_EQ(Key(file, L"Game", L"Language"), L"det");
    EXPECT_EQ(Key(file, L"Display", L"RenderScale"), L"<missing>");

    // The full save still writes every key.
    SaveSettingsToFile(file, after);
    EXPECT_EQ(Key(file, L"Display", L"RenderScale"), L"100");
}

}  // namespace
