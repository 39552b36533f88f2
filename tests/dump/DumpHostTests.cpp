// Texture dumps through the real renderer under Wine: the dump host uploads managed textures the way the game
// does, and the files in the game folder's Kelvane\dump\ are read back with ImageMagick.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "DumpContent.h"
#include "TestSupport.h"

using namespace kelvane::test;

namespace {

// Runs the dump host in a game folder of its own and checks the files and log lines the renderer
// leaves there. DumpRun installs the host and the renderer, writes the settings, runs the steps
// and gathers the results. The tests rebuild each expected content with MakeDumpContent and
// compare it with what ImageMagick reads from the dump. Block formats take a detour through a DDS
// file, so that the expected pixels come from an independent decoder.
struct DumpRun {
    explicit DumpRun(const std::string& settings) : folder(CurrentTestName()) {
        installed = folder.CopyIn(DUMP_HOST, L"Varn.exe") && folder.CopyIn(KELVANE_RENDERER_DLL, L"d3d8.dll");
        if (!settings.empty())
            installed = installed && folder.MakeFolder(L"Kelvane") &&
                        folder.WriteFile(L"Kelvane\\VarnKelvane.ini", settings);
    }
    // Both reports are read whatever the exit code, so that Dump can show them when a run fails.
    // installed has to be true before this is called.
    bool Run(const std::wstring& steps) {
        const int code = folder.Run(L"Varn.exe", steps, 120000);
        results = SplitLines(folder.ReadFile(L"dump.txt"));
        log = SplitLines(folder.ReadFile(L"Kelvane\\renderer.log"));
        return code == 0;
    }
    // The names of the files in the dump folder.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW(folder.File(L"Kelvane\\dump\\*").c_str(), &data);
        // A missing dump folder ends here and counts as no files.
        if (find == INVALID_HANDLE_VALUE) return names;
        do {
            const std::wstring name = data.cFileName;
            if (name != L"." && name != L"..") names.push_back(Narrow(name));
        } while (FindNextFileW(find, &data));
        FindClose(find);
        return names;
    }
    int LogCount(const std::string& text) const {
        int count = 0;
        // Adds one per matching line, however often the text occurs in it.
        for (const auto& line : log) count += line.find(text) != std::string::npos;
        return count;
    }
    std::string Dump() const {
        std::string text;
        for (const auto& line : results) text += line + "\n";
        for (const auto& line : log) text += line + "\n";
        for (const auto& name : Files()) text += "file " + name + "\n";
        return text;
    }

    GameFolder folder;
    bool installed = false;
    std::vector<std::string> results;
    std::vector<std::string> log;
};

const char kDumpOn[] = "[Debug]\r\nDumpTextures=1\r\n";

// The file of a kind among the dump files, by its size and format; "" when there is none.
std::string FileOf(const std::vector<std::string>& files, const DumpContent& content) {
    char suffix[64];
    // For argb the suffix is _8x4_f21.bmp. The hash in front of it is not known here, so files are
    // told apart by size and format alone.
    snprintf(suffix, sizeof(suffix), "_%ux%u_f%d.bmp", content.width, content.height, int32_t(content.format));
    for (const auto& name : files)
        if (name.size() > strlen(suffix) && name.compare(name.size() - strlen(suffix), strlen(suffix), suffix) == 0)
            return name;
    return "";
}

