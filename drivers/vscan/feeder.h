// Where the virtual scanner's sheets come from: the pages of a folder or the
// built-in test page, on the glass of the flatbed or in the feeder.
#pragma once
#include <windows.h>

#include <cstdint>

#include "driver_settings.h"

struct Sheet {
    bool TestPage;
    int32_t Number;           // test page: the number printed on it
    char Path[MAX_PATH + 1];  // folder page: its file
    char Name[MAX_PATH + 1];  // the file name, or "Test page n"
};

// Fills the feeder again: every page of the folder, the full count of test pages.
void ReloadFeeder();
// The next sheet; false when there is none. A feeder sheet leaves the feeder;
// the flatbed scans the same sheet (the folder's first page) every time.
bool TakeSheet(const VirtualSettings& settings, Sheet* sheet);
// Whether sheets can come at all: test pages, or a page folder that can be read
// (it may be empty: an empty feeder).
bool StackLoaded(const VirtualSettings& settings);
// Page files (.pbm, .pgm, .pnm) in a folder; -1 when it cannot be read.
int32_t CountFolderPages(const char* folder);
// Sheets the next requests can still take; -1 for the flatbed, which never runs out of a sheet.
int32_t SheetsLeft(const VirtualSettings& settings);
