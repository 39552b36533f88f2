// The pure parts of the folder functions.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "shared/Paths.h"

using namespace kelvane;
using kelvane::test::Narrow;

namespace {

struct PathCase {
    const wchar_t* path;
    const wchar_t* folder;
};

// Whichever separator comes last decides the cut, and it stays in the result. A path that already
// ends in one comes back whole; a bare file name gives an empty string.
TEST(FolderOfPath, CutsAfterTheLastBackslashOrSlash) {
    const PathCase cases[] = {
        {L"C:\\Games\\Varn\\System\\Varn.exe", L"C:\\Games\\Varn\\System\\"},
        {L"C:/Games/Varn/System/Varn.exe", L"C:/Games/Varn/System/"},
        {L"C:\\Games/Varn\\System/Varn.exe", L"C:\\Games/Varn\\System/"},
        {L"C:/Games\\Varn/System\\Varn.exe", L"C:/Games\\Varn/System\\"},
        {L"C:\\Varn.exe", L"C:\\"},
        {L"\\\\server\\share\\Varn.exe", L"\\\\server\\share\\"},
        {L"C:\\Games\\System\\", L"C:\\Games\\System\\"},
        {L"Varn.exe", L""},
        {L"", L""},
    };
    for (const PathCase& c : cases) EXPECT_EQ(FolderOfPath(c.path), c.folder) << Narrow(c.path);
}

TEST(ExtendedLengthPath, OnlyLongAbsolutePathsTakeTheExtendedForm) {
    // 300 letters take a path past MAX_PATH, which is 260.
    std::wstring deep(300, L'd');
    EXPECT_EQ(ExtendedLengthPath(L"C:\\Games\\Kelvane\\"), L"C:\\Games\\Kelvane\\");
    EXPECT_EQ(ExtendedLengthPath(L"C:\\" + deep), L"\\\\?\\C:\\" + deep);
    EXPECT_EQ(ExtendedLengthPath(L"C:/" + deep + L"/x"), L"\\\\?\\C:\\" + deep + L"\\x");
    EXPECT_EQ(ExtendedLengthPath(L"\\\\server\\share\\" + deep), L"\\\\?\\UNC\\server\\share\\" + deep);
    EXPECT_EQ(ExtendedLengthPath(L"\\\\?\\C:\\" + deep), L"\\\\?\\C:\\" + deep);
    EXPECT_EQ(ExtendedLengthPath(deep), deep) << "a relative path stays as it is";
    EXPECT_EQ(ExtendedLengthPath(L"C:\\a\\..\\" + deep), L"C:\\a\\..\\" + deep) << "the extended form has no .. steps";
}

TEST(ProfileFilePath, NamesTheFileBesideTheFolderInAFormTheProfileFunctionsOpen) {
    EXPECT_EQ(ProfileFilePath(L"", L"Varn.ini"), L"") << "a bare name would land in the Windows directory";
    EXPECT_EQ(ProfileFilePath(L"C:\\Games\\Varn\\System\\", L"Varn.ini"), L"C:\\Games\\Varn\\System\\Varn.ini");
    EXPECT_EQ(ProfileFilePath(L"C:\\" + std::wstring(300, L'n') + L"\\", L"Varn.ini"), L"")
        << "a long folder that does not exist has no short form";

    // A real folder deeper than MAX_PATH: its short form names the same file.
    kelvane::test::GameFolder root(kelvane::test::CurrentTestName());
    std::wstring relative;
    // Five folders of 60 letters and a backslash make 305 characters: past MAX_PATH in sum, while
    // a single name stays below the 255 characters a file system usually allows.
    for (wchar_t letter : {L'a', L'b', L'c', L'd', L'e'}) relative += std::wstring(60, letter) + L"\\";
    ASSERT_TRUE(root.MakeFolder(relative));
    const std::wstring deep = root.Path() + relative;
    ASSERT_GE(deep.size(), size_t(MAX_PATH));
    const std::wstring path = ProfileFilePath(deep, L"Varn.ini");
    ASSERT_FALSE(path.empty());
    // This holds only on a volume that creates short 8.3 names; without them the folder has no
    // form below MAX_PATH.
    EXPECT_LT(path.size(), size_t(MAX_PATH)) << Narrow(path);
    ASSERT_TRUE(WritePrivateProfileStringW(L"Section", L"Key", L"Value", path.c_str()));
    // Reading back through the long path proves that the short path led to the same file.
    EXPECT_NE(root.ReadFile(relative + L"Varn.ini").find("Key=Value"), std::string::npos);
}

}  // namespace
