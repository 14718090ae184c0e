// The Save As and Browse dialogs of the common dialog library.
#pragma once
#include <windows.h>
#include <cstdint>

constexpr int kSaveAsTemplate = 117;

// 1 when a name was chosen (or none was needed), 0 when cancelled or failed.
int ShowSaveAsDialog(char* path, int force, int prompt);
// Save As for a name that is taken: 1 with path and format the user's choice
// (the type picked is the format in force from then on), 0 when cancelled.
int AskForOtherName(char* path, int32_t* format);
int ShowBrowseDialog(HWND owner);
// Filter text in a block of the module's (FreeBlock), or null.
char* BuildFormatFilter(DWORD* index, char* extension, size_t extensionBytes);

extern "C" {
UINT_PTR CALLBACK SaveAsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
UINT_PTR CALLBACK BrowseDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
}
