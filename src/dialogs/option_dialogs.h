// The Scan Options and Setup Options dialogs: layouts from the driver,
// procedures from the module.
#pragma once
#include <windows.h>

#include "driver/scan_driver.h"

// 0 failed or cancelled, 1 accepted, 3 accepted with another dialog template.
INT_PTR ShowScanOptionsDialog(HWND parent, ScanDriverTable& table);
int CountDriverDialogTemplates(HMODULE resources, const char* scannerName);
int FillDialogTemplateList(HWND dialog, int count, int index);

extern "C" {
INT_PTR CALLBACK ScanOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK SetupOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
}
