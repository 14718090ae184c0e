// Saving a scanned page: built-in writers or the host imaging libraries.
#pragma once
#include <cstdint>

#include "raster_page.h"

// name: a writable buffer of at least 129 characters; may take the name the user chose.
int SaveRasterPage(RasterPage* page, char* name, int multipage, int32_t format);
int SaveInBuiltInFormat(RasterPage* page, char* name, int multipage, int32_t format);
int PlacePageFile(RasterPage* page, char* name, int multipage, int32_t format);
int SaveInExternalFormat(RasterPage* page, char* name, int multipage, int32_t format);
