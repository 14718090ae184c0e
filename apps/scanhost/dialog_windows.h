// Finding the dialogs of the user-interface thread: the scan dialog the module
// created and whatever modal dialog or message box is in front of it.
#pragma once
#include <windows.h>

#include <cstddef>

// A window of the dialog class (#32770).
bool IsDialogWindow(HWND window);
// Modal: its owner is disabled while it is up, or it has no owner.
bool IsModalDialog(HWND window);
// The first top-level dialog of this thread owned by `owner`.
HWND FindOwnedDialog(HWND owner);
// The dialog a user would be working in: the visible, enabled top-level dialog of
// this thread, the active one first, one other than the scan dialog next; null when none.
HWND FrontDialog(HWND scanDialog);
// Any visible top-level dialog of this thread.
bool AnyDialogVisible();

// Caption and, for message boxes, the text of static 0xFFFF; always terminated.
void WindowCaption(HWND window, char* out, size_t bytes);
void MessageBoxText(HWND dialog, char* out, size_t bytes);
