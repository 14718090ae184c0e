// The scanner as the scan sequence drives it: open and close, page requests,
// and the three ways a page travels to the module.
#pragma once
#include <windows.h>

#include <cstdint>

#include "abi/driver_records.h"
#include "abi/driver_status.h"
#include "abi/raster_page.h"

// Page requests answer kStatusNoPage for an empty feeder or a blank glass,
// kStatusSettingsChanged with a page delivered all the same, and kStatusFailed
// for an unreadable sheet, no memory, a page the coder refuses or a scanner not open;
// an unreadable sheet or page folder is named in the driver's own box.

// False, with a box, when the settings say the scanner is offline. Opening loads
// the feeder again and restarts the request counts of the scripts.
bool OpenScanner(HINSTANCE instance, HWND dialog, const char* systemDir);
void CloseScanner();
int32_t PreparePage(DriverParameter* params, int32_t count);
int32_t ScanPage(RasterPage* page, DriverParameter* params, int32_t first);
// The page's memory and any page file still at the driver's name go.
void ReleasePage();
// The blocks still to come are dropped; the next request answers the abort status.
void AbortScan();
// The next request answers "end of the multipage document".
void RequestEndOfDocument();
// Blank sheets passed over (SkipBlank) since the driver was loaded.
int32_t BlankSheetsSkipped();
