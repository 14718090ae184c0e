// The driver's parts of the scan dialog, the Scan Options and the Setup
// Options dialogs (ordinals 17, 21, 23).
#pragma once
#include <windows.h>

LRESULT ScanDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ScanOptionsHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SetupOptionsHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
