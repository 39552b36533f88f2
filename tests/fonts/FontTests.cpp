// High-resolution font pages through the real core and renderer under Wine: the stand-in engine's render device
// reads a font page's texture data and writes it into a managed texture of the d3d8.dll in the game folder,
// the core tags the read, the renderer takes the tag on the write and binds the page the core drew.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>

#include "StandInGame.h"
#include "TestSupport.h"
#include "engine/FontLayout.h"

using namespace kelvane::test;

namespace {

struct FontGame {
    explicit FontGame(const std::string& settings) : folder(CurrentTestName()) {
        StandInOptions options;
        options.settingsIni = settings;
        installed = InstallStandInGame(folder, options) && folder.CopyIn(FONT_HOST, L"Varn.exe") &&
                    folder.CopyIn(KELVANE_RENDERER_DLL, L"d3d8.dll");
    }
    bool Run(const std::string& steps) {
        const int code = folder.Run(L"Varn.exe", Widen(steps), 120000);
        lines = SplitLines(folder.ReadFile(L"fonts.txt"));
        coreLog = ReadCoreLog(folder);
        rendererLog = SplitLines(folder.ReadFile(L"Kelvane\\renderer.log"));
        return code == 0;
    }
    // The line of the host that starts with the prefix, "" when there is none.
    std::string Line(const std::string& prefix) const {
        for (const auto& line : lines)
            if (line.rfind(prefix, 0) == 0) return line;
        return "";
    }
    std::vector<uint32_t> Image(const std::string& name) const {
        const std::string bytes = folder.ReadFile(Widen(name + ".raw"));
        std::vector<uint32_t> pixels(bytes.size() / 4);
        if (!pixels.empty()) memcpy(pixels.data(), bytes.data(), pixels.size() * 4);
        return pixels;
    }
    std::string Dump() const {
        std::string text = "--- host\n";
        for (const auto& line : lines) text += line + "\n";
        text += "--- core\n";
        for (const auto& line : coreLog) text += line + "\n";
        text += "--- renderer\n";
        for (const auto& line : rendererLog) text += line + "\n";
        return text;
    }

