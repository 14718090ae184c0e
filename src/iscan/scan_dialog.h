// The modeless scan dialog built from the driver's template.
#pragma once
#include <windows.h>

#include "iscan/scan_result.h"

// Opens the dialog when it is not shown, closes it (filling result) when it is.
int ToggleScanDialog(ScanResult* result);
bool ScanDialogShown();
// Host dialog identifiers by the fourth character of ScannerType.
int ScanDialogHostId(const char* scannerType);
int ScanOptionsHostId(const char* scannerType);
constexpr int kBrowseHostId = 1190;


extern "C" INT_PTR CALLBACK MainDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

constexpr UINT kHostCloseCommand = 1030;
