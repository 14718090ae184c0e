// The modal status dialogs of the module's own resources.
#pragma once
#include <windows.h>

constexpr int kAbortTemplate = 115;
constexpr int kAbortTemplateShort = 122;
constexpr int kChangedSettingsTemplate = 123;

// 1 Rescan, 0 Continue, -1 when the dialog cannot be created.
INT_PTR ChangedSettingsDialog(HWND owner);

extern "C" {
INT_PTR CALLBACK AbortDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ChangedSettingsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
}
