// The raster format list: the host's formats or the three built-in ones.
#pragma once
#include <cstddef>
#include <cstdint>

#include "abi/raster_formats.h"

#pragma pack(push, 1)
struct RasterFormatEntry {
    char Name[257];
    char Extension[4];
    uint32_t RasterType;  // 1 bilevel, 2 grayscale, 0 neither
    int32_t Code;
};
#pragma pack(pop)
static_assert(sizeof(RasterFormatEntry) == 269, "RasterFormatEntry size");
static_assert(offsetof(RasterFormatEntry, Extension) == 257, "RasterFormatEntry layout");
static_assert(offsetof(RasterFormatEntry, RasterType) == 261, "RasterFormatEntry layout");
static_assert(offsetof(RasterFormatEntry, Code) == 265, "RasterFormatEntry layout");


// The list in force and its count; null when no list could be made.
RasterFormatEntry* GetRasterFormatList(int* count);
RasterFormatEntry* LoadHostFormatList(int* count, int* defaultPosition);
// The host list text in a host memory block, or null.
char* ReadHostFormatText();
int RasterTypeOfFormat(int32_t code);
// Extension of the entry with that code, or an empty text.
const char* ExtensionOfFormat(int32_t code);
