// The scan dialog's controls brought up to date with the scan state and the
// settings, and the messages waiting for it.
#pragma once
#include <windows.h>
#include <cstddef>

void UpdateScanControls();
// A multipage document is Group 4 TIFF: the format is set and fixed while Multipage is on.
void ApplyMultipageFormat(HWND dialog);
// The controls that depend on the raster type of the coming pages.
void ApplyRasterTypeToControls(HWND dialog);
void FillFileNameControl(HWND dialog, int control);
void ApplyFileNameControl(HWND dialog, int control);
void FillSavePathControl(HWND dialog, int control);
// Shortens a path in place ("...\rest") until it fits the control.
void FitPathText(HWND dialog, int control, char* text, size_t textBytes);
// Every waiting message, the dialog's own through IsDialogMessage (window, or
// the scan dialog when window is not one).
void YieldToScanDialog(HWND window);
