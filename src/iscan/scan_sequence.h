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
// AcquirePage's value for a page delivered in blocks that the module could not
// keep: it failed, the driver was stopped. Driver statuses never reach a caller
// of AcquirePage as they are, so none can be taken for it.
constexpr int kPageLost = -2;
// 0 or kPageLost when a page was requested, else why not (AcquirePage's value).
int ScanOnePage();
// 0, 1, 7, -1 (a failure, the driver's or the module's) or kPageLost.
int AcquirePage();
// The driver's status; *lost is set when the module could not keep a page
// delivered in blocks (the status is then meaningless).
int RequestPage(int32_t first, bool* lost);
int OpenScanner();
void CloseScanner();
void GetDriverVersionTexts(char* buffer);

DriverParameter* PageRequestParameters();
double RememberedDriverValue();
