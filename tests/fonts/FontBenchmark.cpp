// Benchmark (prints figures; not a test): drawing the stand-in game's four replaced fonts' pages at the factor
// of a 2160-line render height, the export's answer for a page already drawn, and the registry lookup that each
// engine texture read of mip 0 costs while FontStyle is on.
//
//   wine-run font_benchmark.exe
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "core/FontPages.h"
#include "engine/FontLayout.h"
#include "shared/CoreExports.h"

using namespace kelvane;
using Clock = std::chrono::steady_clock;

namespace {

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main() {
    const int32_t factor = FontPageFactor(2160, 600);
    std::printf("Font pages at a render height of 2160 (factor %d), FontStyle 2:\n", factor);
    double total = 0;
    int pages = 0;
    std::vector<FontPageRecord*>& records = FontPageRecords();
    for (const standin::StandInFontSpec& font : standin::kStandInFonts) {
        if (std::strcmp(font.name, "VarnTitleFont") == 0) continue;
        for (int32_t page = 0; page < font.pageCount; ++page) {
            auto* record = new FontPageRecord;
            record->fontName = font.name;
            record->pageIndex = page;
            record->charactersPerPage = font.charactersPerPage;
            record->texture = record;
            record->textureWidth = font.pageWidth;
            record->textureHeight = font.pageHeight;
            for (int32_t i = 0; i < standin::StandInPageCharacters(font, page); ++i) {
                const standin::FFontCharacter cell = standin::StandInCell(font, i);
                record->characters.push_back({cell.StartU, cell.StartV, cell.USize, cell.VSize});
            }
            const Clock::time_point start = Clock::now();
            DrawFontPage(*record, 2, factor);
            const double ms = MillisecondsSince(start);
            record->rasterised = true;
            records.push_back(record);
            total += ms;
            ++pages;
            std::printf("  %-16s page %d  %4dx%-4d  %8.2f ms\n", font.name, page, font.pageWidth * factor,
                        font.pageHeight * factor, ms);
        }
    }
    std::printf("  %d pages, %.2f ms per page on average\n", pages, total / pages);

    // A page already drawn: the export hands out the kept pixels.
    const int kCalls = 200000;
    ReplacementImage image = {};
    Clock::time_point start = Clock::now();
    for (int i = 0; i < kCalls; ++i) VarnKelvane_GetReplacement(1 + i % pages, &image);
    std::printf("Second request of a page: %.1f ns per call\n", MillisecondsSince(start) * 1e6 / kCalls);

    // The lookup of each engine read of mip 0: the mutex and the search of the registry, for a texture that is
    // the last page and for one that is no page at all.
    std::mutex mutex;
    volatile int32_t sink = 0;
    for (void* texture : {static_cast<void*>(records.back()), static_cast<void*>(&mutex)}) {
        start = Clock::now();
        for (int i = 0; i < kCalls; ++i) {
            std::lock_guard<std::mutex> lock(mutex);
            sink = FindFontPageTag(texture);
        }
        std::printf("Tag lookup per engine texture read (%s): %.1f ns\n",
                    texture == records.back() ? "last registered page" : "not a page",
                    MillisecondsSince(start) * 1e6 / kCalls);
    }
    (void)sink;
    return 0;
}
