// The skeleton of a driver's scan dialog hook (ordinal 17): which scan dialog
// is open, and the guard that keeps the hook's own writes into controls from
// being taken for user input. Each driver DLL holds its own state.
#pragma once
#include <windows.h>

struct ScanDialogHandlers {
    void (*fill)(HWND dialog);                       // the driver's controls from its settings
    bool (*command)(HWND dialog, int id, UINT code);  // true when the driver handled it
};

LRESULT RunScanDialogHook(const ScanDialogHandlers& handlers, HWND dialog, UINT message, WPARAM wParam,
                          LPARAM lParam);
// The open scan dialog, null when none.
HWND ScanDialogWindow();

// While one lives, commands the controls send are the driver's own doing.
class FillingGuard {
public:
    FillingGuard();
    ~FillingGuard();
    FillingGuard(const FillingGuard&) = delete;
    FillingGuard& operator=(const FillingGuard&) = delete;

private:
    bool previous_;
};
