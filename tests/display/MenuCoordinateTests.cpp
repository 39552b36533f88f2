// The menu coordinate scale: render pixels over the UI height in force, unless the page is laid out wider
// than the menu (then render pixels).
#include <gtest/gtest.h>

#include "core/MenuCursor.h"
#include "core/RenderSize.h"

namespace {

struct ScaleCase {
    int32_t renderWidth, renderHeight, uiHeight;
    float largestRightEdge;
    int32_t pointX, pointY;  // a render point
    int32_t menuX, menuY;    // where it lands in the menu
};

TEST(MenuCoordinates, RenderPointsBecomeMenuPoints) {
    const ScaleCase cases[] = {
        {2560, 1440, 600, 0.0f, 1280, 720, 533, 300},      // scale 2.4
        {2560, 1440, 600, 1066.0f, 1280, 720, 533, 300},   // within the menu's width of 1066.67
        {2560, 1440, 600, 1110.0f, 1280, 720, 533, 300},   // within 1.05 times it
        {2560, 1440, 600, 1200.0f, 1280, 720, 1280, 720},  // beyond: a page in render pixels
        {1920, 1080, 600, 0.0f, 900, 541, 500, 301},       // 300.56 rounds to 301
        {1920, 1080, 0, 0.0f, 900, 540, 900, 540},         // no UI scaling
        {800, 480, 600, 0.0f, 400, 240, 400, 240},         // the UI is never taller than the render size
        {0, 0, 600, 0.0f, 10, 10, 10, 10},                 // no render size yet
    };
    for (const ScaleCase& c : cases) {
        const float scale = kelvane::MenuCoordinateScale(c.renderWidth, c.renderHeight, c.uiHeight, c.largestRightEdge);
        EXPECT_EQ(kelvane::RoundToInt(static_cast<float>(c.pointX) / scale), c.menuX)
            << c.renderWidth << "x" << c.renderHeight << " ui " << c.uiHeight << " edge " << c.largestRightEdge;
        EXPECT_EQ(kelvane::RoundToInt(static_cast<float>(c.pointY) / scale), c.menuY)
            << c.renderWidth << "x" << c.renderHeight << " ui " << c.uiHeight << " edge " << c.largestRightEdge;
    }
}

}  // namespace
