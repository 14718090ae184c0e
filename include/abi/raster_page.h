// The page record the scan driver fills; copied whole wherever a page is kept.
#pragma once
#include "contract.h"

#pragma pack(push, 1)
ABI_RECORD_NAME(RasterPage)
struct RasterPage {
    void* Data;          // Kind 1: the raster data; Kind 2, 3: a writable full file name
    uint32_t DataSize;   // bytes at Data; for a page in blocks, the total of all blocks
    uint32_t Width;      // pixels per line
    uint32_t Height;     // lines
    uint32_t Resolution; // dots per inch, both directions
    int32_t BitLayout;   // 0 bilevel bit-reversed, 1 bilevel as is, 2 8-bit grayscale
    uint8_t DriverOwned[256];
    uint32_t Kind;       // 1 in memory, 2 a file the module wrote, 3 a file the driver named
};
#pragma pack(pop)
ABI_STATIC_ASSERT(sizeof(RasterPage) == 284, "RasterPage size");
ABI_STATIC_ASSERT(offsetof(RasterPage, DataSize) == 4, "RasterPage layout");
ABI_STATIC_ASSERT(offsetof(RasterPage, Width) == 8, "RasterPage layout");
ABI_STATIC_ASSERT(offsetof(RasterPage, Height) == 12, "RasterPage layout");
ABI_STATIC_ASSERT(offsetof(RasterPage, Resolution) == 16, "RasterPage layout");
ABI_STATIC_ASSERT(offsetof(RasterPage, BitLayout) == 20, "RasterPage layout");
ABI_STATIC_ASSERT(offsetof(RasterPage, DriverOwned) == 24, "RasterPage layout");
ABI_STATIC_ASSERT(offsetof(RasterPage, Kind) == 280, "RasterPage layout");

ABI_CONSTANT(uint32_t, kPageInMemory, 1)
ABI_CONSTANT(uint32_t, kPageModuleFile, 2)
ABI_CONSTANT(uint32_t, kPageDriverFile, 3)
ABI_CONSTANT(int32_t, kLayoutBilevelReversed, 0)
ABI_CONSTANT(int32_t, kLayoutBilevel, 1)
ABI_CONSTANT(int32_t, kLayoutGray, 2)
