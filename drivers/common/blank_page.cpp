/*
 * Counts the ink pixels of a gray or bilevel page and lets FewInk weigh them against the page's
 * area, so both kinds of page share one limit.
 */
#include "blank_page.h"

namespace {
bool FewInk(uint64_t ink, uint32_t width, uint32_t height) {
    // Multiplied out in 64 bits, nothing is rounded: 1000 x 1000 pixels are blank with 999 ink
    // pixels but not with 1000.
    return ink * 1000 < static_cast<uint64_t>(width) * height * kBlankInkPerThousand;
}
}  // namespace

bool IsBlankGray(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t stride) {
    uint64_t ink = 0;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = pixels + static_cast<uint64_t>(y) * stride;
        for (uint32_t x = 0; x < width; ++x) ink += row[x] < kInkLevel;
    }
    return FewInk(ink, width, height);
}

bool IsBlankBilevel(const uint8_t* bits, uint32_t width, uint32_t height, uint32_t stride) {
    uint64_t ink = 0;
    const uint32_t whole = width / 8, rest = width % 8;
    // With rest 3 this is 0xE0, which keeps the padding bits out of the count.
    const uint8_t lastMask = static_cast<uint8_t>(0xFF00u >> rest);  // the pixels of a last part byte
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = bits + static_cast<uint64_t>(y) * stride;
        for (uint32_t i = 0; i < whole; ++i) ink += __builtin_popcount(row[i]);
        if (rest) ink += __builtin_popcount(row[whole] & lastMask);
    }
    return FewInk(ink, width, height);
}
