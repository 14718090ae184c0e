// The Save As and Browse dialogs of the common dialog library.
#pragma once
#include <windows.h>
#include <cstdint>

#include "abi/raster_page.h"

constexpr int kSaveAsTemplate = 117;

// 1 when a name was chosen (or none was needed), 0 when cancelled or failed.
int ShowSaveAsDialog(char* path, int force, int prompt);
// Save As for a name that is taken (a ChooseOtherName): 1 with path the user's
// choice, 0 when cancelled. The type picked is the format in force from then on;
// it is the one page is written in when the format in force was to be written
// and the page can take it, and a box says so when it cannot.
int AskForOtherName(const RasterPage* page, char* path, int32_t* format);
int ShowBrowseDialog(HWND owner);
// Filter text in a block of the module's (FreeBlock), or null.
char* BuildFormatFilter(DWORD* index, char* extension, size_t extensionBytes);

extern "C" {
UINT_PTR CALLBACK SaveAsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
UINT_PTR CALLBACK BrowseDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
}
