// The real presenter on a real window: each test runs the presenter host in a folder of its own, then reads
// back what the presenter drew into the swap chain and what it logged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"

using namespace kelvane::test;

namespace {

// The members stand in the byte order of the images, so a brace list such as {blue, green, red}
// fills them in the same order as channels 0, 1 and 2 of a texel.
struct Color {
    float b, g, r;  // 0..1
};

// A BGRA image as the host reads and writes it.
struct Image {
    int width = 0;
    int height = 0;
    // Four bytes per texel, rows packed without padding from the top down. The size must equal
    // width * height * 4, because the accessors compute offsets from the width alone.
    std::vector<uint8_t> bgra;

    // Channels 0 to 3 are blue, green, red and alpha. Nothing is range checked here: callers pass
    // coordinates inside the image, and Texel clamps before it calls. The cast to size_t makes the
    // whole offset calculation run in size_t.
    uint8_t At(int x, int y, int channel) const { return bgra[(static_cast<size_t>(y) * width + x) * 4 + channel]; }
    // Coordinates outside the image repeat the nearest border texel, which is what a sampler with
    // clamp addressing does. The reference filters rely on it, since their taps reach up to two
    // texels past an edge: Texel(-1, 0) gives the same as Texel(0, 0). The image must not be
    // empty, or the upper bounds of the clamps become -1.
    Color Texel(int x, int y) const {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        return {At(x, y, 0) / 255.0f, At(x, y, 1) / 255.0f, At(x, y, 2) / 255.0f};
    }
    // Serves both as the content of an input file and as the operand of exact comparisons. Those
    // comparisons therefore cover the alpha byte too.
    std::string Bytes() const { return std::string(bgra.begin(), bgra.end()); }
};

// Calls channel for blue, green and red and sets alpha to 255 itself. The callback is a plain
// function pointer, so a lambda passed here may not capture.
Image MakeImage(int width, int height, uint8_t (*channel)(int x, int y, int c)) {
    Image image;
    image.width = width;
    image.height = height;
    image.bgra.resize(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 3; ++c) image.bgra[(static_cast<size_t>(y) * width + x) * 4 + c] = channel(x, y, c);
            image.bgra[(static_cast<size_t>(y) * width + x) * 4 + 3] = 255;
        }
    return image;
}

// Edges, gradients and a checkerboard side by side, different in each channel.
uint8_t Pattern(int x, int y, int c) {
    // The divisor 23 is the last column of a 24-wide image, where the value reaches 255. Wider
    // images wrap in the cast to a byte: column 24 gives 266, stored as 10, so the larger
    // downscale sources get a repeated ramp with a sharp drop.
    if (c == 0) return static_cast<uint8_t>((x * 255) / 23);         // horizontal gradient
    if (c == 1) return ((x / 2 + y / 2) % 2) ? 230 : 20;             // 2 x 2 checkerboard
    return static_cast<uint8_t>(x < 11 ? 10 : (y < 8 ? 250 : 120));  // hard edges
}

// Blue 0x40, green 0x80 and red 0xC0: three different levels, so a swap of channels shows even in
// a flat image.
uint8_t Solid(int, int, int c) { return static_cast<uint8_t>(0x40 + 0x40 * c); }

// What one run of the host left behind. The results and the log are read once by RunHost, while
// captured images are read from the folder when a test asks for them, so the folder has to live as
// long as this object. The unique_ptr makes the struct movable but not copyable.
struct HostRun {
    std::unique_ptr<GameFolder> folder;
    int exitCode = 0;
    std::vector<std::string> results;
    std::string log;

    // The size comes from the results line "capture name width height" and the pixels from the
    // file name.bgra; the two are checked against each other. Without such a line the size stays 0
    // x 0, so tests assert a dimension before they index into the pixels. If a name was captured
    // twice, the later line decides the size.
    Image Capture(const std::string& name) const {
        Image image;
        for (const std::string& line : results) {
            std::istringstream in(line);
            std::string word, captured;
            if (in >> word >> captured && word == "capture" && captured == name) in >> image.width >> image.height;
        }
        std::string bytes = folder->ReadFile(Widen(name + ".bgra"));
        image.bgra.assign(bytes.begin(), bytes.end());
        EXPECT_EQ(image.bgra.size(), static_cast<size_t>(image.width) * image.height * 4) << "capture " << name;
        return image;
    }

    // The numbers after a results line's keyword, for the first (or only) such line.
    std::vector<double> Values(const std::string& key) const {
        std::vector<double> values;
        for (const std::string& line : results) {
            std::istringstream in(line);
            std::string word;
            // Reading stops at the end of the line or at the first word that is not a number. A
            // keyword that does not occur gives an empty vector, which fails the comparisons in
            // the tests and makes at(0) throw.
            if (in >> word && word == key) {
                double v;
                while (in >> v) values.push_back(v);
                break;
            }
        }
        return values;
    }

    // Takes the first number of each line with this keyword, in the order the host wrote them. A
    // script that prints its state several times thus yields a series: presented lines of 0, 2, 2
    // and 3 come back as {0, 2, 2, 3}.
    std::vector<double> All(const std::string& key) const {
        std::vector<double> values;
        for (const std::string& line : results) {
            std::istringstream in(line);
            std::string word;
            double v;
            if (in >> word && word == key && in >> v) values.push_back(v);
        }
        return values;
    }

    // Whether the host reported exactly this line.
    bool Has(const std::string& line) const { return std::find(results.begin(), results.end(), line) != results.end(); }

    // Results and log joined into one text for failure messages, so a failed check shows what the
    // host did without a look into its folder.
    std::string Dump() const {
        std::string text;
        for (const std::string& line : results) text += line + "\n";
        return text + log;
    }

    // Counts lines that contain the text, not occurrences. Tests use it in pairs: a full message
    // must be found once, and a shorter prefix must also be found once, which proves that no
    // differently worded message of the same kind was logged.
    int LogCount(const std::string& text) const {
        int n = 0;
        for (const std::string& line : SplitLines(log))
            if (line.find(text) != std::string::npos) ++n;
        return n;
    }
};

// Fills the folder with the host, the script and the input files, runs the host there and collects
// its output. The checks are EXPECT_ rather than ASSERT_, because the fatal ones can only be used
// in functions returning void. A failed run thus still returns, and the caller goes on with
// whatever was read.
HostRun RunHost(const std::string& name, const std::string& script,
                const std::vector<std::pair<std::string, std::string>>& files = {}) {
    HostRun run;
    run.folder = std::make_unique<GameFolder>("presenter/" + name);
    EXPECT_TRUE(run.folder->CopyIn(PRESENTER_HOST, L"presenter_host.exe"));
    EXPECT_TRUE(run.folder->WriteFile(L"script.txt", script));
    // File names are relative to the host's folder and must match those in the script. Script()
    // refers to source.bgra, so its callers pass a file of that name.
    for (const auto& file : files) EXPECT_TRUE(run.folder->WriteFile(Widen(file.first), file.second));
    run.exitCode = run.folder->Run(L"presenter_host.exe", L"", 180000);
    run.results = SplitLines(run.folder->ReadFile(L"results.txt"));
    run.log = run.folder->ReadFile(L"Kelvane\\presenter.log");
    EXPECT_EQ(run.exitCode, 0) << run.folder->ReadFile(L"results.txt");
    // The whole number list of the first init line must be exactly {1}. A missing line gives an
    // empty list and fails as well.
    EXPECT_EQ(run.Values("init"), std::vector<double>{1.0});
    return run;
}

// Puts the window and image commands before the extra ones, so later commands find both set up.
// The extra text has to end its own lines with a newline. A test that needs another order, such as
// several images in a row, writes its script by hand.
std::string Script(int windowWidth, int windowHeight, const Image& source, const std::string& extra) {
    std::ostringstream s;
    s << "window " << windowWidth << " " << windowHeight << "\n"
      << "image " << source.width << " " << source.height << " source.bgra\n"
      << extra;
    return s.str();
}

// CPU references of the shaders, on texel coordinates of the source.
Color Lerp(const Color& a, const Color& b, float t) {
    return {a.b + (b.b - a.b) * t, a.g + (b.g - a.g) * t, a.r + (b.r - a.r) * t};
}

