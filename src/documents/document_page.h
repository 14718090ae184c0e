// A page written into its document with the built-in writer: where it goes (a new
// file, behind the pages of a multipage document, or beside a file it replaces)
// and what is undone when it fails. One page at a time.
#pragma once
#include <cstdint>

#include "abi/raster_page.h"
#include "support/failure.h"

// Asked for another name when the one given is taken and AutoName is on: path
// (260 bytes) takes the name chosen; 0 when cancelled. format (null when the page
// is placed as it lies) comes in as the format the page would be written in and
// goes out as the one to write it in: the question owns what the type picked
// there does, and tells the user when the page cannot take it.
using ChooseOtherName = int (*)(const RasterPage* page, char* path, int32_t* format);

// 1 when the built-in writer can write page in format; else 0 and why.
int CheckRasterFormat(const RasterPage* page, int32_t format, Failure& why);
// Every step gives 1, or 0 with why. Without choose, a taken name under AutoName
// is refused as if the question was cancelled.
int OpenDocumentPage(const RasterPage* page, char* name, int multipage, int32_t format, Failure& why,
                     ChooseOtherName choose = nullptr);
// Writes the page's data (the stored page when page is null); a failure lets the page go.
int WriteDocumentData(const RasterPage* page, Failure& why);
// Writes data as it lies in the file already (no bit reversal).
int WriteDocumentBytes(const void* data, uint32_t bytes, Failure& why);
// page: the header is rewritten with the byte count.
int CloseDocumentPage(const RasterPage* page, Failure& why);
// The page goes: what it did to the disk is undone, earlier pages and documents
// stay. 0 when no page was open.
int DropDocumentPage();
bool DocumentPageOpen();
