// Temporary TIFF copies of the pages scanned while AutoViewRemote is on.
#pragma once
#include <cstddef>
#include <cstdint>

#include "abi/raster_page.h"

#pragma pack(push, 1)
struct PageFileEntry {
    uint16_t Reserved;
    char FileName[129];
    int32_t DeleteWhenCleared;
};
#pragma pack(pop)
static_assert(sizeof(PageFileEntry) == 135, "PageFileEntry size");
static_assert(offsetof(PageFileEntry, FileName) == 2, "PageFileEntry layout");
static_assert(offsetof(PageFileEntry, DeleteWhenCleared) == 131, "PageFileEntry layout");

// A copy of the page just delivered, for the host's view.
int AddPageFile(RasterPage page);
int ClearPageFileList();
int PageFileCount();
const PageFileEntry* PageFiles();
