// The module's one built-in raster writer: one file open at a time.
#pragma once
#include <cstdint>

#include "abi/raster_page.h"

int32_t DefaultRasterFormat(const RasterPage* page);
int CheckRasterFormat(const RasterPage* page, int32_t format);
// Asked for another name when the one given is taken and AutoName is on: path
// (260 bytes) takes the name chosen and format the type picked; 0 when cancelled.
using ChooseOtherName = int (*)(char* path, int32_t* format);

// Without choose, a taken name under AutoName is refused as if the question was cancelled.
int OpenRasterFile(const RasterPage* page, char* name, int multipage, int32_t format,
                   ChooseOtherName choose = nullptr);
// Writes the page's data (the stored page when page is null).
int WriteRasterData(const RasterPage* page);
// page: the header is rewritten with the byte count. erase: the file goes.
int CloseRasterFile(const RasterPage* page, int erase);
bool RasterFileOpen();
// Writes data as it lies in the file already (no bit reversal).
int WriteRasterBytes(const void* data, uint32_t bytes);
