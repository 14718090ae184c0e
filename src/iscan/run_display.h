// What a scan run shows in the scan dialog while it lasts: the caption and the
// name field. A scanner delivers at most a few pages a second, and each is shown
// as it comes. Pages faster than an operator can read (less than kShowIntervalMs
// apart, as from a virtual scanner) still change the texts at once, since the
// name field is read back, but the screen follows when the interval is over: a
// fast run does not spend its time repainting.
#pragma once
#include <windows.h>

// Four showings a second: every page of a scanner up to 240 pages a minute.
constexpr DWORD kShowIntervalMs = 250;
// The scan dialog's timer for what waits to be shown; clear of small driver ids.
constexpr UINT_PTR kRunDisplayTimer = 0x6D32;

// From the run's start to its end showings may wait; outside a run none does.
void BeginRunDisplay();
void EndRunDisplay();
void ShowRunCaption(HWND dialog, const char* text);
void ShowFieldText(HWND field, const char* text);
// What waits is shown now: before the run asks the operator something, at its end.
void ShowWaitingNow();
