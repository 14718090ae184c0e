// Each acquired page is accepted (named, saved, counted) or rejected.
#pragma once
#include <cstdint>

// 1 accepted (or nothing to save), 0 failed with LastError 8, 9 or 10.
int AcceptPage();
// What the last AcceptPage did with the page: only a written page belongs to a document.
enum class PageFate { Nothing, Written, Declined, Failed };
PageFate LastPageFate();
// 1 rejected, 0 when the RejectProc procedure failed.
int RejectPage();
uint16_t PageCounter();
