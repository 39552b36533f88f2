// Source rectangle, letterbox viewport and filter choice of a presented frame.
#include <gtest/gtest.h>

#include "renderer/FramePresentation.h"

using namespace kelvane::d3d8;

namespace {

TEST(FramePresentation, LetterboxAndPillarbox) {
    struct Case {
        uint32_t sw, sh, wo, ho;
        float x, y, w, h;
    };
    const Case cases[] = {
        {1280, 720, 1920, 1200, 0, 60, 1920, 1080},  // letterbox
        {1280, 720, 1920, 1080, 0, 0, 1920, 1080},   // exact fit
        {640, 480, 1920, 1080, 240, 0, 1440, 1080},  // pillarbox
        {64, 48, 128, 48, 32, 0, 64, 48},           {1000, 1000, 1000, 1200, 0, 100, 1000, 1000},
    };
    for (const Case& c : cases) {
        D3D11_VIEWPORT v = ComputeLetterboxViewport(c.sw, c.sh, c.wo, c.ho);
        EXPECT_FLOAT_EQ(v.TopLeftX, c.x) << c.sw << "x" << c.sh << " in " << c.wo << "x" << c.ho;
        EXPECT_FLOAT_EQ(v.TopLeftY, c.y) << c.sw << "x" << c.sh << " in " << c.wo << "x" << c.ho;
        EXPECT_FLOAT_EQ(v.Width, c.w) << c.sw << "x" << c.sh << " in " << c.wo << "x" << c.ho;
        EXPECT_FLOAT_EQ(v.Height, c.h) << c.sw << "x" << c.sh << " in " << c.wo << "x" << c.ho;
        EXPECT_EQ(v.MinDepth, 0.0f);
        EXPECT_EQ(v.MaxDepth, 1.0f);
    }
}

TEST(FramePresentation, FilterChoice) {
    struct Case {
        uint32_t sw, sh, wo, ho;
        int filter;
        bool fsrShaders;
        PresentShader shader;
        bool fsr;
    };
    const Case cases[] = {
        // A source that fits the viewport exactly is drawn with point sampling whatever the filter.
        {1280, 720, 1280, 720, 3, true, PresentShader::Point, false},
        {1280, 720, 1280, 720, 2, true, PresentShader::Point, false},
        {1280, 720, 1280, 720, 1, true, PresentShader::Point, false},
        {800, 600, 1600, 1200, 0, true, PresentShader::Point, false},
        {800, 600, 1600, 1200, 1, true, PresentShader::Bilinear, false},
        {800, 600, 1600, 1200, 2, true, PresentShader::Lanczos, false},
        {800, 600, 1600, 1200, 3, true, PresentShader::Bilinear, true},
        // FSR needs both of its shaders; without them the frame is bilinear.
        {800, 600, 1600, 1200, 3, false, PresentShader::Bilinear, false},
        // Up to 1% larger than the viewport is scaled by the chosen filter; beyond that, averaged.
        {1010, 1010, 1000, 1000, 0, true, PresentShader::Point, false},
        {1010, 1010, 1000, 1000, 2, true, PresentShader::Lanczos, false},
        {1010, 1010, 1000, 1000, 3, true, PresentShader::Bilinear, true},
        {1011, 1011, 1000, 1000, 0, true, PresentShader::Downscale, false},
        {1011, 1011, 1000, 1000, 3, true, PresentShader::Downscale, false},
        {3840, 2160, 1920, 1080, 3, true, PresentShader::Downscale, false},
        // Letterboxed into a larger window: the viewport, not the window, decides.
        {1280, 720, 1920, 1200, 3, true, PresentShader::Bilinear, true},
        {1920, 1080, 1920, 1200, 3, true, PresentShader::Point, false},
    };
    for (const Case& c : cases) {
        D3D11_VIEWPORT v = ComputeLetterboxViewport(c.sw, c.sh, c.wo, c.ho);
        FilterChoice choice = ChooseFilter(c.sw, c.sh, v, c.filter, c.fsrShaders);
        EXPECT_EQ(static_cast<int>(choice.shader), static_cast<int>(c.shader))
            << c.sw << "x" << c.sh << " in " << c.wo << "x" << c.ho << " filter " << c.filter;
        EXPECT_EQ(choice.fsr, c.fsr) << c.sw << "x" << c.sh << " in " << c.wo << "x" << c.ho << " filter " << c.filter;
    }
}

TEST(FramePresentation, SourceRectangleIsClampedIntoTheImage) {
    struct Case {
        bool given;
        RECT in;
        RECT out;
    };
    const Case cases[] = {
        {false, {}, {0, 0, 640, 480}},
        {true, {0, 0, 640, 480}, {0, 0, 640, 480}},
        {true, {10, 20, 330, 260}, {10, 20, 330, 260}},
        {true, {-50, -50, 5000, 5000}, {0, 0, 640, 480}},    // beyond the back buffer
        {true, {100, 100, 100, 100}, {100, 100, 101, 101}},  // empty: at least 1 x 1
        {true, {300, 200, 100, 50}, {300, 200, 301, 201}},   // inverted
        {true, {900, 900, 1000, 1000}, {639, 479, 640, 480}},
    };
    for (const Case& c : cases) {
        RECT r = ClampSourceRect(c.given ? &c.in : nullptr, 640, 480);
        EXPECT_EQ(r.left, c.out.left);
        EXPECT_EQ(r.top, c.out.top);
        EXPECT_EQ(r.right, c.out.right);
        EXPECT_EQ(r.bottom, c.out.bottom);
    }
}

TEST(FramePresentation, PresentModeFromVSyncAndTearing) {
    struct Case {
        bool vsync, tearing;
        UINT interval, flags;
    };
    const Case cases[] = {
        {true, true, 1, 0},  // V-Sync on: tearing support changes nothing
        {true, false, 1, 0},
        {false, true, 0, 0x200},  // off: at once, tearing allowed
        {false, false, 0, 0},     // off without tearing support: at once, no flags
    };
    for (const Case& c : cases) {
        PresentMode mode = ChoosePresentMode(c.vsync, c.tearing);
        EXPECT_EQ(mode.syncInterval, c.interval) << c.vsync << c.tearing;
        EXPECT_EQ(mode.flags, c.flags) << c.vsync << c.tearing;
    }
}

}  // namespace
