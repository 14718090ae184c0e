// A page written into its document with the built-in writer: where it goes (a new
// file, behind the pages of a multipage document, or beside a file it replaces)
// and what is undone when it fails. One page at a time.
#pragma once
#include <cstdint>

#include "abi/raster_page.h"

// Asked for another name when the one given is taken and AutoName is on: path
// (260 bytes) takes the name chosen and format the type picked; 0 when cancelled.
using ChooseOtherName = int (*)(char* path, int32_t* format);

// 1 when the built-in writer can write page in format; else a box says why.
int CheckRasterFormat(const RasterPage* page, int32_t format);
// Without choose, a taken name under AutoName is refused as if the question was cancelled.
int OpenDocumentPage(const RasterPage* page, char* name, int multipage, int32_t format,
                     ChooseOtherName choose = nullptr);
// Writes the page's data (the stored page when page is null); a failure lets the page go.
int WriteDocumentData(const RasterPage* page);
// Writes data as it lies in the file already (no bit reversal).
int WriteDocumentBytes(const void* data, uint32_t bytes);
// page: the header is rewritten with the byte count. erase: the page goes.
int CloseDocumentPage(const RasterPage* page, int erase);
bool DocumentPageOpen();
