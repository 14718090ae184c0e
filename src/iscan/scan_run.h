// Scan runs started from the scan dialog: documents of pages requested from the
// driver (iscan/page_request), accepted, and gathered (iscan/document_assembly).
#pragma once

// 1 when a run took place, 0 when the file name was refused.
int StartScanRun();
bool ScanRunInProgress();
// 1 when a page request or run was under way.
int StopScan();
// 1 when an open page was rejected and released.
int FinishScanRun();