Color Bilinear(const Image& src, float u, float v) {
    // Texel centres lie at half positions, hence the shift by 0.5. For output pixel 0 of 60 over a
    // 24-wide source, u is 0.5 / 60 and px is 0.2 - 0.5 = -0.3: between columns -1 and 0, which
    // Texel clamps to the same border column.
    const float px = u * src.width - 0.5f;
    const float py = v * src.height - 0.5f;
    // floor, not a bare cast: a cast rounds toward zero and would turn -0.3 into 0 with a fraction
    // of -0.3, extrapolating at the left and top borders. floor gives -1 and a fraction of 0.7, so
    // fx and fy stay in 0..1.
    const int x0 = static_cast<int>(std::floor(px));
    const int y0 = static_cast<int>(std::floor(py));
    const float fx = px - x0;
    const float fy = py - y0;
    Color top = Lerp(src.Texel(x0, y0), src.Texel(x0 + 1, y0), fx);
    Color bottom = Lerp(src.Texel(x0, y0 + 1), src.Texel(x0 + 1, y0 + 1), fx);
    return Lerp(top, bottom, fy);
}

// No half-texel shift here: the texel that contains the point is wanted, not the two around it.
// For output pixel 4 of 72 over 24 columns, u * width is 1.5 and the result is column 1, so pixels
// 3, 4 and 5 share that column.
Color PointSample(const Image& src, float u, float v) {
    return src.Texel(static_cast<int>(std::floor(u * src.width)), static_cast<int>(std::floor(v * src.height)));
}

// The two-lobed Lanczos window, sinc(d) * sinc(d / 2), written as one fraction. d is a distance
// and must not be negative. Close to zero the fraction would become 0 / 0, so its limit 1 is
// returned. At d = 0.5 the weight is about 0.57, at 1 it is practically 0, and between 1 and 2 it
// is negative.
float LanczosWeight(float d) {
    if (d < 0.00001f) return 1.0f;
    if (d >= 2.0f) return 0.0f;
    const float x = 3.14159265358979f * d;
    return 2.0f * std::sin(x) * std::sin(x * 0.5f) / (x * x);
}

Color Lanczos(const Image& src, float u, float v) {
    const float px = u * src.width - 0.5f;
    const float py = v * src.height - 0.5f;
    const float bx = std::floor(px), by = std::floor(py);
    const float fx = px - bx, fy = py - by;
    // Distances from the sample to columns bx - 1, bx, bx + 1 and bx + 2, in the order in which
    // the loop below reads them. With fx = 0.7 they are 1.7, 0.7, 0.3 and 1.3. Changing the order
    // here means changing the i - 1 and j - 1 offsets too.
    const float dx[4] = {1 + fx, fx, 1 - fx, 2 - fx};
    const float dy[4] = {1 + fy, fy, 1 - fy, 2 - fy};
    Color sum = {0, 0, 0};
    float weights = 0;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            const float w = LanczosWeight(dx[i]) * LanczosWeight(dy[j]);
            Color t = src.Texel(static_cast<int>(bx) + i - 1, static_cast<int>(by) + j - 1);
            sum.b += t.b * w;
            sum.g += t.g * w;
            sum.r += t.r * w;
            weights += w;
        }
    // The sixteen weights do not add up to exactly 1, so without the division a flat image would
    // change level slightly. The negative weights overshoot next to hard edges, and the clamp cuts
    // that off as an 8-bit target in the range 0..1 does.
    return {std::clamp(sum.b / weights, 0.0f, 1.0f), std::clamp(sum.g / weights, 0.0f, 1.0f),
            std::clamp(sum.r / weights, 0.0f, 1.0f)};
}

// Averages a grid of bilinear taps spread evenly over the area that one output pixel covers in the
// source. rx and ry are that area's size in source texels.
Color Downscale(const Image& src, float u, float v, float viewportWidth, float viewportHeight) {
    const float rx = src.width / viewportWidth, ry = src.height / viewportHeight;
    // One tap per started source texel, between 1 and 4 per axis: 64 to 24 is a ratio of 2.67 and
    // takes 3 taps, 80 to 16 is a ratio of 5 and takes 4, which then lie 1.25 texels apart.
    const int nx = std::clamp(static_cast<int>(std::ceil(rx)), 1, 4);
    const int ny = std::clamp(static_cast<int>(std::ceil(ry)), 1, 4);
    const float sx = (rx / src.width) / nx, sy = (ry / src.height) / ny;
    // Moves the first tap back by half the span of the grid, so the taps are centred on the output
    // pixel. Going from 48 to 24, output pixel 0 has its centre at 1.0 in source texels, and its
    // two taps fall on 0.5 and 1.5, the exact centres of columns 0 and 1.
    const float u0 = u - sx * (nx - 1) * 0.5f, v0 = v - sy * (ny - 1) * 0.5f;
    Color sum = {0, 0, 0};
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            Color t = Bilinear(src, u0 + sx * i, v0 + sy * j);
            sum.b += t.b;
            sum.g += t.g;
            sum.r += t.r;
        }
    const float n = static_cast<float>(nx * ny);
    return {sum.b / n, sum.g / n, sum.r / n};
}

// Filters that can be computed from the source alone in one step. FSR is compared separately,
// because its second pass is checked against the captured result of the first.
enum class Reference { Point, Bilinear, Lanczos, Downscale };

// Compares the viewport (x0, y0, w, h) of the captured image with the reference filter, within 1/255.
void ExpectMatchesReference(const Image& out, const Image& src, Reference ref, int x0, int y0, int w, int h,
                            const std::string& what) {
    int mismatches = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The centre of the pixel as a fraction of the viewport, not of the window. The offset
            // x0, y0 is added only when the captured image is read.
            const float u = (x + 0.5f) / w, v = (y + 0.5f) / h;
            Color c = ref == Reference::Point      ? PointSample(src, u, v)
                      : ref == Reference::Bilinear ? Bilinear(src, u, v)
                      : ref == Reference::Lanczos  ? Lanczos(src, u, v)
                                                   : Downscale(src, u, v, static_cast<float>(w), static_cast<float>(h));
            const float expected[3] = {c.b * 255.0f, c.g * 255.0f, c.r * 255.0f};
            for (int ch = 0; ch < 3; ++ch) {
                const float got = out.At(x0 + x, y0 + y, ch);
                // The count goes up only for a channel that is off by more than 1, since && skips
                // the increment otherwise. The first eight are reported in detail and the rest
                // just counted, so a wholly wrong image does not flood the output; the check after
                // the loops still fails on the total.
                if (std::fabs(got - expected[ch]) > 1.0f && ++mismatches <= 8)
                    ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") channel " << ch << " is " << got
                                  << ", reference " << expected[ch];
            }
            EXPECT_EQ(out.At(x0 + x, y0 + y, 3), 255) << what;
        }
    EXPECT_EQ(mismatches, 0) << what;
}

// Alpha is left out: the bars have to be black in colour, whatever their fourth byte holds.
bool IsBlack(const Image& out, int x, int y) {
    return out.At(x, y, 0) == 0 && out.At(x, y, 1) == 0 && out.At(x, y, 2) == 0;
}

// Lays the ramp out as three tables of 256 16-bit entries one after another, red first, then green
// and blue: 3 * 256 * 2 = 1536 bytes, the layout of a Windows gamma ramp. Entry 1 of green, for
// example, starts at byte (256 + 1) * 2 = 514. The values are stored in the machine's own byte
// order.
std::string RampBytes(uint16_t (*entry)(int i, int channel)) {
    std::string bytes(1536, '\0');
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i) {
            const uint16_t v = entry(i, c);
            std::memcpy(&bytes[(c * 256 + i) * 2], &v, 2);
        }
    return bytes;
}

uint16_t TestRamp(int i, int channel) {
    // red (channel 0 of the ramp) inverted, green squared, blue identity.
    if (channel == 0) return static_cast<uint16_t>((255 - i) * 257);
    if (channel == 1) return static_cast<uint16_t>((i * i * 65535) / (255 * 255));
    // Multiplying by 257 stretches a byte over the full 16-bit range: 0 stays 0 and 255 becomes
    // 65535. Divided by 65535 and scaled to 255, the entry gives i again, so this table leaves a
    // channel unchanged.
    return static_cast<uint16_t>(i * 257);
}

// The index is the number that the scripts pass to "set filter", so the order must stay in step
// with it. The strings are used for folder names and failure messages.
const char* const kFilterNames[] = {"point", "bilinear", "lanczos", "fsr"};

