// Scan runs started from the scan dialog.
#pragma once
#include <windows.h>

void UpdateScanControls();
// 1 when a run took place, 0 when the file name was refused.
int StartScanRun();
// 1 when a page request or run was under way.
int StopScan();
// 1 when an open page was rejected and released.
int FinishScanRun();
int OpenScanner();
void CloseScanner();
