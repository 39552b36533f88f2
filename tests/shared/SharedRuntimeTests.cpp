// The shared runtime as a game sees it: a host executable in a game folder of its own, running under Wine,
// and the files it leaves there.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "SharedTestHelpers.h"
#include "TestSupport.h"
#include "shared/Paths.h"

using namespace kelvane::test;

namespace {

// One parsed log line. The pattern in ParseLogLine takes no minus sign, so -1 can't come from a
// real line, and a record that was never filled fails a check for a time of at least 0.
struct LogLine {
    double seconds = -1;
    unsigned long thread = 0;
    std::string message;
};

// One line as "[%9.3f] [%5lu] %s"; false when it has not that shape.
bool ParseLogLine(const std::string& line, LogLine& parsed) {
    // Four blanks or digits, a digit, a point and three digits make up the nine characters of the
    // time, as in "[    0.012] [  220] text". The dot in the message part matches no carriage
    // return or line feed, so a line must arrive without its line ending.
    static const std::regex shape(R"(^\[([ 0-9]{4}[0-9]\.[0-9]{3})\] \[( *[0-9]+)\] (.*)$)");
    std::smatch match;
    if (!std::regex_match(line, match, shape)) return false;
    // The pattern takes any number of blanks and digits, so the least width of five is checked
    // here: " 220" is refused, "  220" and "123456" pass.
    if (match[2].length() < 5) return false;
    // stod and stoul skip leading blanks, so the padded columns need no trimming.
    parsed.seconds = std::stod(match[1].str());
    parsed.thread = std::stoul(match[2].str());
    parsed.message = match[3].str();
    return true;
}

// The layout expected after a save over a file that held only a Debug section: that section stays
// at the top and the default sections follow. Vectors compare in order, so a Debug section moved
// to the end would fail the test.
std::vector<IniSection> WithDebugFirst(const std::vector<IniSection>& layout) {
    std::vector<IniSection> result = {{"Debug", {{"DumpTextures", "1"}}}};
    result.insert(result.end(), layout.begin(), layout.end());
    return result;
}

// A game folder with the host copied in as the game executable. A constructor cannot use the
// ASSERT macros, so the outcome of the copy is kept and each test asserts Copied before it runs
// the host.
class HostFolder : public GameFolder {
public:
    // exe may name a subfolder: with "System\Varn.exe" the host writes its result and data under
    // System, so both readers below start from folder_. File names are appended to it directly, so
    // it must be empty or end in a backslash.
    explicit HostFolder(const std::string& name, const std::wstring& exe = L"Varn.exe")
        : GameFolder(name), exe_(exe), folder_(FolderOfExe(exe)) {
        copied_ = CopyIn(SHARED_HOST, exe);
    }
    bool Copied() const { return copied_; }
    // Runs the host; the result file it writes beside itself.
    std::map<std::string, std::string> RunHost(const std::wstring& arguments, int* exitCode = nullptr) const {
        // The host returns 2 for an unknown or absent command and 3 when it cannot create
        // result.txt. It replaces that file whole, so the values of two runs do not mix.
        int code = Run(exe_, arguments);
        if (exitCode) *exitCode = code;
        return ParseResult(ReadFile(folder_ + L"result.txt"));
    }
    // A file of the data folder beside the host.
    std::string DataFile(const std::wstring& name) const { return ReadFile(folder_ + L"Kelvane\\" + name); }

private:
    static std::wstring FolderOfExe(const std::wstring& exe) { return kelvane::FolderOfPath(exe); }
    std::wstring exe_;
    std::wstring folder_;
    bool copied_ = false;
};

// The file spells choices as words while the host dumps numbers, so borderless, auto and fsr
// appear as 1, 0 and 3. GamepadEnabled and DumpTextures are in the record but not among the 25
// keys written, so their defaults show only in the dump.
TEST(SettingsFile, AMissingFileGivesDefaultsAndANewFileWithTheTwentyFiveKeys) {
    HostFolder game("SharedRuntime/MissingFile");
    ASSERT_TRUE(game.Copied());
    int code = 0;
    auto result = game.RunHost(L"load", &code);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(ParseIni(game.DataFile(L"VarnKelvane.ini")), DefaultIniLayout());
    // Floats are dumped with nine significant digits, enough to tell any two apart, so 0.2 held in
    // a float reads 0.200000003.
    const std::map<std::string, std::string> defaults = {
        {"Mode", "1"},
        {"WindowWidth", "0"},
        {"WindowHeight", "0"},
        {"WindowX", "-1"},
        {"WindowY", "-1"},
        {"AspectRatio", "0"},
        {"RenderScale", "100"},
        {"RenderWidth", "0"},
        {"RenderHeight", "0"},
        {"ScalingFilter", "3"},
        {"Sharpness", "0.200000003"},
        {"VSync", "1"},
        {"MaxFPS", "0"},
        {"Monitor", "0"},
        {"UIHeight", "600"},
        {"Anisotropy", "16"},
        {"MSAA", "0"},
        {"LegacyRenderer", "0"},
        {"RawMouse", "1"},
        {"MouseSmoothing", "0"},
        {"Sensitivity", "1"},
        {"GamepadEnabled", "0"},
        {"FOV", "0"},
        {"SkipIntro", "1"},
        {"FontStyle", "2"},
        {"Language", ""},
        {"DumpTextures", "0"},
    };
    // Whole maps are compared, so a setting newly added to the host's dump needs an entry here
    // too.
    EXPECT_EQ(result, defaults);
}

TEST(SettingsFile, AHandWrittenDebugSectionCountsAsAFileAndSurvivesASave) {
    HostFolder game("SharedRuntime/DebugSection");
    ASSERT_TRUE(game.Copied());
    ASSERT_TRUE(game.MakeFolder(L"Kelvane"));
    const std::string text = "[Debug]\r\nDumpTextures=1\r\n";
    ASSERT_TRUE(game.WriteFile(L"Kelvane\\VarnKelvane.ini", text));

    auto loaded = game.RunHost(L"load");
    EXPECT_EQ(loaded["DumpTextures"], "1");
    EXPECT_EQ(loaded["Mode"], "1");
    EXPECT_EQ(game.DataFile(L"VarnKelvane.ini"), text) << "an existing file is not rewritten on load";

    // The save command loads first, which brings DumpTextures=1 into the record; the save then
    // completes the file with the default sections.
    auto saved = game.RunHost(L"save");
    EXPECT_EQ(saved["DumpTextures"], "1");
    EXPECT_EQ(ParseIni(game.DataFile(L"VarnKelvane.ini")), WithDebugFirst(DefaultIniLayout()));

    // The next start reads the Debug section from the completed file.
    EXPECT_EQ(game.RunHost(L"load")["DumpTextures"], "1");
}

TEST(SettingsFile, AHostileFileLoadsInTheGameWithoutACrash) {
    HostFolder game("SharedRuntime/HostileFile");
    ASSERT_TRUE(game.Copied());
    ASSERT_TRUE(game.MakeFolder(L"Kelvane"));
    std::string text = "\xFF\xFE\x00\x01[Display]\r\nAspectRatio=inf\r\nSharpness=nan\r\nMode=";
    text += std::string(70000, 'M') + "\r\n[Game]\r\nLanguage=" + std::string(300, 'z') + "\r\nFOV=-nan\r\n";
    // 7919 modulo 256 is 239, an odd number, so the 4096 steps produce each of the 256 byte values
    // 16 times, zero included, and in the same order at every run.
    for (int i = 0; i < 4096; ++i) text.push_back(char((i * 7919) & 0xFF));
    ASSERT_TRUE(game.WriteFile(L"Kelvane\\VarnKelvane.ini", text));
    int code = -1;
    auto result = game.RunHost(L"load", &code);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(result["AspectRatio"], "0");
    EXPECT_EQ(result["Sharpness"], "0.200000003");
    EXPECT_EQ(result["Mode"], "1");
    EXPECT_EQ(result["FOV"], "0");
    EXPECT_LE(result["Language"].size(), 255u);
}

// The host makes five Log calls, and the line feed inside the third message turns them into six
// lines. The cut counts the message alone: 2047 of 3000 characters remain after the two columns.
TEST(Log, LinesHaveTheTimeAndThreadColumnsAndAreCutAt2047Bytes) {
    HostFolder game("SharedRuntime/LogFormat");
    ASSERT_TRUE(game.Copied());
    int code = -1;
    game.RunHost(L"log start", &code);
    ASSERT_EQ(code, 0);
    std::string raw = game.DataFile(L"test.log");
    std::vector<std::string> lines = SplitLines(raw);
    ASSERT_EQ(lines.size(), 6u) << raw;

    // Text mode: every line feed reaches the file as CR LF.
    size_t feeds = 0, pairs = 0;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\n') {
            ++feeds;
            if (i > 0 && raw[i - 1] == '\r') ++pairs;
        }
    }
    EXPECT_EQ(feeds, 6u);
    EXPECT_EQ(pairs, feeds);

    LogLine first, cut, two, wide, last;
    ASSERT_TRUE(ParseLogLine(lines[0], first)) << lines[0];
    ASSERT_TRUE(ParseLogLine(lines[1], cut)) << lines[1].substr(0, 40);
    // lines[3] is not parsed, because the tail of the split message has no columns and
    // ParseLogLine would refuse it.
    ASSERT_TRUE(ParseLogLine(lines[2], two)) << lines[2];
    ASSERT_TRUE(ParseLogLine(lines[4], wide)) << lines[4];
    ASSERT_TRUE(ParseLogLine(lines[5], last)) << lines[5];
    EXPECT_EQ(first.message, "first line start");
    EXPECT_GE(first.seconds, 0.0);
    // So small a time shows that the column counts from about the start of the host, not from a
    // calendar clock.
    EXPECT_LT(first.seconds, 0.5);
    EXPECT_EQ(cut.message, std::string(2047, 'x'));
    EXPECT_EQ(two.message, "two");
    EXPECT_EQ(lines[3], "parts") << "a newline inside a message starts a line without a prefix";
    EXPECT_EQ(wide.message, "wide text and 42");
    EXPECT_EQ(last.message, "last line");
    EXPECT_LE(first.seconds, last.seconds);
    EXPECT_EQ(first.thread, last.thread);
    // The opening bracket is at index 0 and the time at 1 to 9, which puts the closing bracket at
    // 10.
    EXPECT_EQ(lines[0][10], ']') << "nine characters of time";
    EXPECT_FALSE(game.Exists(L"Kelvane\\other.log")) << "a second OpenLog while one is open does nothing";
}

