// Each acquired page is accepted (named, saved, counted) or rejected.
#pragma once
#include <cstdint>

#include "abi/raster_page.h"
#include "dialogs/failure_report.h"

// 1 accepted (or nothing to save), 0 failed with LastError 8, 9 or 10 and the
// failure told through failures. The page's data is spent once saved.
int AcceptPage(RasterPage& page, PageFailures& failures);
// What the last AcceptPage did with the page: only a written page belongs to a document.
enum class PageFate { Nothing, Written, Declined, Failed };
PageFate LastPageFate();
// 1 rejected, 0 when the RejectProc procedure failed (told at once).
int RejectPage(RasterPage& page);
uint16_t PageCounter();
