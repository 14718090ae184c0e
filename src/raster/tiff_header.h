// The TIFF header of a single page: its directory and tags, in front of the data.
#pragma once
#include <cstdint>

#include "raster_file.h"

struct RasterPage;
// Leave the file at the first data byte; 1 written, 0 failed.
int WriteTiffG4Header(RasterFile& file, const RasterPage& page, int32_t rotation);
int WriteTiffGrayHeader(RasterFile& file, const RasterPage& page, int32_t rotation);

constexpr uint32_t kTiffG4HeaderBytes = 246;
constexpr uint32_t kTiffGrayHeaderBytes = 234;
