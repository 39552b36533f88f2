// Intro movies, movie frames, movie sound and the tick-rate limit through the real core and the stand-in
// engine under Wine.
#include <gtest/gtest.h>

#include <algorithm>

#include "DisplayGame.h"

using namespace kelvane::test;

namespace {

// Mode is the same in both texts, so SkipIntro is the single difference between the skip test and
// the play test.
constexpr const char kSkipIntro[] = "[Display]\nMode=borderless\n[Game]\nSkipIntro=1\n";
constexpr const char kPlayIntro[] = "[Display]\nMode=borderless\n[Game]\nSkipIntro=0\n";

// The order fixes the report names, since index 0 is reported as intro0. The entries mix
// backslashes, forward slashes and letter case, so a match has to look at the file name behind the
// folder and ignore case.
const char* const kIntroMovies[] = {"Movies\\QELLogo.bik", "c:/x/Nvidia.bik", "Movies\\DEVORintro.bik"};
// ALIENBRAIN_intro.bik starts with none of the intro prefixes, so it plays like the others here.
const char* const kOtherMovies[] = {"qe.bik", "Intro.bik", "myqel.bik", "ALIENBRAIN_intro.bik"};

// Builds one semicolon-separated script, for example "movie intro0 Movies\QELLogo.bik; ". The
// movie step reads its words with sscanf, so a file name with a space in it would be cut short.
std::string MovieSteps() {
    std::string steps = "open 640 480 0; frame; ";
    int i = 0;
    for (const char* file : kIntroMovies) steps += "movie intro" + std::to_string(i++) + " " + file + "; ";
    i = 0;
    for (const char* file : kOtherMovies) steps += "movie other" + std::to_string(i++) + " " + file + "; ";
    return steps;
}

TEST(IntroMovies, IntroMoviesAreNeverOpenedAndTheEngineSeesThemFinish) {
    Game game("IntroSkip", kSkipIntro);
    ASSERT_TRUE(game.installed);
    ASSERT_TRUE(game.Run(MovieSteps())) << game.Dump();
    for (int i = 0; i < 3; ++i) {
        const std::string report = "intro" + std::to_string(i);
        // This is the value handed back to the caller, which sees success although the engine's
        // counter below stays at 0.
        EXPECT_EQ(game.Get(report, "open"), "1") << kIntroMovies[i] << "\n" << game.Dump();
        EXPECT_EQ(game.Get(report, "opened"), "0") << kIntroMovies[i];
        EXPECT_EQ(game.Get(report, "played"), "0") << kIntroMovies[i];
        EXPECT_EQ(game.Get(report, "status"), "0") << kIntroMovies[i] << ": finished at once";
        // Only the first status question is answered for the skipped movie.
        EXPECT_EQ(game.Get(report, "statusAsked"), "1") << kIntroMovies[i];
        EXPECT_EQ(FindLine(game.log, std::string("Skipping intro movie ") + kIntroMovies[i]) >= 0, true) << game.Dump();
    }
    // These names come close to a prefix without starting with one: "qe.bik" is too short and
    // "myqel.bik" has it in the middle. Both status questions reach the engine here, hence 2.
    for (int i = 0; i < 4; ++i) {
        const std::string report = "other" + std::to_string(i);
        EXPECT_EQ(game.Get(report, "opened"), "1") << kOtherMovies[i] << "\n" << game.Dump();
        EXPECT_EQ(game.Get(report, "played"), "1") << kOtherMovies[i];
        EXPECT_EQ(game.Get(report, "status"), "1") << kOtherMovies[i] << ": the engine's own status";
        EXPECT_EQ(game.Get(report, "statusAsked"), "2") << kOtherMovies[i];
    }
    // The exact count also catches a line logged for one of the other movies or a second line for
    // the same one.
    EXPECT_EQ(CountLines(game.log, "Skipping intro movie"), 3) << game.Dump();
}

TEST(IntroMovies, WithSkipIntroOffEveryMovieIsOpened) {
    Game game("IntroPlay", kPlayIntro);
    ASSERT_TRUE(game.installed);
    ASSERT_TRUE(game.Run(MovieSteps())) << game.Dump();
    for (int i = 0; i < 3; ++i) {
        const std::string report = "intro" + std::to_string(i);
        EXPECT_EQ(game.Get(report, "opened"), "1") << kIntroMovies[i] << "\n" << game.Dump();
        EXPECT_EQ(game.Get(report, "played"), "1") << kIntroMovies[i];
        EXPECT_EQ(game.Get(report, "status"), "1") << kIntroMovies[i];
    }
    EXPECT_EQ(CountLines(game.log, "Skipping intro movie"), 0);
}

TEST(IntroMovies, AMoviePlayedAfterASkippedIntroReachesTheEngine) {
    // The engine opens an intro and, before it asks for its status, goes on to a movie it plays.
    Game game("IntroSkipThenPlay", kSkipIntro);
    ASSERT_TRUE(game.installed);
    ASSERT_TRUE(game.Run("open 640 480 0; frame; movieopen Movies\\QELLogo.bik; movie played Intro.bik"))
        << game.Dump();
    EXPECT_EQ(CountLines(game.log, "Skipping intro movie Movies\\QELLogo.bik"), 1) << game.Dump();
    EXPECT_EQ(game.Get("played", "opened"), "1") << game.Dump();
    EXPECT_EQ(game.Get("played", "played"), "1") << game.Dump();
    EXPECT_EQ(game.Get("played", "status"), "1") << "the engine's own status, not the skipped intro's end";
    EXPECT_EQ(game.Get("played", "statusAsked"), "2");
}

TEST(MovieFrames, TheAspectIsPublishedDuringTheCopyAndTheRendererLetterboxesTheFrame) {
    Game game("MovieLetterbox", kPlayIntro);
    ASSERT_TRUE(game.installed);
    ASSERT_TRUE(
        game.Run("open 640 480 0; frame; moviecopy four 640 480; "
                 "pixels fourScreen 100 540 1820 540 960 540 300 540 1620 540; moviecopy wide 1920 800; "
                 "pixels wideScreen 960 50 960 1030 960 540; moviecopy none 0 480; pixels noneScreen 100 540"))
        << game.Dump();
    EXPECT_EQ(game.Get("four", "before"), "0") << game.Dump();
    EXPECT_EQ(game.Get("four", "during"), "1.333333") << game.Dump();
    EXPECT_EQ(game.Get("four", "after"), "0");
    // 1 means the tick stamp seen inside the copy was non-zero and fell between the start of the
    // step and its report.
    EXPECT_EQ(game.Get("four", "stampNow"), "1");
    EXPECT_EQ(game.Get("wide", "during"), "2.4");
    EXPECT_EQ(game.Get("none", "during"), "0") << "no aspect without a width";
    EXPECT_EQ(game.Get("none", "stampNow"), "1");
    // 640 x 480 on 1920 x 1080: a 1440 wide frame from x = 240, black to either side.
    EXPECT_EQ(game.Get("fourScreen", "100,540"), "0,0,0") << game.Dump();
    // The frame ends at 240 + 1440 = 1680, so 1820 lies in the right bar while 300 and 1620 lie
    // just inside the picture.
    EXPECT_EQ(game.Get("fourScreen", "1820,540"), "0,0,0");
    EXPECT_EQ(game.Get("fourScreen", "960,540"), "204,51,34");
    EXPECT_EQ(game.Get("fourScreen", "300,540"), "204,51,34");
    EXPECT_EQ(game.Get("fourScreen", "1620,540"), "204,51,34");
    // 2.4 : 1: 800 high from y = 140.
    EXPECT_EQ(game.Get("wideScreen", "960,50"), "0,0,0") << game.Dump();
    // The picture ends at 140 + 800 = 940, which leaves 1030 in the lower bar.
    EXPECT_EQ(game.Get("wideScreen", "960,1030"), "0,0,0");
    EXPECT_EQ(game.Get("wideScreen", "960,540"), "204,51,34");
    // The same point was black in fourScreen, so this also shows that the earlier bars are gone.
    EXPECT_EQ(game.Get("noneScreen", "100,540"), "204,51,34") << "without an aspect the frame fills the viewport";
}

TEST(MovieSound, TheEnginesDirectSoundOpenerReachesTheWaveOutOpener) {
    Game game("MovieSound", kPlayIntro);
    ASSERT_TRUE(game.installed);
    ASSERT_TRUE(game.Run("open 640 480 0; moviesound sound")) << game.Dump();
    // The step passes 7 to the opener. The journal line must carry that 7 on, and 1007 must come
    // back to the caller.
    EXPECT_EQ(game.Get("sound", "result"), "1007") << game.Dump();
    const std::vector<std::string> journal = ReadJournal(game.folder);
    EXPECT_GE(FindLine(journal, "binkw32 BinkOpenWaveOut 7"), 0);
    EXPECT_EQ(FindLine(journal, "binkw32 BinkOpenDirectSound"), -1);
}

TEST(TickRate, OnlyTheEnginesFixedLimitIsLifted) {
    Game game("TickRate", kPlayIntro);
    ASSERT_TRUE(game.installed);
    // The 120.5 case shows that the limit is compared exactly: a test for 120 or more, or one on
    // the whole number, would lift it too.
    ASSERT_TRUE(game.Run("tickrate fixed 120; tickrate sixty 60; tickrate zero 0; tickrate half 120.5")) << game.Dump();
    EXPECT_EQ(game.Get("fixed", "rate"), "100000.0") << game.Dump();
    EXPECT_EQ(game.Get("sixty", "rate"), "60.0");
    EXPECT_EQ(game.Get("zero", "rate"), "0.0");
    EXPECT_EQ(game.Get("half", "rate"), "120.5");
}

TEST(MovieHooks, EveryMovieAndTickHookIsInstalled) {
    Game game("MovieHooks", kPlayIntro);
    ASSERT_TRUE(game.installed);
    ASSERT_TRUE(game.Run("open 640 480 0; frame")) << game.Dump();
    for (const char* name : {"?Open@UPCVideoPlayerDevice@@UAEHPBD@Z", "?Play@UPCVideoPlayerDevice@@UAEXXZ",
                             "?uiGetStatus@UPCVideoPlayerDevice@@UAEIXZ", "?GetMaxTickRate@UGameEngine@@UAEMXZ",
                             "?Video_CopyTexToScreen@UD3DRenderDevice@@UAEXHHHH@Z"})
        EXPECT_EQ(std::count(game.log.begin(), game.log.end(), std::string("Hooked ") + name), 1) << name << "\n"
                                                                                                  << game.Dump();
    EXPECT_GE(FindLine(game.log, "_BinkOpenDirectSound@4 in WinDrv.dll redirected"), 0) << game.Dump();
}

}  // namespace
