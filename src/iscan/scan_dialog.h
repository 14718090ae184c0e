// The modeless scan dialog built from the driver's template.
#pragma once
#include <windows.h>

#include "abi/host_dialog_ids.h"
#include "abi/host_messages.h"
#include "abi/scan_result.h"

// The dialog counts as shown from before prepare (the services' set-up) runs
// until it is closed; 1 when prepare succeeded and the dialog was made.
int OpenScanDialog(int (*prepare)());
// Closes the dialog and fills result.
int CloseScanDialog(ScanResult* result);
bool ScanDialogShown();
// Host dialog identifiers by the fourth character of ScannerType.
int ScanDialogHostId(const char* scannerType);
int ScanOptionsHostId(const char* scannerType);

extern "C" INT_PTR CALLBACK MainDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
