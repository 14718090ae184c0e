// What the virtual scanner does to a sheet between the glass and the page
// it delivers: the built-in test page, the scan area, levels, black and white.
#pragma once
#include <cstdint>
#include <vector>

#include "pnm_reader.h"

// One bit per pixel, the first pixel in the highest bit, 1 black; every row
// starts on a byte (Stride bytes per row, unused low bits zero).
struct BitImage {
    uint32_t Width = 0;
    uint32_t Height = 0;
    uint32_t Stride = 0;
    std::vector<uint8_t> Bits;
};

struct BilevelOptions {
    int32_t Threshold;  // manual: pixels darker than this turn black
    bool Adaptive;      // black when at most 85% of the mean of the area around the pixel
    int32_t Area;       // side of that area in pixels
    bool Halftone;      // 4 x 4 ordered dither, overrides the threshold
};

// Frame, gray wedge, "PAGE n" and line pairs on white; deterministic.
void RenderTestPage(uint32_t width, uint32_t height, uint32_t dpi, int32_t pageNumber, GrayImage* out);
// Crops or pads (white) to width x height, keeping the top left corner.
void FitToArea(GrayImage& image, uint32_t width, uint32_t height);
// 128 for both leaves the pixels unchanged.
void AdjustLevels(GrayImage& image, int32_t brightness, int32_t contrast, bool negative);
// Fewer than one pixel in a thousand darker than mid-gray (blank_page.h).
bool IsBlankPage(const GrayImage& image);
void ToBilevel(const GrayImage& image, const BilevelOptions& options, BitImage* out);
