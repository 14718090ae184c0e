// Saving a scanned page: built-in writers or the host imaging libraries.
#pragma once
#include <cstdint>

#include "raster_page.h"
#include "support/path_text.h"

// name: a writable buffer of at least 129 characters; may take the name the user chose.
int SaveRasterPage(RasterPage* page, char* name, int multipage, int32_t format);
int SaveInBuiltInFormat(RasterPage* page, char* name, int multipage, int32_t format);
int PlacePageFile(RasterPage* page, char* name, int multipage, int32_t format);
int SaveInExternalFormat(RasterPage* page, char* name, int multipage, int32_t format);

// The driver's name of a page file (Kind 2, 3): a terminated text of at most a path's
// length in readable memory; anything else is refused with message 98.
bool ReadPageFileName(const RasterPage* page, char (&out)[kPathBytes]);
