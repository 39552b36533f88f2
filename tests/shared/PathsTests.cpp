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
    std::wstring deep(300, L'd');
    EXPECT_EQ(ExtendedLengthPath(L"C:\\Games\\Kelvane\\"), L"C:\\Games\\Kelvane\\");
    EXPECT_EQ(ExtendedLengthPath(L"C:\\" + deep), L"\\\\?\\C:\\" + deep);
    EXPECT_EQ(ExtendedLengthPath(L"C:/" + deep + L"/x"), L"\\\\?\\C:\\" + deep + L"\\x");
    EXPECT_EQ(ExtendedLengthPath(L"\\\\server\\share\\" + deep), L"\\\\?\\UNC\\server\\share\\" + deep);
    EXPECT_EQ(ExtendedLengthPath(L"\\\\?\\C:\\" + deep), L"\\\\?\\C:\\" + deep);
    EXPECT_EQ(ExtendedLengthPath(deep), deep) << "a relative path stays as it is";
    EXPECT_EQ(ExtendedLengthPath(L"C:\\a\\..\\" + deep), L"C:\\a\\..\\" + deep) << "the extended form has no .. steps";
}

}  // namespace