// Source and window are both 24 x 16, so nothing is to be scaled. The comparison is byte for byte
// without tolerance, which a filter that blurred or rounded at 1:1 would not pass, and FSR must
// not report itself active although filter 3 selects it.
TEST(PresenterPixels, GameImageThatFitsIsReproducedExactlyWhateverTheFilter) {
    const Image source = MakeImage(24, 16, Pattern);
    for (int filter = 0; filter < 4; ++filter) {
        HostRun run =
            RunHost(std::string("fits_") + kFilterNames[filter],
                    Script(24, 16, source, "set filter " + std::to_string(filter) + "\npresent 4\ncapture out\n"),
                    {{"source.bgra", source.Bytes()}});
        Image out = run.Capture("out");
        ASSERT_EQ(out.width, 24);
        ASSERT_EQ(out.height, 16);
        EXPECT_EQ(out.Bytes(), source.Bytes()) << kFilterNames[filter];
        EXPECT_EQ(run.LogCount("FSR 1 active"), 0) << kFilterNames[filter];
    }
}

TEST(PresenterPixels, UpscaleFiltersMatchTheirCpuReference) {
    struct Case {
        const char* name;
        int filter;
        int width, height;
        Reference ref;
    };
    // The factor 3 puts every third output pixel right on a texel centre, while 2.5 gives
    // fractions such as 0.7, 0.1 and 0.5. All the window sizes keep the 3:2 shape of the source,
    // so the viewport is the whole window and the comparison can start at 0, 0.
    const Case cases[] = {
        {"point_3x", 0, 72, 48, Reference::Point},       {"bilinear_2_5x", 1, 60, 40, Reference::Bilinear},
        {"bilinear_3x", 1, 72, 48, Reference::Bilinear}, {"lanczos_2_5x", 2, 60, 40, Reference::Lanczos},
        {"lanczos_3x", 2, 72, 48, Reference::Lanczos},
    };
    const Image source = MakeImage(24, 16, Pattern);
    for (const Case& c : cases) {
        HostRun run = RunHost(
            c.name,
            Script(c.width, c.height, source, "set filter " + std::to_string(c.filter) + "\npresent 4\ncapture out\n"),
            {{"source.bgra", source.Bytes()}});
        Image out = run.Capture("out");
        ASSERT_EQ(out.width, c.width) << c.name;
        ExpectMatchesReference(out, source, c.ref, 0, 0, c.width, c.height, c.name);
    }
}

TEST(PresenterPixels, DownscaleFilterMatchesItsCpuReference) {
    struct Case {
        const char* name;
        int sourceWidth, sourceHeight, width, height;
    };
    // Each window has the shape of its source, so there are no bars and the full window is
    // compared.
    const Case cases[] = {
        {"downscale_2x", 48, 32, 24, 16},     // 2 x 2 taps one texel apart
        {"downscale_2_67x", 64, 48, 24, 18},  // 3 x 3 taps
        {"downscale_5x", 80, 40, 16, 8},      // clamped to 4 x 4 taps
    };
    for (const Case& c : cases) {
        const Image source = MakeImage(c.sourceWidth, c.sourceHeight, Pattern);
        // Point sampling and FSR stand for the choices here. Both must give the same averaged
        // result once the window is smaller than the image, and FSR must stay inactive.
        for (int filter : {0, 3}) {  // the chosen filter does not matter
            const std::string name = std::string(c.name) + "_" + kFilterNames[filter];
            HostRun run = RunHost(name,
                                  Script(c.width, c.height, source,
                                         "set filter " + std::to_string(filter) + "\npresent 4\ncapture out\n"),
                                  {{"source.bgra", source.Bytes()}});
            Image out = run.Capture("out");
            ASSERT_EQ(out.width, c.width) << name;
            ExpectMatchesReference(out, source, Reference::Downscale, 0, 0, c.width, c.height, name);
            EXPECT_EQ(run.LogCount("FSR 1 active"), 0) << name;
        }
    }
}

TEST(PresenterPixels, LetterboxPlacesTheImageBetweenBlackBars) {
    // 1280 x 720 in a 1920 x 1200 window: 1920 x 1080 at y 60.
    const Image source = MakeImage(1280, 720, Solid);
    HostRun run = RunHost("letterbox", Script(1920, 1200, source, "set filter 1\npresent 4\ncapture out\nstate\n"),
                          {{"source.bgra", source.Bytes()}});
    Image out = run.Capture("out");
    ASSERT_EQ(out.width, 1920);
    ASSERT_EQ(out.height, 1200);
    // Rows 59 and 1140 are the ones right next to the image, so a viewport that is one row off or
    // too tall fails here. The height follows from 1920 / 1280 = 1.5 and 720 * 1.5 = 1080, which
    // leaves 120 rows, 60 on each side.
    for (int y : {0, 30, 59, 1140, 1170, 1199})
        for (int x : {0, 960, 1919}) EXPECT_TRUE(IsBlack(out, x, y)) << x << ", " << y;
    // Rows 60 and 1139 are the first and last of the image. With a flat source the bilinear filter
    // has nothing to blend, so the levels must be exact up to the viewport's edge.
    for (int y : {60, 600, 1139})
        for (int x : {0, 960, 1919})
            for (int c = 0; c < 3; ++c) EXPECT_EQ(out.At(x, y, c), 0x40 + 0x40 * c) << x << ", " << y;
    EXPECT_EQ(run.LogCount("First frame presented (1280x720 -> 1920x1200)"), 1);
}

// The window differs in size from the image, yet the viewport does not. This pins down that the
// decision to skip scaling depends on the viewport and not on the window.
TEST(PresenterPixels, PillarboxKeepsTheImageExactAtItsOwnSize) {
    // 24 x 16 in a 48 x 16 window: the viewport is 24 x 16 at x 12, a 1:1 image between two black bars.
    const Image source = MakeImage(24, 16, Pattern);
    HostRun run = RunHost("pillarbox", Script(48, 16, source, "set filter 2\npresent 4\ncapture out\n"),
                          {{"source.bgra", source.Bytes()}});
    Image out = run.Capture("out");
    ASSERT_EQ(out.width, 48);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 48; ++x) {
            if (x < 12 || x >= 36) {
                EXPECT_TRUE(IsBlack(out, x, y)) << x << ", " << y;
            } else {
                for (int c = 0; c < 3; ++c) EXPECT_EQ(out.At(x, y, c), source.At(x - 12, y, c)) << x << ", " << y;
            }
        }
}

TEST(PresenterPixels, GammaRampIsAppliedAndDroppedWithTheRamp) {
    const Image source = MakeImage(24, 16, Pattern);
    // Both captures come from one run, so the second one also shows that removing the ramp takes
    // effect on a running presenter.
    HostRun run = RunHost(
        "gamma",
        Script(24, 16, source, "ramp ramp.bin\npresent 4\ncapture with\nramp none\npresent 4\ncapture without\n"),
        {{"source.bgra", source.Bytes()}, {"ramp.bin", RampBytes(TestRamp)}});
    Image with = run.Capture("with");
    Image without = run.Capture("without");
    ASSERT_EQ(with.width, 24);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) {
            // BGRA byte 2 is red (ramp channel 0), 1 green, 0 blue.
            for (int c = 0; c < 3; ++c) {
                const int rampChannel = 2 - c;
                // Converts the 16-bit entry back to the 0..255 scale. A red byte of 10 selects
                // entry 10 of the inverted table, (255 - 10) * 257 = 62965, which comes out as
                // 245.
                const float expected = TestRamp(source.At(x, y, c), rampChannel) / 65535.0f * 255.0f;
                EXPECT_NEAR(with.At(x, y, c), expected, 1.0) << x << ", " << y << " channel " << c;
            }
        }
    // Without a ramp the lookup is skipped: the source again, exactly.
    EXPECT_EQ(without.Bytes(), source.Bytes());
}

