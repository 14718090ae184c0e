// Scan runs started from the scan dialog: pages requested from the driver,
// accepted and gathered into documents, the host told about each.
#pragma once
#include <windows.h>
#include <cstdint>

#include "abi/driver_records.h"

// 1 when a run took place, 0 when the file name was refused.
int StartScanRun();
bool ScanRunInProgress();
// 1 when a page request or run was under way.
int StopScan();
// 1 when an open page was rejected and released.
int FinishScanRun();
// A page delivered in blocks that the module could not keep: it failed, the driver
// was stopped. No driver status has this value.
constexpr int kPageLost = -2;
// 0 or kPageLost when a page was requested, else why not (AcquirePage's value).
int ScanOnePage();
int AcquirePage();
// A driver status, or kPageLost.
int RequestPage(int32_t first);
int OpenScanner();
void CloseScanner();
void GetDriverVersionTexts(char* buffer);

DriverParameter* PageRequestParameters();
double RememberedDriverValue();
