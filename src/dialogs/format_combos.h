// The format combo boxes of the scan and file dialogs.
#pragma once
#include <windows.h>
#include <cstdint>

int FillFormatCombo(HWND dialog, int combo);
int SelectFormatInCombo(HWND dialog, int combo, int32_t code);
int SelectedFormatIndex(HWND dialog, int combo, int* position);
int OnFormatSelected(HWND dialog, int combo, int edit);
void ApplySelectedFormat(HWND dialog, int combo);
