// Pages the driver hands over as files: a single-strip little-endian TIFF,
// the built-in form the module itself writes for the page's raster type.
#pragma once
#include <cstddef>
#include <cstdint>

struct PageImage {
    uint32_t Width;
    uint32_t Height;
    uint32_t Resolution;
    int32_t BitLayout;  // 2: 8-bit grayscale, uncompressed; else Group 4 data
    const uint8_t* Data;
    size_t Size;
};

// Creates or replaces the file; on failure nothing is left at the path.
bool WritePageTiff(const char* path, const PageImage& page, int32_t rotation);