TEST(PresenterPixels, GammaRampAppliesAfterScaling) {
    // The identity ramp through a scaled filter changes nothing beyond interpolation.
    const Image source = MakeImage(24, 16, Pattern);
    // The ramp must be looked up with the already filtered colour. With identity tables the
    // outcome has to agree with the plain bilinear reference, so a lookup that disturbed
    // interpolated values by more than one level would show.
    HostRun run = RunHost("gamma_identity_bilinear",
                          Script(60, 40, source, "set filter 1\nramp ramp.bin\npresent 4\ncapture out\n"),
                          {{"source.bgra", source.Bytes()},
                           {"ramp.bin", RampBytes([](int i, int) { return static_cast<uint16_t>(i * 257); })}});
    Image out = run.Capture("out");
    ASSERT_EQ(out.width, 60);
    ExpectMatchesReference(out, source, Reference::Bilinear, 0, 0, 60, 40, "identity ramp");
}

// Gives 0x30, 0x80 and 0xD0, a separate level per channel that fits a byte.
uint8_t FlatFsr(int, int, int c) { return static_cast<uint8_t>(0x30 + 0x50 * c); }

// Rises by 7 per column and reaches 225 at column 31, the last of the 32-wide source, so nothing
// wraps or saturates.
uint8_t HorizontalRamp(int x, int, int) { return static_cast<uint8_t>(8 + x * 7); }

// A vertical edge blurred over four texels.
uint8_t BlurredEdge(int x, int, int) {
    // One value per column, 32 in all, so the image may not be wider than that. The transition
    // takes columns 12 to 15 (72, 120, 168, 200) and its middle value is 120, which the sharpening
    // test uses as the border between dark and bright side.
    static const uint8_t values[] = {40,  40,  40,  40,  40,  40,  40,  40,  40,  40,  40,  40,  72,  120, 168, 200,
                                     200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 200};
    return values[x];
}

TEST(PresenterPixels, EasuOfAFlatImageIsThatColour) {
    const Image source = MakeImage(32, 24, FlatFsr);
    HostRun run = RunHost("fsr_flat", Script(64, 48, source, "set filter 3\npresent 4\ncapture out\ncapturefsr easu\n"),
                          {{"source.bgra", source.Bytes()}});
    // The window shows the image after both passes, and easu is the upscaled image before
    // sharpening. In a flat image the kernel's weights are divided out and sharpening has no
    // contrast to raise, so both must keep the colour to within one level.
    for (const char* name : {"out", "easu"}) {
        Image img = run.Capture(name);
        ASSERT_EQ(img.width, 64) << name;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(img.At(x, y, c), 0x30 + 0x50 * c, 1) << name << " " << x << ", " << y;
    }
    EXPECT_EQ(run.LogCount("FSR 1 active: 32x24 -> 64x48"), 1);
}

TEST(PresenterPixels, EasuOfAHorizontalRampIsARamp) {
    const Image source = MakeImage(32, 24, HorizontalRamp);
    HostRun run = RunHost("fsr_ramp",
                          Script(80, 60, source, "set filter 3\nset sharpness 2\npresent 4\ncapturefsr easu\n"),
                          {{"source.bgra", source.Bytes()}});
    Image easu = run.Capture("easu");
    ASSERT_EQ(easu.width, 80);
    // Every source row is the same, so each output row is compared with row 0 to show that the
    // vertical position has no influence beyond rounding.
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 80; ++x) {
            // The kernel's taps do not form a full rectangle, so the row position moves values by a rounding step.
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(easu.At(x, y, c), easu.At(x, 0, c), 1) << "rows differ at " << x << ", " << y;
            // Away from the clamped borders the ramp is linear: the input position times its slope.
            if (x >= 4 && x < 76) {
                // Columns 4 to 75 are those whose taps stay inside the source. Column 4 lies at
                // 4.5 * 0.4 - 0.5 = 1.3, so its taps span columns 0 to 3 and the expected level is
                // 8 + 1.3 * 7 = 17.1. Column 75 lies at 29.7 and reaches just up to column 31.
                const float position = (x + 0.5f) * 32.0f / 80.0f - 0.5f;
                EXPECT_NEAR(easu.At(x, y, 0), 8 + position * 7, 1.0) << x << ", " << y;
            }
            // A dip anywhere, borders included, would mean ringing.
            if (x > 0) {
                EXPECT_GE(easu.At(x, y, 0), easu.At(x - 1, y, 0)) << x << ", " << y;
            }
        }
    }
}

TEST(PresenterPixels, RcasSharpensABlurredEdge) {
    const Image source = MakeImage(32, 24, BlurredEdge);
    // Sharpness counts in halvings, so 0 is the strongest setting: the reference further down
    // scales its lobe by exp2(-sharpness).
    HostRun run = RunHost("fsr_rcas",
                          Script(64, 48, source,
                                 "set filter 3\nset sharpness 0\npresent 4\ncapture out\n"
                                 "capturefsr easu\n"),
                          {{"source.bgra", source.Bytes()}});
    Image out = run.Capture("out");
    Image easu = run.Capture("easu");
    ASSERT_EQ(out.width, 64);
    ASSERT_EQ(easu.width, 64);
    // On the dark side of the edge darker than EASU's output, on the bright side brighter, the flat parts kept.
    int darker = 0, brighter = 0;
    // One row is enough, because the source does not change from row to row. Row 24 is in the
    // middle of the 48.
    for (int x = 1; x < 63; ++x) {
        const int e = easu.At(x, 24, 0), o = out.At(x, 24, 0);
        // The limits 45 and 195 keep the flat levels 40 and 200 out of the count, and the extra
        // level in o < e - 1 keeps mere rounding from counting as sharpening.
        if (e > 45 && e < 120 && o < e - 1) ++darker;
        if (e > 120 && e < 195 && o > e + 1) ++brighter;
    }
    EXPECT_GE(darker, 1);
    EXPECT_GE(brighter, 1);
    // Flat parts keep their level (up to the rounding of the reference's approximate reciprocal).
    for (int x : {2, 10, 50, 60}) EXPECT_NEAR(out.At(x, 24, 0), easu.At(x, 24, 0), 1) << x;
    // The largest rise between neighbouring columns measures how steep the edge is. Sharpening
    // must make it strictly larger than in the EASU image.
    int steepestEasu = 0, steepestOut = 0;
    for (int x = 1; x < 64; ++x) {
        steepestEasu = std::max(steepestEasu, easu.At(x, 24, 0) - easu.At(x - 1, 24, 0));
        steepestOut = std::max(steepestOut, out.At(x, 24, 0) - out.At(x - 1, 24, 0));
    }
    EXPECT_GT(steepestOut, steepestEasu);
}

