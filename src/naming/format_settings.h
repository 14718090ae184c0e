// Keeps the raster format and save extension in step with the raster type,
// and the format combo boxes of the scan and file dialogs.
#pragma once
#include <windows.h>
#include <cstdint>

int SetRasterFormat(int32_t code);
int SetSaveExtension(const char* extension);
void UpdateRasterType();
void SplitPathIntoSettings(const char* path);
// out holds at least 260 bytes.
void JoinSettingsPath(char* out);

int FillFormatCombo(HWND dialog, int combo);
int SelectFormatInCombo(HWND dialog, int combo, int32_t code);
int SelectedFormatIndex(HWND dialog, int combo, int* position);
int OnFormatSelected(HWND dialog, int combo, int edit);
void ApplySelectedFormat(HWND dialog, int combo);
