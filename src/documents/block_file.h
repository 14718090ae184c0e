// The module's file for a page the driver delivers in blocks.
#pragma once

#include "abi/raster_page.h"
#include "support/failure.h"

// Names SCAN.TMP (tempName) and the block file (blockName), both 129 bytes, clears
// them and opens the block file for page; false (why) when it cannot be had. The
// block file is the module's own: a name that stays taken fails the page, and
// nobody is asked to name a work file.
bool OpenBlockFile(const RasterPage& page, char* tempName, char* blockName, Failure& why);