// CPU transcriptions of the FSR 1 reference's 32-bit float EASU and RCAS, as oracles of the two shaders.
float AsFloat(uint32_t u) {
    // Reinterprets the bits through memcpy, which is well defined where a pointer cast would break
    // the aliasing rules. The approximations below depend on the exact bit pattern.
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

uint32_t AsUint(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Subtracting the bit pattern from a constant negates the exponent, which gives a rough
// reciprocal: for 1 it returns about 0.94. Zero gives a huge but finite number instead of
// infinity, and EasuSet depends on that in flat areas. An exact division would be more precise but
// would no longer follow the shader's arithmetic.
float ApproxLowRcp(float a) { return AsFloat(0x7ef07ebbu - AsUint(a)); }

// The shift halves the exponent and the subtraction negates it, giving a rough 1 / sqrt(a). The
// argument must be positive; EasuReference replaces values near zero before the result could
// matter.
float ApproxLowRsqrt(float a) { return AsFloat(0x5f347d74u - (AsUint(a) >> 1)); }

// Starts from the same kind of estimate and refines it with one Newton step, b * (2 - a * b),
// which makes the remaining relative error about the square of the first one.
float ApproxMediumRcp(float a) {
    const float b = AsFloat(0x7ef19fffu - AsUint(a));
    return b * (-b * a + 2.0f);
}

// The order of the arguments matters for NaN: std::max(0, NaN) keeps its first argument, so the
// result is 0, as with saturate in HLSL.
float Saturate(float v) { return std::min(1.0f, std::max(0.0f, v)); }

// Sums over the four EasuSet calls of one output pixel: the brightness gradient in x and y, and a
// measure of how clearly the surroundings form an edge. It has to start from zero for each pixel.
struct Luma {
    float dirX = 0, dirY = 0, len = 0;
};

// Adds what one of the four nearest texels sees, weighted by w. lC is the brightness of that
// texel, lA above it, lB left, lD right and lE below.
void EasuSet(Luma& acc, float w, float lA, float lB, float lC, float lD, float lE) {
    float lenX = ApproxLowRcp(std::max(std::fabs(lD - lC), std::fabs(lC - lB)));
    const float dirX = lD - lB;
    acc.dirX += dirX * w;
    // Compares the change across both neighbours with the larger single step. A steady slope
    // saturates at 1, while a lone bright texel with equal neighbours gives 0, so thin detail is
    // not taken for an edge. In a flat area the huge reciprocal is multiplied by 0 and adds
    // nothing.
    lenX = Saturate(std::fabs(dirX) * lenX);
    acc.len += lenX * lenX * w;
    float lenY = ApproxLowRcp(std::max(std::fabs(lE - lC), std::fabs(lC - lA)));
    const float dirY = lE - lA;
    acc.dirY += dirY * w;
    lenY = Saturate(std::fabs(dirY) * lenY);
    acc.len += lenY * lenY * w;
}

// Computes one EASU output pixel in three stages: estimate gradient and edge strength from the
// brightness of twelve texels, shape a kernel that is turned to the gradient and stretched along
// the edge, then filter the same twelve texels and limit the result to the range of the nearest
// four.
Color EasuReference(const Image& src, int ox, int oy, int outWidth, int outHeight) {
    const float scaleX = static_cast<float>(src.width) / outWidth, scaleY = static_cast<float>(src.height) / outHeight;
    // The output pixel's centre in source texels, the same position that Bilinear uses. For ox = 0
    // with 24 columns going to 60 it is 0.2 - 0.5 = -0.3, so fx becomes -1 and the fraction left
    // in ppx is 0.7.
    float ppx = ox * scaleX + (0.5f * src.width / outWidth - 0.5f);
    float ppy = oy * scaleY + (0.5f * src.height / outHeight - 0.5f);
    const int fx = static_cast<int>(std::floor(ppx)), fy = static_cast<int>(std::floor(ppy));
    ppx -= std::floor(ppx);
    ppy -= std::floor(ppy);
    //    b c
    //  e f g h
    //  i j k l
    //    n o
    const Color b = src.Texel(fx, fy - 1), c = src.Texel(fx + 1, fy - 1);
    const Color e = src.Texel(fx - 1, fy), f = src.Texel(fx, fy), g = src.Texel(fx + 1, fy), h = src.Texel(fx + 2, fy);
    const Color i = src.Texel(fx - 1, fy + 1), j = src.Texel(fx, fy + 1), k = src.Texel(fx + 1, fy + 1),
                l = src.Texel(fx + 2, fy + 1);
    const Color n = src.Texel(fx, fy + 2), o = src.Texel(fx + 1, fy + 2);
    // Not normalised: white gives 2. The sum runs in this order to follow the shader's rounding.
    auto luma = [](const Color& t) { return t.b * 0.5f + (t.r * 0.5f + t.g); };
    Luma acc;
    // One call for each of f, g, j and k, the texels around the sample, with its bilinear weight.
    // The four weights add up to 1, so the estimate moves smoothly as the sample goes from one
    // texel to the next.
    EasuSet(acc, (1 - ppx) * (1 - ppy), luma(b), luma(e), luma(f), luma(g), luma(j));
    EasuSet(acc, ppx * (1 - ppy), luma(c), luma(f), luma(g), luma(h), luma(k));
    EasuSet(acc, (1 - ppx) * ppy, luma(f), luma(i), luma(j), luma(k), luma(n));
    EasuSet(acc, ppx * ppy, luma(g), luma(j), luma(k), luma(l), luma(o));
    float dirR = acc.dirX * acc.dirX + acc.dirY * acc.dirY;
    // Without a usable gradient there is no direction to normalise, and the approximate inverse
    // square root of a value near 0 would be enormous. The kernel then takes the x axis as its
    // direction.
    const bool zero = dirR < 1.0f / 32768.0f;
    dirR = zero ? 1.0f : ApproxLowRsqrt(dirR);
    float dirX = zero ? 1.0f : acc.dirX, dirY = acc.dirY;
    dirX *= dirR;
    dirY *= dirR;
    // The x and y parts can add up to 2, so halving brings the edge strength to about 0..1;
    // squaring it keeps weak edges close to the round kernel.
    float len = acc.len * 0.5f;
    len *= len;
    // About 1 for a gradient along an axis and about 1.41 for a diagonal one, where texels lie
    // further apart along the gradient.
    const float stretch = (dirX * dirX + dirY * dirY) * ApproxLowRcp(std::max(std::fabs(dirX), std::fabs(dirY)));
    // With len = 0 both factors are 1 and the kernel is round. With len = 1 distances along the
    // edge are halved, so the kernel reaches twice as far in that direction, while distances
    // across it grow by stretch.
    const float len2x = 1.0f + (stretch - 1.0f) * len, len2y = 1.0f - 0.5f * len;
    // Runs from 0.5 in flat areas down to 0.21 at a full edge. The smaller value widens the window
    // and allows stronger negative weights.
    const float lob = 0.5f + ((1.0f / 4.0f - 0.04f) - 0.5f) * len;
    const float clp = ApproxLowRcp(lob);
    Color sum = {0, 0, 0};
    float weights = 0;
    auto tap = [&](float offX, float offY, const Color& t) {
        float vx = offX * dirX + offY * dirY, vy = offX * -dirY + offY * dirX;
        vx *= len2x;
        vy *= len2y;
        // The factor wA falls to 0 where d2 equals 1 / lob and, being a square, would rise again
        // beyond it. Holding d2 at clp keeps distant taps at a weight near zero.
        const float d2 = std::min(vx * vx + vy * vy, clp);
        float wB = 2.0f / 5.0f * d2 - 1.0f, wA = lob * d2 - 1.0f;
        wB *= wB;
        wA *= wA;
        // Makes the weight 1 at distance 0, 0 at distance 1 ((0.4 - 1)² * 25 / 16 - 9 / 16 = 0)
        // and negative just beyond. Those negative weights are what keeps edges crisp.
        wB = 25.0f / 16.0f * wB - (25.0f / 16.0f - 1.0f);
        const float w = wB * wA;
        sum.b += t.b * w;
        sum.g += t.g * w;
        sum.r += t.r * w;
        weights += w;
    };
    // Each offset is the texel's place in the sketch above relative to f, minus the sample's
    // fraction. Offset and letter must agree, or the filter reads the right texel with the wrong
    // weight.
    tap(0 - ppx, -1 - ppy, b);
    tap(1 - ppx, -1 - ppy, c);
    tap(-1 - ppx, 1 - ppy, i);
    tap(0 - ppx, 1 - ppy, j);
    tap(0 - ppx, 0 - ppy, f);
    tap(-1 - ppx, 0 - ppy, e);
    tap(1 - ppx, 1 - ppy, k);
    tap(2 - ppx, 1 - ppy, l);
    tap(2 - ppx, 0 - ppy, h);
    tap(1 - ppx, 0 - ppy, g);
    tap(1 - ppx, 2 - ppy, o);
    tap(0 - ppx, 2 - ppy, n);
    // The negative weights can push the result past its surroundings, so it is held between the
    // smallest and largest of the four nearest texels. This is why a flat image stays flat and a
    // ramp keeps rising. The member pointer selects the channel, which is limited on its own.
    auto dering = [&](float v, float Color::*ch) {
        const float lo = std::min(std::min(f.*ch, std::min(g.*ch, j.*ch)), k.*ch);
        const float hi = std::max(std::max(f.*ch, std::max(g.*ch, j.*ch)), k.*ch);
        return std::min(hi, std::max(lo, v));
    };
    const float rcp = 1.0f / weights;
    return {dering(sum.b * rcp, &Color::b), dering(sum.g * rcp, &Color::g), dering(sum.r * rcp, &Color::r)};
}

// Sharpens one pixel with its four direct neighbours, which get a common negative weight, the
// lobe. The source is the upscaled image at its own resolution, so x and y are plain pixel
// positions.
Color RcasReference(const Image& src, int x, int y, float sharpness) {
    const Color b = src.Texel(x, y - 1), d = src.Texel(x - 1, y), e = src.Texel(x, y), f = src.Texel(x + 1, y),
                h = src.Texel(x, y + 1);
    float lobes[3];
    int index = 0;
    for (float Color::*ch : {&Color::b, &Color::g, &Color::r}) {
        const float mn4 = std::min(std::min(b.*ch, std::min(d.*ch, f.*ch)), h.*ch);
        const float mx4 = std::max(std::max(b.*ch, std::max(d.*ch, f.*ch)), h.*ch);
        // Two bounds on the lobe: hitMin is how far it may go before the result could fall below
        // 0, hitMax the same for rising above 1. With all five values at 0.5 they are 0.25 and
        // -0.25, so the channel allows a lobe of -0.25.
        const float hitMin = std::min(mn4, e.*ch) * (1.0f / (4.0f * mx4));
        const float hitMax = (1.0f - std::max(mx4, e.*ch)) * (1.0f / (4.0f * mn4 - 4.0f));
        // Lobes are zero or negative here, so the maximum picks the weaker sharpening of the two
        // bounds.
        lobes[index++] = std::max(-hitMin, hitMax);
    }
    // The weakest of the three channels decides for all, so the colours are sharpened by the same
    // amount. The outer limit of -0.1875 keeps the divisor 4 * lobe + 1 at 0.25 or more. Sharpness
    // then halves the lobe per unit: 0 leaves it whole, 1 takes half.
    const float lobe =
        std::max(-(0.25f - 1.0f / 16.0f), std::min(std::max(lobes[0], std::max(lobes[1], lobes[2])), 0.0f)) *
        std::exp2(-sharpness);
    const float rcpL = ApproxMediumRcp(4.0f * lobe + 1.0f);
    // Dividing by the sum of the weights keeps flat areas at their level, though only as closely
    // as the approximate reciprocal allows, which is why tests grant a tolerance of one level
    // there.
    auto pix = [&](float Color::*ch) {
        return (lobe * b.*ch + lobe * d.*ch + lobe * h.*ch + lobe * f.*ch + e.*ch) * rcpL;
    };
    return {pix(&Color::b), pix(&Color::g), pix(&Color::r)};
}

TEST(PresenterPixels, EasuAndRcasFollowTheReference) {
    const Image source = MakeImage(24, 16, Pattern);
    for (float sharpness : {0.0f, 0.2f, 1.0f}) {
        std::ostringstream name, script;
        // Scaling by 10 makes a whole number for the folder name: fsr_reference_0, _2 and _10.
        name << "fsr_reference_" << static_cast<int>(sharpness * 10);
        script << "set filter 3\nset sharpness " << sharpness << "\npresent 4\ncapture out\ncapturefsr easu\n";
        HostRun run = RunHost(name.str(), Script(60, 40, source, script.str()), {{"source.bgra", source.Bytes()}});
        Image out = run.Capture("out");
        Image easu = run.Capture("easu");
        ASSERT_EQ(easu.width, 60);
        ASSERT_EQ(out.width, 60);
        int easuMismatches = 0, rcasMismatches = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x) {
                const Color ce = EasuReference(source, x, y, 60, 40);
                const float expectedEasu[3] = {ce.b * 255, ce.g * 255, ce.r * 255};
                // RCAS reads EASU's stored 8-bit result; its borders read outside the image.
                const bool interior = x > 0 && y > 0 && x < 59 && y < 39;
                // Fed with the captured EASU image rather than with ce, so a small deviation in
                // the first pass is not counted again as an error of the second.
                const Color cr = RcasReference(easu, x, y, sharpness);
                const float expectedRcas[3] = {cr.b * 255, cr.g * 255, cr.r * 255};
                for (int c = 0; c < 3; ++c) {
                    // The two passes have separate counters, and each reports its first five
                    // mismatches in detail. The totals are checked after the loops, so one failing
                    // pass does not hide the other.
                    if (std::fabs(easu.At(x, y, c) - expectedEasu[c]) > 1.0f && ++easuMismatches <= 5)
                        ADD_FAILURE() << "EASU (" << x << ", " << y << ") channel " << c << ": "
                                      << int(easu.At(x, y, c)) << " reference " << expectedEasu[c];
                    if (interior && std::fabs(out.At(x, y, c) - expectedRcas[c]) > 1.0f && ++rcasMismatches <= 5)
                        ADD_FAILURE() << "RCAS " << sharpness << " (" << x << ", " << y << ") channel " << c << ": "
                                      << int(out.At(x, y, c)) << " reference " << expectedRcas[c];
                }
            }
        EXPECT_EQ(easuMismatches, 0) << sharpness;
        EXPECT_EQ(rcasMismatches, 0) << sharpness;
    }
}

TEST(PresenterPixels, FsrLetterboxedRunsRcasAtTheViewportOrigin) {
    // 128 x 72 in a 192 x 120 window: viewport 192 x 108 at y 6; EASU into a 192 x 108 target.
    const Image source = MakeImage(128, 72, FlatFsr);
    HostRun run = RunHost("fsr_letterbox", Script(192, 120, source, "set filter 3\npresent 4\ncapture out\nstate\n"),
                          {{"source.bgra", source.Bytes()}});
    Image out = run.Capture("out");
    ASSERT_EQ(out.height, 120);
    EXPECT_EQ(run.Values("fsrtarget"), (std::vector<double>{1, 192, 108}));
    for (int x : {0, 100, 191}) {
        // Rows 5 and 114 touch the viewport, whose rows run from 6 to 113.
        for (int y : {0, 5, 114, 119}) EXPECT_TRUE(IsBlack(out, x, y)) << x << ", " << y;
        // Row 113 is the critical one: a sharpening pass that used window rows to read the 108-row
        // target would be past its end there. Row 6 checks the other edge of the viewport.
        for (int y : {6, 60, 113})
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(out.At(x, y, c), 0x30 + 0x50 * c, 1) << x << ", " << y;
    }
    EXPECT_EQ(run.LogCount("FSR 1 active: 128x72 -> 192x108"), 1);
}

TEST(PresenterPixels, FsrAppliesTheGammaRampInItsSharpeningPass) {
    const Image source = MakeImage(32, 24, FlatFsr);
    HostRun run = RunHost("fsr_gamma", Script(64, 48, source, "set filter 3\nramp ramp.bin\npresent 4\ncapture out\n"),
                          {{"source.bgra", source.Bytes()}, {"ramp.bin", RampBytes(TestRamp)}});
    Image out = run.Capture("out");
    ASSERT_EQ(out.width, 64);
    for (int c = 0; c < 3; ++c) {
        // Red comes out inverted: 0xD0 is 208 and turns into 47. A ramp applied in both passes
        // would invert it twice and bring 208 back, so the test also shows that it is applied
        // once. The source is flat, so one pixel in the middle stands for the image.
        const float expected = TestRamp(0x30 + 0x50 * c, 2 - c) / 65535.0f * 255.0f;
        EXPECT_NEAR(out.At(32, 24, c), expected, 1.5) << c;
    }
}

TEST(PresenterLifecycle, SwapChainFollowsTheWindowWithoutBeingRemade) {
    const Image source = MakeImage(24, 16, Solid);
    HostRun run = RunHost("resize", Script(24, 16, source, "present 3\nresize 48 32\npresent 4\ncapture out\nstate\n"),
                          {{"source.bgra", source.Bytes()}});
    Image out = run.Capture("out");
    EXPECT_EQ(out.width, 48);
    EXPECT_EQ(out.height, 32);
    EXPECT_EQ(run.Values("swapchain"), (std::vector<double>{48, 32}));
    EXPECT_EQ(run.LogCount("Swap chain 24x16 created"), 1);
    // Together with the line before, this shows that the creation message is the only one about a
    // swap chain. A second chain for the new size would add another.
    EXPECT_EQ(run.LogCount("Swap chain"), 1) << run.log;
    EXPECT_EQ(run.LogCount("ResizeBuffers"), 0) << run.log;
    EXPECT_EQ(run.LogCount("First frame presented (24x16 -> 24x16)"), 1);
    // Three frames before the resize and four after it: none was dropped on the way.
    EXPECT_EQ(run.Values("presented"), std::vector<double>{7});
}

TEST(PresenterLifecycle, MinimisedWindowIsOnlyPacedUntilItComesBack) {
    const Image source = MakeImage(24, 16, Solid);
    HostRun run = RunHost("minimised",
                          Script(24, 16, source, "minimize\npresent 3\nstate\nrestore\npresent 3\nstate\n"),
                          {{"source.bgra", source.Bytes()}});
    std::vector<double> presented = run.All("presented");
    ASSERT_EQ(presented.size(), 2u);
    // The counter is cumulative. Three present calls while minimised leave it at 0, and the three
    // after restoring bring it to 3.
    EXPECT_EQ(presented[0], 0);
    EXPECT_EQ(presented[1], 3);
    EXPECT_EQ(run.LogCount("Swap chain 24x16 created"), 1) << run.log;
    EXPECT_EQ(run.LogCount("Swap chain"), 1) << run.log;
}

TEST(PresenterLifecycle, EmptyClientAreaGetsNoSwapChainUntilItHasASize) {
    const Image source = MakeImage(24, 16, Solid);
    // A window without a client area cannot have buffers of a useful size, so frames are dropped
    // until the resize. The chain is then created directly at 24 x 16, with no earlier attempt in
    // the log.
    HostRun run = RunHost("empty_client", Script(0, 0, source, "present 3\nstate\nresize 24 16\npresent 3\nstate\n"),
                          {{"source.bgra", source.Bytes()}});
    std::vector<double> presented = run.All("presented");
    ASSERT_EQ(presented.size(), 2u);
    EXPECT_EQ(presented[0], 0);
    EXPECT_EQ(presented[1], 3);
    EXPECT_EQ(run.LogCount("Swap chain 24x16 created"), 1) << run.log;
    EXPECT_EQ(run.LogCount("Swap chain"), 1) << run.log;
}

TEST(PresenterLifecycle, FrameRateIsLoggedEveryTenSecondsWithTheFramesOfThatWindow) {
    // A little over 10 seconds of frames at up to 100 per second (fewer on a busy machine).
    const Image source = MakeImage(8, 8, Solid);
    // At 100 frames per second, 1060 frames take about 10.6 seconds, enough to cross one 10-second
    // boundary.
    HostRun run = RunHost("frame_rate", Script(8, 8, source, "set maxfps 100\npresent 1060\n"),
                          {{"source.bgra", source.Bytes()}});
    // When each frame ended, from the host's clock.
    std::vector<double> ends;
    for (const std::string& line : run.results) {
        std::istringstream in(line);
        std::string word;
        double duration, end;
        // A present line carries the call's duration and then its end time, both in milliseconds.
        // Only the end is kept.
        if (in >> word >> duration >> end && word == "present") ends.push_back(end);
    }
    ASSERT_EQ(ends.size(), 1060u);
    // The window opens with the first frame; the line comes with the first frame at least 10 s later and
    // counts every frame since the window opened, that one included.
    size_t k = 1;
    while (k < ends.size() && ends[k] - ends[0] < 10000.0) ++k;
    ASSERT_LT(k, ends.size()) << "the run was shorter than 10 seconds";
    // Frames 0 to k are counted, hence k + 1. At exactly 100 per second k is 1000, and 1001 frames
    // over 10 seconds give 100.1.
    const double expectedFps = (k + 1) / ((ends[k] - ends[0]) / 1000.0);
    std::vector<double> logged;
    for (const std::string& line : SplitLines(run.log)) {
        const size_t at = line.find(" FPS (8x8 -> 8x8)");
        if (at == std::string::npos) continue;
        // Finds the start of the number in front of " FPS". The search begins one character before
        // that match, or it would stop at the space the match itself begins with. If the number
        // opens the line, rfind returns npos and adding 1 gives 0, the right start.
        const size_t start = line.rfind(' ', at - 1) + 1;
        logged.push_back(std::stod(line.substr(start, at - start)));
    }
    const double windows = (ends.back() - ends[0]) / 10000.0;
    ASSERT_FALSE(logged.empty()) << run.log;
    // One line per full 10 seconds, not one more (a run that ends within a frame or two of a boundary may go
    // either way).
    if (windows - std::floor(windows) > 0.02 && windows - std::floor(windows) < 0.98) {
        EXPECT_EQ(logged.size(), static_cast<size_t>(windows)) << run.log;
    }
    EXPECT_NEAR(logged[0], expectedFps, expectedFps * 0.03) << run.log;
    // The frame cap of 100 plus room for the extra frame at the window's edge.
    EXPECT_LE(logged[0], 101.0);
}

TEST(PresenterLifecycle, GameImageIsRemadeOncePerSizeChange) {
    const Image small = MakeImage(24, 16, Solid);
    // The second image command repeats the size of the first, so it must bring new content without
    // a new image; only the change to 48 x 32 may. The script is written out because it names a
    // different file and needs several image commands.
    HostRun run = RunHost("image_sizes",
                          "window 48 32\nimage 24 16 small.bgra\npresent 3\nimage 24 16 small.bgra\npresent 2\n"
                          "image 48 32\npresent 3\ncapture out\nstate\n",
                          {{"small.bgra", small.Bytes()}});
    EXPECT_EQ(run.LogCount("Presenting game image 24x16"), 1) << run.log;
    EXPECT_EQ(run.LogCount("Presenting game image 48x32"), 1) << run.log;
    EXPECT_EQ(run.LogCount("Presenting game image"), 2) << run.log;
    EXPECT_EQ(run.Values("source"), (std::vector<double>{48, 32}));
    // The new image (plain mid grey from the host) reached the window.
    Image out = run.Capture("out");
    ASSERT_EQ(out.width, 48);
    EXPECT_EQ(out.At(10, 10, 0), 0x80);
}

TEST(PresenterLifecycle, SourceRectangleIsClampedToTheGameImage) {
    const Image source = MakeImage(24, 16, Pattern);
    // A rectangle is given as left, top, right, bottom. The first exceeds the image on all sides
    // and is cut to 24 x 16, the second is empty and becomes 1 x 1, the third is 16 - 4 = 12 by 10
    // - 2 = 8.
    HostRun run = RunHost("source_rect",
                          Script(24, 16, source,
                                 "rect -10 -10 500 500\npresent 2\nstate\nrect 5 5 5 5\npresent 2\nstate\n"
                                 "rect 4 2 16 10\npresent 4\ncapture part\nstate\n"),
                          {{"source.bgra", source.Bytes()}});
    std::vector<double> sizes = run.All("source");
    ASSERT_EQ(sizes.size(), 3u);
    EXPECT_EQ(run.LogCount("Presenting game image 24x16"), 1);
    EXPECT_EQ(run.LogCount("Presenting game image 1x1"), 1);
    EXPECT_EQ(run.LogCount("Presenting game image 12x8"), 1);
    // The 12 x 8 part at (4, 2), shown 2:1 with point sampling in the 24 x 16 window.
    Image part = run.Capture("part");
    ASSERT_EQ(part.width, 24);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(part.At(x, y, c), source.At(4 + x / 2, 2 + y / 2, c)) << x << ", " << y;
}

TEST(PresenterLifecycle, LogsItsSetupAndThePlatformFallbacksOnce) {
    const Image source = MakeImage(24, 16, Solid);
    HostRun run = RunHost("setup_log",
                          Script(24, 16, source, "present 2\nimage 32 24\npresent 2\nresize 40 30\npresent 2\nstate\n"),
                          {{"source.bgra", source.Bytes()}});
    EXPECT_EQ(run.LogCount("Presenter ready (tearing="), 1) << run.log;
    EXPECT_EQ(run.LogCount("First frame presented (24x16 -> 24x16)"), 1) << run.log;
    // The image and then the window change size after the first frame, and neither may bring the
    // message back.
    EXPECT_EQ(run.LogCount("First frame presented"), 1) << run.log;
    // This platform has neither a shared handle nor IDXGISwapChain2: each fallback is said once.
    EXPECT_EQ(run.LogCount("No shared handle for the game image"), 1) << run.log;
    EXPECT_EQ(run.LogCount("IDXGISwapChain2 not available"), 1) << run.log;
    EXPECT_EQ(run.Values("systemmemory"), std::vector<double>{1});
    EXPECT_EQ(run.LogCount("Present failed"), 0) << run.log;
}

// Under this platform every frame travels through system memory. A copy that fails there has no new image to
// show: the frame is not presented (so not counted), the failure is logged once per kind with its result, and
// the next frame copies again.
TEST(PresenterFailures, FailedSystemMemoryCopyIsNotPresentedAndIsTriedAgain) {
    struct Case {
        // The word the script uses in "fail" and the host repeats in its "calls" lines, which ties
        // the injected failure to the count checked below.
        const char* seam;
        const char* logLine;
    };
    const Case cases[] = {
        {"readback", "System-memory copy: reading back the game image failed 0x8876086c"},
        {"lock", "System-memory copy: locking the game image failed 0x8876086c"},
    };
    const Image source = MakeImage(24, 16, Solid);
    for (const Case& c : cases) {
        const std::string fail = std::string("fail ") + c.seam;
        // Failing from the very first frame (an image never filled), then again after frames went through.
        HostRun run = RunHost(std::string("copy_fails_") + c.seam,
                              Script(24, 16, source,
                                     fail + " 2\npresent 2\nstate\npresent 2\nstate\n" + fail +
                                         " 3\npresent 3\nstate\npresent 1\nstate\ncapture out\ncalls\n"),
                              {{"source.bgra", source.Bytes()}});
        // Step by step: two failed copies leave 0, two good ones make 2, three failed ones leave
        // it at 2, and the last good one makes 3.
        EXPECT_EQ(run.All("presented"), (std::vector<double>{0, 2, 2, 3})) << c.seam << "\n" << run.log;
        EXPECT_EQ(run.LogCount(c.logLine), 1) << c.seam << "\n" << run.log;
        // The other kind of copy failure must not appear, and the second series of failures must
        // not log this kind again.
        EXPECT_EQ(run.LogCount("System-memory copy:"), 1) << c.seam << "\n" << run.log;
        EXPECT_EQ(run.LogCount("First frame presented (24x16 -> 24x16)"), 1) << c.seam;
        // Every frame tried the copy again: 5 failed calls and 3 that went through.
        EXPECT_TRUE(run.Has(std::string("calls ") + c.seam + " 8")) << c.seam << "\n" << run.Dump();
        Image out = run.Capture("out");
        ASSERT_EQ(out.width, 24);
        for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(out.At(12, 8, ch), Solid(12, 8, ch)) << c.seam;
    }
}

// Where the platform shares the image between the two devices: a shared image whose level 0 could not be
// taken is no image; it is released whole and made again at the next frame.
TEST(PresenterFailures, SharedImageWithoutItsSurfaceIsMadeAgainAtTheNextFrame) {
    const Image source = MakeImage(24, 16, Solid);
    HostRun run = RunHost("shared_surface_fails",
                          Script(24, 16, source, "sharedhandle\nfail surfacelevel 1\npresent 3\nstate\ncalls\n"),
                          {{"source.bgra", source.Bytes()}});
    EXPECT_EQ(run.Values("systemmemory"), std::vector<double>{0}) << "the shared-handle path was taken";
    // Of three frames the first has no image and is lost, and the other two are shown.
    EXPECT_EQ(run.Values("presented"), std::vector<double>{2}) << run.log;
    EXPECT_EQ(run.LogCount("Presenting game image 24x16"), 2) << run.log;
    EXPECT_EQ(run.LogCount("Level 0 of the shared texture failed 0x8876086c"), 1) << run.log;
    // One failed call and one that succeeded. The third frame makes no further call, so the image
    // made at the second frame is kept.
    EXPECT_TRUE(run.Has("calls surfacelevel 2")) << run.Dump();
}

// The buffers are resized only once the presenter holds no view of them and nothing is bound to the context.
TEST(PresenterFailures, BuffersAreResizedWithNothingLeftBoundToThem) {
    const Image source = MakeImage(24, 16, Solid);
    HostRun run =
        RunHost("strict_resize",
                Script(24, 16, source, "present 2\nstrictresize\nresize 48 32\npresent 4\nstate\ncapture out\ncalls\n"),
                {{"source.bgra", source.Bytes()}});
    // The resize must have gone through at the first try: one call, none refused. A retry after a
    // refusal would show the right size in the end but raise these counts.
    EXPECT_TRUE(run.Has("calls resizebuffers 1")) << run.Dump();
    EXPECT_TRUE(run.Has("refused resizebuffers 0")) << run.Dump();
    EXPECT_EQ(run.Values("swapchain"), (std::vector<double>{48, 32})) << run.log;
    EXPECT_EQ(run.LogCount("ResizeBuffers"), 0) << run.log;
    EXPECT_EQ(run.Values("presented"), std::vector<double>{6});
    Image out = run.Capture("out");
    ASSERT_EQ(out.width, 48);
    // Pixel (30, 20) lies outside the old 24 x 16 area, so it proves that the image was drawn into
    // the enlarged buffers.
    EXPECT_EQ(out.At(30, 20, 1), Solid(30, 20, 1));
}

TEST(PresenterPacing, FirstFrameWaitsOneFullInterval) {
    const Image source = MakeImage(8, 8, Solid);
    HostRun run =
        RunHost("pace_first", Script(8, 8, source, "set maxfps 10\npace 3\n"), {{"source.bgra", source.Bytes()}});
    std::vector<double> pace = run.All("pace");
    ASSERT_EQ(pace.size(), 3u);
    // 10 frames per second: the first call waits a full 100 ms interval; the deadlines then follow each other one
    // interval apart, so three calls take at least three intervals.
    EXPECT_GE(pace[0], 99.9);
    // The tenth of a millisecond below 300 allows for rounding in the measured times. If the host
    // wrote no total, at(0) throws and the test fails.
    EXPECT_GE(run.Values("pacetotal").at(0), 299.9);
}

// Takes its own copy because it sorts. For an even count it returns the upper of the two middle
// values, index 20 of 40. An empty list gives 0, which would pass an upper limit, so the caller
// checks the count first.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// Paces that many calls at the given MaxFPS and checks the interval from both sides. From below exactly: the first
// call waits a full interval and the deadlines follow each other one interval apart, so the calls together
// take at least calls intervals. From above with room for a loaded machine: a late wake-up makes one call
// long and, while the chain holds, the next one short, so the median call stays near the interval even when
// a few are disturbed; a pacer at a slower rate (160 paced as 60, say) is far outside.
void ExpectPacedAt(const std::string& name, int maxFps, double expectedFps, int calls) {
    const Image source = MakeImage(8, 8, Solid);
    // Milliseconds per frame: 6.25 at 160 per second, so 40 calls must take at least 250 ms and
    // the median may not exceed 7.8 ms.
    const double interval = 1000.0 / expectedFps;
    HostRun run = RunHost(
        name, Script(8, 8, source, "set maxfps " + std::to_string(maxFps) + "\npace " + std::to_string(calls) + "\n"),
        {{"source.bgra", source.Bytes()}});
    std::vector<double> pace = run.All("pace");
    ASSERT_EQ(pace.size(), static_cast<size_t>(calls)) << maxFps;
    EXPECT_GE(pace[0], interval - 0.01) << "MaxFPS " << maxFps;
    EXPECT_GE(run.Values("pacetotal").at(0), calls * interval - 0.01) << "MaxFPS " << maxFps;
    EXPECT_LE(Median(pace), interval * 1.25) << "MaxFPS " << maxFps << ", expected " << expectedFps << " per second";
}

TEST(PresenterPacing, MaxFpsOffAndAbove160PaceAt160) {
    // Zero, a negative number and the first value above the limit must all end up at the same rate
    // of 160.
    for (int maxFps : {0, 161, -3}) ExpectPacedAt("pace_" + std::to_string(maxFps), maxFps, 160.0, 40);
}

TEST(PresenterPacing, MaxFpsUpTo160PacesAtThatRate) {
    // At 2 frames per second one interval is 500 ms, so three calls already take 1.5 seconds;
    // forty would take 20.
    for (int maxFps : {160, 100, 2})
        ExpectPacedAt("pace_" + std::to_string(maxFps), maxFps, maxFps, maxFps == 2 ? 3 : 40);
}

// MaxFPS 1 is the refresh rate of the monitor that shows the window; the system's "default rate" answers (0
// and 1) read as 60 and rates above 160 pace at 160.
TEST(PresenterPacing, MaxFps1PacesAtTheMonitorsRefreshRate) {
    DEVMODEW mode = {};
    // Windows requires the structure's size to be filled in before the call.
    mode.dmSize = sizeof mode;
    // A null device name asks for the display the calling thread runs on, so the expectation holds
    // when the host's window opens on that same monitor.
    ASSERT_TRUE(EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode));
    double expected = mode.dmDisplayFrequency <= 1 ? 60.0 : static_cast<double>(mode.dmDisplayFrequency);
    if (expected > 160.0) expected = 160.0;
    ExpectPacedAt("pace_refresh", 1, expected, 30);
}

}  // namespace
