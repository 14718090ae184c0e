// Saving a scanned page: built-in writers or the host imaging libraries.
#pragma once
#include <cstdint>

#include "abi/raster_page.h"
#include "documents/document_page.h"
#include "support/path_text.h"

// Each gives 1, or 0 with why the page was not saved.
// name: a writable buffer of at least 129 characters; may take the name choose gave.
int SaveRasterPage(RasterPage* page, char* name, int multipage, int32_t format, Failure& why,
                   ChooseOtherName choose = nullptr);
// Written under a free name in folder first; target, which exists, is replaced
// only by the complete page.
int SaveReplacing(RasterPage* page, const char* target, const char* folder, int multipage, int32_t format,
                  Failure& why, ChooseOtherName choose);
int SaveInBuiltInFormat(RasterPage* page, char* name, int multipage, int32_t format, Failure& why,
                        ChooseOtherName choose = nullptr);
int PlacePageFile(RasterPage* page, char* name, int multipage, int32_t format, Failure& why,
                  ChooseOtherName choose = nullptr);
int SaveInExternalFormat(RasterPage* page, char* name, int multipage, int32_t format, Failure& why,
                         ChooseOtherName choose = nullptr);

// Where the last SaveRasterPage kept a page that it could not add to its multipage
// document (the page is whole there); empty when it kept none.
const char* PageKeptApart();

// The driver's name of a page file (Kind 2, 3): a terminated text of at most a path's
// length in readable memory; anything else is refused (why: message 98).
bool ReadPageFileName(const RasterPage* page, char (&out)[kPathBytes], Failure& why);