    GameFolder folder;
    bool installed = false;
    std::vector<std::string> lines;
    std::vector<std::string> coreLog;
    std::vector<std::string> rendererLog;
};

const standin::StandInFontSpec& Font(const char* name) {
    for (const auto& font : standin::kStandInFonts)
        if (strcmp(font.name, name) == 0) return font;
    return standin::kStandInFonts[0];
}

uint8_t Alpha(uint32_t pixel) { return uint8_t(pixel >> 24); }

// A "draw" line of the host: whether the frame was drawn, and the colours at its points.
struct Frame {
    bool drawn = false;
    std::vector<uint32_t> points;
};

Frame ParseFrame(const std::string& line) {
    std::istringstream words(line);
    std::string word, drawn;
    words >> word >> drawn;
    Frame frame;
    frame.drawn = drawn == "drawn=1";
    while (words >> word) frame.points.push_back(uint32_t(std::stoul(word, nullptr, 16)));
    return frame;
}

// Coverage of the image inside one character's cell (scaled), and outside every cell of the page.
struct Coverage {
    std::map<int32_t, int> perCode;  // code -> pixels with alpha
    int outsideCells = 0;
    int notWhite = 0;  // pixels whose colour is not 0xFFFFFF
};

Coverage Measure(const std::vector<uint32_t>& image, const standin::StandInFontSpec& font, int32_t page,
                 int32_t factor) {
    const int32_t W = font.pageWidth * factor, H = font.pageHeight * factor;
    std::vector<int32_t> owner(size_t(W) * H, -1);
    for (int32_t i = 0; i < standin::StandInPageCharacters(font, page); ++i) {
        const standin::FFontCharacter cell = standin::StandInCell(font, i);
        for (int32_t y = cell.StartV * factor; y < (cell.StartV + cell.VSize) * factor; ++y)
            for (int32_t x = cell.StartU * factor; x < (cell.StartU + cell.USize) * factor; ++x)
                owner[size_t(y) * W + x] = font.charactersPerPage * page + i;
    }
    Coverage coverage;
    for (size_t p = 0; p < image.size() && p < owner.size(); ++p) {
        if ((image[p] & 0xFFFFFF) != 0xFFFFFF) ++coverage.notWhite;
        if (Alpha(image[p]) == 0) continue;
        if (owner[p] < 0)
            ++coverage.outsideCells;
        else
            ++coverage.perCode[owner[p]];
    }
    return coverage;
}

TEST(FontPages, AReadPageIsTaggedAndTheRendererBindsThePageTheCoreDrew) {
    FontGame game("[Game]\r\nFontStyle=2\r\n");
    ASSERT_TRUE(game.installed);
    // 1920 x 1080 borderless: factor 2 at the default UI height of 600.
    ASSERT_TRUE(
        game.Run("open 640 480 1; upload PoliceF16 0 0; draw 0 frame 2 2 1000 600 1900 1070; replacement 1 page; "
                 "replacement 1 again; upload PoliceF20 1 1; shared"))
        << game.Dump();
    EXPECT_EQ(game.Line("open:"), "open: render=1920x1080") << game.Dump();
    EXPECT_EQ(CountLines(game.coreLog, "font pages registered"), 1) << game.Dump();
    EXPECT_NE(FindLine(game.coreLog, "High resolution fonts: 8 font pages registered"), -1) << game.Dump();
    // The renderer took the tag on the write and asked for the image.
    EXPECT_EQ(game.Line("upload PoliceF16 0:"), "upload PoliceF16 0: index=0 tag=0") << game.Dump();
    EXPECT_NE(FindLine(game.rendererLog, "Replacement texture tag 1 attached (512x512)"), -1) << game.Dump();
    EXPECT_NE(FindLine(game.coreLog, "Font page PoliceF16:0 rasterised at 2x (512x512, Segoe UI)"), -1) << game.Dump();
    // The face the system really selected (Wine's nearest, where the typeface is not installed), once.
    EXPECT_EQ(CountLines(game.coreLog, "High resolution fonts: \"Segoe UI"), 1) << game.Dump();
    // Through the raw read too, for a texture of another font: tag 2 + 2 = PoliceF20's second page.
    EXPECT_NE(FindLine(game.rendererLog, "Replacement texture tag 4 attached (256x256)"), -1) << game.Dump();

    // Drawn over blue: the game's opaque red page is nowhere; the top-left cell (code 0) is transparent.
    const Frame frame = ParseFrame(game.Line("frame: "));
    EXPECT_TRUE(frame.drawn) << game.Dump();
    ASSERT_EQ(frame.points.size(), 3u) << game.Dump();
    EXPECT_EQ(frame.points[0] & 0xFFFFFF, 0x0000FFu) << game.Dump();
    for (uint32_t pixel : frame.points) EXPECT_NE(pixel & 0xFFFFFF, standin::kGamePageTexel & 0xFFFFFF) << game.Dump();

    // The image: the page at factor 2, white, glyphs only inside the cells of codes 33 to 255.
    EXPECT_EQ(game.Line("page:"), "page: result=1 width=512 height=512 untouched=0 samePointer=0") << game.Dump();
    const std::vector<uint32_t> image = game.Image("page");
    ASSERT_EQ(image.size(), 512u * 512u);
    const Coverage coverage = Measure(image, Font("PoliceF16"), 0, 2);
    EXPECT_EQ(coverage.notWhite, 0);
    EXPECT_EQ(coverage.outsideCells, 0);
    for (int32_t code = 0; code <= 32; ++code) EXPECT_EQ(coverage.perCode.count(code), 0u) << "code " << code;
    int drawnCodes = 0;
    for (int32_t code = 33; code <= 255; ++code) drawnCodes += coverage.perCode.count(code) ? 1 : 0;
    // Whatever face the system gives, the letters and digits have glyphs.
    for (const char c : std::string("AMWgq09#@")) EXPECT_GT(coverage.perCode.count(uint8_t(c)), 0u) << c;
    EXPECT_GT(drawnCodes, 90);

    // Asked again: the same pixels, not drawn again.
    EXPECT_EQ(game.Line("again:"), "again: result=1 width=512 height=512 untouched=0 samePointer=1") << game.Dump();
    EXPECT_EQ(CountLines(game.coreLog, "Font page PoliceF16:0 rasterised"), 1) << game.Dump();
}

TEST(FontPages, ReadsAreTaggedOnlyForMipZeroOfRegisteredPagesAndTheLastReadWins) {
    FontGame game("[Game]\r\nFontStyle=1\r\n");
    ASSERT_TRUE(game.installed);
    ASSERT_TRUE(
        game.Run("read PoliceF20 0 0; read VarnConsoleFont 0 1; settag 0; read VarnTitleFont 0 0; "
                 "read PoliceF16 0 2; read VarnSmallFont 0 1; replacement 0 zero; replacement -1 negative; "
                 "replacement 9 past; replacement 8 console; replacement 2 high"))
        << game.Dump();
    // Tags follow registration order: PoliceF16 1-2, PoliceF20 3-6, VarnSmallFont 7, VarnConsoleFont 8.
    EXPECT_EQ(game.Line("read PoliceF20 0:"), "read PoliceF20 0: tag=3") << game.Dump();
    EXPECT_EQ(game.Line("read VarnConsoleFont 0:"), "read VarnConsoleFont 0: tag=8") << game.Dump();
    EXPECT_EQ(game.Line("read VarnTitleFont 0:"), "read VarnTitleFont 0: tag=0") << game.Dump();
    EXPECT_EQ(game.Line("read PoliceF16 0:"), "read PoliceF16 0: tag=0") << game.Dump();  // mip 1
    EXPECT_EQ(game.Line("read VarnSmallFont 0:"), "read VarnSmallFont 0: tag=7") << game.Dump();

    for (const char* name : {"zero:", "negative:", "past:"})
        EXPECT_EQ(game.Line(name), std::string(name) + " result=0 width=0 height=0 untouched=1 samePointer=0")
            << game.Dump();
    // No render size yet (no viewport was opened): the smallest factor.
    EXPECT_EQ(game.Line("console:"), "console: result=1 width=512 height=256 untouched=0 samePointer=0") << game.Dump();
    EXPECT_NE(FindLine(game.coreLog, "Font page VarnConsoleFont:0 rasterised at 2x (512x256, Comic Sans MS)"), -1)
        << game.Dump();
    EXPECT_EQ(CountLines(game.coreLog, "High resolution fonts: \"Comic Sans MS\" drawn with the face \""), 1)
        << game.Dump();
    // Codes 256 and up: an image with nothing drawn.
    EXPECT_EQ(game.Line("high:"), "high: result=1 width=512 height=512 untouched=0 samePointer=0") << game.Dump();
    const std::vector<uint32_t> high = game.Image("high");
    ASSERT_EQ(high.size(), 512u * 512u);
    for (uint32_t pixel : high) ASSERT_EQ(pixel, 0x00FFFFFFu);
    EXPECT_EQ(Measure(game.Image("console"), Font("VarnConsoleFont"), 0, 2).notWhite, 0);
}

TEST(FontPages, AFontTheCoreCannotUseIsSkippedAndTheOthersKeepTheirPages) {
    // Out of range values, and a pages pointer into memory that cannot be read.
    for (const char* spoil :
         {"setfont PoliceF20 pagecount 65", "setfont PoliceF20 pagecount 0", "setfont PoliceF20 perpage 257",
          "setfont PoliceF20 perpage 0", "setfont PoliceF20 pages 0", "setfont PoliceF20 pages 10"}) {
        SCOPED_TRACE(spoil);
        FontGame game("[Game]\r\nFontStyle=2\r\n");
        ASSERT_TRUE(game.installed);
        ASSERT_TRUE(game.Run(std::string(spoil) + "; read VarnSmallFont 0 0; settag 0; read PoliceF20 0 0"))
            << game.Dump();
        // PoliceF16's two pages, then VarnSmallFont and VarnConsoleFont.
        EXPECT_NE(FindLine(game.coreLog, "High resolution fonts: 4 font pages registered"), -1) << game.Dump();
        EXPECT_EQ(game.Line("read VarnSmallFont 0:"), "read VarnSmallFont 0: tag=3") << game.Dump();
        EXPECT_EQ(game.Line("read PoliceF20 0:"), "read PoliceF20 0: tag=0") << game.Dump();
    }
}

TEST(FontPages, StyleZeroLeavesTheGamesPagesUntouched) {
    FontGame game("[Game]\r\nFontStyle=0\r\n");
    ASSERT_TRUE(game.installed);
    ASSERT_TRUE(
        game.Run("open 640 480 1; upload PoliceF16 0 0; read PoliceF20 0 1; draw 0 frame 2 2 1000 600; "
                 "replacement 1 page"))
        << game.Dump();
    EXPECT_EQ(game.Line("upload PoliceF16 0:"), "upload PoliceF16 0: index=0 tag=0") << game.Dump();
    EXPECT_EQ(game.Line("read PoliceF20 0:"), "read PoliceF20 0: tag=0") << game.Dump();
    EXPECT_EQ(game.Line("page:"), "page: result=0 width=0 height=0 untouched=1 samePointer=0") << game.Dump();
    EXPECT_EQ(FindLine(game.coreLog, "font pages registered"), -1) << game.Dump();
    EXPECT_EQ(FindLine(game.rendererLog, "Replacement texture"), -1) << game.Dump();
    // The game's own page is drawn.
    const Frame frame = ParseFrame(game.Line("frame: "));
    EXPECT_TRUE(frame.drawn) << game.Dump();
    ASSERT_EQ(frame.points.size(), 2u) << game.Dump();
    for (uint32_t pixel : frame.points) EXPECT_EQ(pixel & 0xFFFFFF, standin::kGamePageTexel & 0xFFFFFF);
}

TEST(FontPages, TheFactorFollowsTheRenderHeight) {
    // A fixed render size of 2560 x 1440 with the UI height 0 (the render height, limited to 600): factor 3.
    FontGame game(
        "[Display]\r\nRenderWidth=2560\r\nRenderHeight=1440\r\nUIHeight=0\r\n"
        "[Game]\r\nFontStyle=2\r\n");
    ASSERT_TRUE(game.installed);
    ASSERT_TRUE(game.Run("open 640 480 1; upload VarnSmallFont 0 0; replacement 7 small")) << game.Dump();
    EXPECT_EQ(game.Line("open:"), "open: render=2560x1440") << game.Dump();
    EXPECT_EQ(game.Line("small:"), "small: result=1 width=384 height=384 untouched=0 samePointer=0") << game.Dump();
    EXPECT_NE(FindLine(game.rendererLog, "Replacement texture tag 7 attached (384x384)"), -1) << game.Dump();
    const Coverage coverage = Measure(game.Image("small"), Font("VarnSmallFont"), 0, 3);
    EXPECT_EQ(coverage.notWhite, 0);
    EXPECT_GT(coverage.perCode.count('A'), 0u);
}

}  // namespace