// The image as ImageMagick reads it: R, G, B, A bytes per pixel, rows from the top.
std::vector<uint8_t> ReadWithImageMagick(const GameFolder& folder, const std::wstring& file, const char* coder = "") {
    const std::wstring out = folder.File(file + L".rgba");
    // Removes an earlier result, so that old pixels cannot be taken for this conversion's.
    DeleteFileW(out.c_str());
    // coder is a prefix such as dds: that names the reader to use instead of leaving the choice to
    // ImageMagick.
    const std::string command = std::string("/usr/bin/convert ") + coder + "'" + UnixPath(folder.File(file)) +
                                "' -depth 8 rgba:'" + UnixPath(out) + "'";
    // A failed conversion gives an empty vector, which the callers' size or content comparisons
    // then reject.
    if (RunUnixCommand(command) != 0) return {};
    const std::string bytes = folder.ReadFile(file + L".rgba");
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::string Identify(const GameFolder& folder, const std::wstring& file) {
    const std::wstring out = folder.File(file + L".txt");
    // Error output goes into the same file, so a failure shows up in the text that the test
    // compares.
    RunUnixCommand("/usr/bin/identify -format '%m %wx%h' '" + UnixPath(folder.File(file)) + "' > '" + UnixPath(out) +
                   "' 2>&1");
    return folder.ReadFile(file + L".txt");
}

// A DDS file of a block-compressed content, so that ImageMagick's own decoder gives the pixels to compare with.
std::string DdsFile(const DumpContent& c) {
    std::string file = "DDS ";
    // Appends the four bytes in memory order, which is little-endian on Windows, as DDS expects.
    auto put = [&](uint32_t v) { file.append(reinterpret_cast<const char*>(&v), 4); };
    // The header's own size, without the four magic bytes: the puts up to the pixel data write 5 +
    // 13 + 8 + 5 = 31 values of 4 bytes, which is 124. Adding or dropping one would shift the
    // pixel data.
    put(124);
    put(0x1 | 0x2 | 0x4 | 0x1000 | 0x80000);
    put(c.height);
    put(c.width);
    // The size of the whole level in bytes, for example 48 for dxt1: 3 x 2 blocks of 8 bytes.
    put(uint32_t(c.bytes.size()));
    for (int i = 0; i < 13; ++i) put(0);  // depth, mip count, reserved
    put(32);
    put(0x4);  // four-character code
    put(c.format);
    for (int i = 0; i < 5; ++i) put(0);
    put(0x1000);
    for (int i = 0; i < 4; ++i) put(0);
    file.append(reinterpret_cast<const char*>(c.bytes.data()), c.bytes.size());
    return file;
}

// A8R8G8B8 lies in memory as B, G, R, A, so bytes 2, 1, 0, 3 give R, G, B, A. The last argb pixel,
// stored as 52 B4 D2 E8, becomes D2 B4 52 E8.
std::vector<uint8_t> ArgbAsRgba(const DumpContent& c) {
    std::vector<uint8_t> rgba;
    for (size_t i = 0; i < c.bytes.size(); i += 4) {
        rgba.push_back(c.bytes[i + 2]);
        rgba.push_back(c.bytes[i + 1]);
        rgba.push_back(c.bytes[i]);
        rgba.push_back(c.bytes[i + 3]);
    }
    return rgba;
}

TEST(TextureDumpFiles, EachDistinctContentIsWrittenOnceAsABitmapImageMagickReads) {
    DumpRun run(kDumpOn);
    ASSERT_TRUE(run.installed);
    ASSERT_TRUE(run.Run(L"argb dxt1 argb dxt5 dxt1")) << run.Dump();
    // Listed before the ImageMagick helpers run, because they put their .rgba and .txt files into
    // the same folder and would raise the count.
    const std::vector<std::string> files = run.Files();
    // Three contents; the second texture with the same content as the first writes no second file.
    ASSERT_EQ(files.size(), 3u) << run.Dump();
    const std::regex name("[0-9a-f]{16}_[0-9]+x[0-9]+_f-?[0-9]+\\.bmp");
    for (const auto& file : files) EXPECT_TRUE(std::regex_match(file, name)) << file;

    const DumpContent argb = MakeDumpContent("argb");
    const std::string argbFile = FileOf(files, argb);
    ASSERT_FALSE(argbFile.empty()) << run.Dump();
    EXPECT_EQ(Identify(run.folder, L"Kelvane\\dump\\" + Widen(argbFile)), "BMP3 8x4");
    EXPECT_EQ(ReadWithImageMagick(run.folder, L"Kelvane\\dump\\" + Widen(argbFile)), ArgbAsRgba(argb));

    for (const char* kind : {"dxt1", "dxt5"}) {
        SCOPED_TRACE(kind);
        const DumpContent content = MakeDumpContent(kind);
        const std::string file = FileOf(files, content);
        ASSERT_FALSE(file.empty()) << run.Dump();
        const std::wstring dds = Widen(std::string(kind) + ".dds");
        // Written to the game folder itself, away from the dumps.
        ASSERT_TRUE(run.folder.WriteFile(dds, DdsFile(content)));
        const std::vector<uint8_t> expected = ReadWithImageMagick(run.folder, dds, "dds:");
        ASSERT_EQ(expected.size(), size_t(content.width) * content.height * 4);
        // ImageMagick rounds the interpolated palette and alpha entries where the dump truncates: one step apart.
        const std::vector<uint8_t> dumped = ReadWithImageMagick(run.folder, L"Kelvane\\dump\\" + Widen(file));
        // Must hold before the loop, which indexes both vectors by the length of dumped.
        ASSERT_EQ(dumped.size(), expected.size());
        int largest = 0;
        // The bytes are promoted to int before the subtraction, so a negative difference does not
        // wrap.
        for (size_t i = 0; i < dumped.size(); ++i) largest = std::max(largest, std::abs(dumped[i] - expected[i]));
        EXPECT_LE(largest, 1);
    }
    EXPECT_EQ(run.LogCount("Texture dump"), 0) << run.Dump();
}

TEST(TextureDumpFiles, AContentDumpedBeforeIsNeverWrittenAgain) {
    DumpRun run(kDumpOn);
    ASSERT_TRUE(run.installed);
    // The files are taken away after the first uploads: the same contents uploaded again leave the folder
    // empty, while a content not seen before is still written.
    ASSERT_TRUE(run.Run(L"argb dxt1 forget argb dxt1 argb dxt5")) << run.Dump();
    EXPECT_NE(std::find(run.results.begin(), run.results.end(), "forget: 2 deleted"), run.results.end()) << run.Dump();
    const std::vector<std::string> files = run.Files();
    ASSERT_EQ(files.size(), 1u) << run.Dump();
    EXPECT_FALSE(FileOf(files, MakeDumpContent("dxt5")).empty()) << run.Dump();
}

TEST(TextureDumpFiles, SwitchedOffNothingIsWritten) {
    DumpRun run("[Debug]\r\nDumpTextures=0\r\n");
    ASSERT_TRUE(run.installed);
    ASSERT_TRUE(run.Run(L"argb dxt1 dxt5")) << run.Dump();
    // Checks for the folder, which is stricter than finding no files in it.
    EXPECT_FALSE(run.folder.Exists(L"Kelvane\\dump")) << run.Dump();
}

TEST(TextureDumpFiles, AFormatWithoutADecoderWritesNoFileAndIsLoggedOnce) {
    DumpRun run(kDumpOn);
    ASSERT_TRUE(run.installed);
    // The two A8L8 contents differ, so the second cannot pass as a repeat of the first; one log
    // line therefore means one per format. l8 comes last to show that dumping goes on afterwards.
    ASSERT_TRUE(run.Run(L"a8l8 a8l8b l8")) << run.Dump();
    const std::vector<std::string> files = run.Files();
    ASSERT_EQ(files.size(), 1u) << run.Dump();
    EXPECT_FALSE(FileOf(files, MakeDumpContent("l8")).empty()) << run.Dump();
    EXPECT_EQ(run.LogCount("Texture dump: format 51 is not decoded, no file written"), 1) << run.Dump();
}

TEST(TextureDumpFiles, ADumpFolderThatCannotBeWrittenIsLoggedOnceAndTheUploadGoesOn) {
    DumpRun run(kDumpOn);
    ASSERT_TRUE(run.installed);
    // A file where the dump folder belongs.
    ASSERT_TRUE(run.folder.WriteFile(L"Kelvane\\dump", "not a folder"));
    // Three different contents each fail to be written, yet one log line is expected. The probe
    // then shows that argb still reached the screen.
    ASSERT_TRUE(run.Run(L"dxt1 dxt5 argb probe")) << run.Dump();
    EXPECT_EQ(run.LogCount("Texture dump: cannot write"), 1) << run.Dump();
    EXPECT_EQ(run.folder.ReadFile(L"Kelvane\\dump"), "not a folder");
    // Texel (7, 3) of the last texture at the probed point.
    bool probed = false;
    for (const auto& line : run.results)
        if (line.rfind("probe: ", 0) == 0) {
            probed = true;
            // Pixel 60 of 64 falls at 60.5 / 64 of the texture: 7.56 of 8 columns and 3.78 of 4
            // rows, so texel (7, 3). Its colour is 7 * 30 = 0xD2, 3 * 60 = 0xB4 and 7 * 7 + 3 * 11
            // = 0x52. The mask drops alpha, which the X8R8G8B8 back buffer does not carry.
            EXPECT_EQ(std::stoul(line.substr(7), nullptr, 16) & 0xFFFFFF, 0xD2B452u) << run.Dump();
        }
    // Without this a run that wrote no probe line would pass, since the loop would compare
    // nothing.
    EXPECT_TRUE(probed) << run.Dump();
}

}  // namespace