TEST(Log, ANewStartTruncatesTheLog) {
    HostFolder game("SharedRuntime/LogTruncated");
    ASSERT_TRUE(game.Copied());
    game.RunHost(L"log one");
    ASSERT_NE(game.DataFile(L"test.log").find("first line one"), std::string::npos);
    game.RunHost(L"log two");
    std::string text = game.DataFile(L"test.log");
    EXPECT_EQ(text.find("first line one"), std::string::npos) << text;
    EXPECT_NE(text.find("first line two"), std::string::npos) << text;
    // A log that was appended to would have twelve lines.
    EXPECT_EQ(SplitLines(text).size(), 6u);
}

TEST(Log, ALogHeldOpenForWritingByAnotherProcessLeavesLoggingOff) {
    HostFolder game("SharedRuntime/LogHeld");
    ASSERT_TRUE(game.Copied());
    ASSERT_TRUE(game.MakeFolder(L"Kelvane"));
    ASSERT_TRUE(game.WriteFile(L"Kelvane\\test.log", "held"));
    // This handle shares both reading and writing, so it does not itself forbid a second writer.
    // The host's open has to fail because the log refuses to share the file with someone already
    // writing.
    HANDLE held = CreateFileW(game.File(L"Kelvane\\test.log").c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    int code = -1;
    game.RunHost(L"log held", &code);
    // Closed before the file is read back, so that the read cannot collide with this handle.
    CloseHandle(held);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(game.DataFile(L"test.log"), "held");
}

TEST(Log, LinesOfFourThreadsNeverInterleave) {
    HostFolder game("SharedRuntime/LogThreads");
    ASSERT_TRUE(game.Copied());
    game.RunHost(L"log-threads");
    std::vector<std::string> lines = SplitLines(game.DataFile(L"test.log"));
    // Four threads write 250 lines each.
    ASSERT_EQ(lines.size(), 1000u);
    static const std::regex message(R"(thread ([0-3]) line ([0-9]{3}) abcdefghijklmnopqrstuvwxyz0123456789)");
    int next[4] = {0, 0, 0, 0};
    std::map<int, std::set<unsigned long>> threads;
    for (const std::string& line : lines) {
        LogLine parsed;
        ASSERT_TRUE(ParseLogLine(line, parsed)) << line;
        std::smatch match;
        ASSERT_TRUE(std::regex_match(parsed.message, match, message)) << line;
        int index = std::stoi(match[1].str());
        EXPECT_EQ(std::stoi(match[2].str()), next[index]++) << line;
        threads[index].insert(parsed.thread);
    }
    std::set<unsigned long> ids;
    for (auto& [index, set] : threads) {
        // One id for each index, and four different ids below, show that the column names the
        // thread that wrote the line.
        EXPECT_EQ(set.size(), 1u);
        ids.insert(set.begin(), set.end());
    }
    EXPECT_EQ(ids.size(), 4u);
}

TEST(Paths, FoldersOfAGameInASystemSubfolder) {
    HostFolder game("SharedRuntime/PathsLayout", L"System\\Varn.exe");
    ASSERT_TRUE(game.Copied());
    auto result = game.RunHost(L"paths");
    std::string system = Narrow(game.Path()) + "System\\";
    EXPECT_EQ(result["ExecutableFolder"], system);
    EXPECT_EQ(result["BaseFolder"], system);
    EXPECT_EQ(result["DataFilePath"], system + "Kelvane\\VarnKelvane.ini");
    EXPECT_EQ(result["SettingsFilePath"], system + "Kelvane\\VarnKelvane.ini");
    EXPECT_TRUE(game.Exists(L"System\\Kelvane")) << "naming a data file creates the data folder";
    ASSERT_FALSE(result["SystemDirectory"].empty());
    EXPECT_EQ(result["SystemLibraryPath"], result["SystemDirectory"] + "\\d3d8.dll");
}

// RemoveDirectoryW removes only an empty folder, so Removed=1 also shows that naming a.txt did not
// create the file. FolderAfter then fails if the folder is created only at the first call in a
// process.
TEST(Paths, TheDataFolderIsCreatedAgainAfterItWasDeleted) {
    HostFolder game("SharedRuntime/PathsRecreate");
    ASSERT_TRUE(game.Copied());
    auto result = game.RunHost(L"recreate");
    EXPECT_EQ(result["FolderBefore"], "1");
    EXPECT_EQ(result["Removed"], "1");
    EXPECT_EQ(result["FolderGone"], "1");
    EXPECT_EQ(result["FolderAfter"], "1");
}

// A game folder deeper than MAX_PATH is tested by deep-game-folder.sh: Wine's CreateProcessW cannot start a
// program by a name that long, so that test starts the host from the Unix side.

// The two real libraries loaded into a stand-in game: each opens its log with its banner, and the core, loaded
// first, writes a fresh settings file that the renderer then reads.
TEST(BothLibraries, LeaveTheirLogsAndAFreshSettingsFile) {
    HostFolder game("SharedRuntime/BothLibraries");
    ASSERT_TRUE(game.Copied());
    ASSERT_TRUE(game.CopyIn(KELVANE_CORE_DLL, L"dinput8.dll"));
    ASSERT_TRUE(game.CopyIn(KELVANE_RENDERER_DLL, L"d3d8.dll"));
    // The second start finds the logs and settings of the first, which the banner count and the
    // final layout check depend on.
    for (int start = 0; start < 2; ++start) {
        int code = -1;
        auto result = game.RunHost(L"libraries dinput8.dll d3d8.dll", &code);
        ASSERT_EQ(code, 0);
        // The host writes one Loaded line per library and ParseResult keeps the last, so this
        // value belongs to d3d8.dll; core.log below shows that the core ran.
        ASSERT_EQ(result["Loaded"], "1");
    }

    std::vector<std::string> core = SplitLines(game.DataFile(L"core.log"));
    // Asserted before core[1] and core.back() are used; banner, folder and shutdown must be three
    // separate lines.
    ASSERT_GE(core.size(), 3u);
    LogLine banner, folder, shutdown;
    ASSERT_TRUE(ParseLogLine(core[0], banner)) << core[0];
    EXPECT_EQ(banner.message, "Quellor 1.0 core starting");
    EXPECT_LT(banner.seconds, 0.5);
    ASSERT_TRUE(ParseLogLine(core[1], folder)) << core[1];
    EXPECT_EQ(folder.message, "Game dir: " + Narrow(game.Path()));
    ASSERT_TRUE(ParseLogLine(core.back(), shutdown)) << core.back();
    EXPECT_EQ(shutdown.message, "Shutdown");
    size_t banners = 0;
    for (const std::string& line : core) banners += line.find("core starting") != std::string::npos;
    EXPECT_EQ(banners, 1u) << "the second start truncated the log";

    std::vector<std::string> renderer = SplitLines(game.DataFile(L"renderer.log"));
    ASSERT_GE(renderer.size(), 1u);
    LogLine rendererBanner;
    ASSERT_TRUE(ParseLogLine(renderer[0], rendererBanner)) << renderer[0];
    EXPECT_EQ(rendererBanner.message, "Quellor 1.0 renderer loaded");
    EXPECT_LT(rendererBanner.seconds, 0.5);

    // Also shows that the second start left the layout as it was.
    EXPECT_EQ(ParseIni(game.DataFile(L"VarnKelvane.ini")), DefaultIniLayout());
}

}  // namespace
