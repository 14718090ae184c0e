// The CALS Type I header: fixed 128-byte records padded to one block.
#pragma once
#include <cstdint>

#include "raster_file.h"

struct RasterPage;
// Leaves the file at the first data byte; 1 written, 0 failed.
int WriteCalsHeader(RasterFile& file, const RasterPage& page, int32_t rotation);

constexpr uint32_t kCalsHeaderBytes = 2048;
