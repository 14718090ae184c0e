// The scanner as the scan sequence drives it: open and close, page requests,
// and the three ways a page travels to the module.
#pragma once
#include <windows.h>

#include <cstdint>

#include "driver/driver_records.h"
#include "raster/raster_page.h"

// Page request results.
constexpr int32_t kStatusPage = 0;
constexpr int32_t kStatusNoPage = 1;           // empty feeder, blank glass
constexpr int32_t kStatusBlock = 4;            // one block delivered, more follow
constexpr int32_t kStatusSettingsChanged = 5;  // a page delivered all the same
constexpr int32_t kStatusEndOfDocument = 7;
constexpr int32_t kStatusFailed = 3;  // unreadable sheet, no memory, a page the coder refuses, not open

// False when the settings say the scanner is offline. Opening loads the
// feeder again and restarts the request counts of the scripts.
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
