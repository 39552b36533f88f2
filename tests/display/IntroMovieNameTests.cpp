// Which movie names are intro movies: the base name's start, letter case ignored for ASCII letters only.
#include <gtest/gtest.h>

#include "core/IntroSkip.h"

namespace {

TEST(IntroMovieNames, OnlyTheBaseNamesStartCounts) {
    struct Case {
        const char* name;
        bool intro;
    };
    const Case cases[] = {
        {"Movies\\QELLogo.bik", true},
        {"c:/x/Nvidia.bik", true},
        {"DEVOR.bik", true},
        {"qel", true},
        {"Movies/sub\\nVIDIA_intro.bik", true},
        {"qe.bik", false},
        {"Intro.bik", false},
        {"myqel.bik", false},
        {"ALIENBRAIN_intro.bik", false},  // none of the prefixes
        {"qel\\movie.bik", false},        // a folder of that name does not count
        {"", false},
        {"Movies\\", false},
        // Bytes of other code pages never fold into ASCII letters (a sign-extended or locale table would).
        {"\xD1\xC5L.bik", false},
        {"\xF1vidia.bik", false},
        {"NV\xDD"
         "DIA.bik",
         false},  // a Turkish code page's capital dotted I, lowered to 'i' there
    };
    for (const Case& c : cases) EXPECT_EQ(kelvane::IsIntroMovie(c.name), c.intro) << c.name;
    EXPECT_FALSE(kelvane::IsIntroMovie(nullptr));
}

TEST(IntroMovieNames, OnlyTheFirst63CharactersOfTheBaseNameAreCompared) {
    const std::string longFolder = std::string(300, 'a') + "\\QEL.bik";
    EXPECT_TRUE(kelvane::IsIntroMovie(longFolder.c_str()));
    const std::string longName = "Nvidia" + std::string(500, 'x') + ".bik";
    EXPECT_TRUE(kelvane::IsIntroMovie(longName.c_str()));
}

}  // namespace
