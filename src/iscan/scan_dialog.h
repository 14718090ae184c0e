// The modeless scan dialog built from the driver's template.
#pragma once
#include <windows.h>

#include "abi/host_messages.h"
#include "scn/scan_result.h"

// Opens the dialog when it is not shown, closes it (filling result) when it is.
int ToggleScanDialog(ScanResult* result);
bool ScanDialogShown();
// Host dialog identifiers by the fourth character of ScannerType.
int ScanDialogHostId(const char* scannerType);
int ScanOptionsHostId(const char* scannerType);
constexpr int kBrowseHostId = 1190;

void FillFileNameControl(HWND dialog, int control);
void ApplyFileNameControl(HWND dialog, int control);
void FillSavePathControl(HWND dialog, int control);
// Shortens a path in place ("...\rest") until it fits the control.
void FitPathText(HWND dialog, int control, char* text, size_t textBytes);

extern "C" INT_PTR CALLBACK MainDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
