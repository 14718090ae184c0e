// The driver's side of the scan dialog and of the two option dialogs: each
// hook sees every message before the module and answers FALSE for what it
// does not take.
#pragma once
#include <windows.h>

#include "scan_dialog_hook.h"  // ScanDialogWindow, RefreshScanDialog

LRESULT ScanDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ScanOptionsHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SetupOptionsHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
