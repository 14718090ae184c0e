// One page requested from the driver: the parameter list, the ScanProc, the page
// delivered whole, as a file or in blocks, and its release.
#pragma once
#include <cstdint>

#include "abi/driver_records.h"
#include "abi/raster_page.h"
#include "dialogs/failure_report.h"

// AcquirePage's value for a page delivered in blocks that the module could not
// keep: it failed, the driver was stopped. Driver statuses never reach a caller
// of AcquirePage as they are, so none can be taken for it.
constexpr int kPageLost = -2;
// 0 or kPageLost when a page was requested, else why not (AcquirePage's value).
// A page delivered is accepted (named, saved, counted) before it is released.
// What fails the page is told through failures.
int ScanOnePage(PageFailures& failures);
// 0, 1, 7, -1 (a failure, the driver's or the module's) or kPageLost; page takes
// what the driver delivered.
int AcquirePage(RasterPage* page, PageFailures& failures);
// The driver's status; *lost is set when the module could not keep a page
// delivered in blocks (the status is then meaningless, failures has why).
int RequestPage(int32_t first, RasterPage* page, bool* lost, PageFailures& failures);
// Once per page: a run that ends after the page was handled must not release it again.
void ReleasePage();
// The driver is stopped at once.
void AbortAtDriver();
int OpenScanner();
void CloseScanner();
void GetDriverVersionTexts(char* buffer);

DriverParameter* PageRequestParameters();
double RememberedDriverValue();
