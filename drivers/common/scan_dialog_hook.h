// The skeleton of a driver's scan dialog hook (ordinal 17): which scan dialog
// is open, the guard that keeps the hook's own writes into controls from
// being taken for user input, and the conventions both sides of the dialog
// keep. Each driver DLL holds its own state.
#pragma once
#include <windows.h>

struct ScanDialogHandlers {
    void (*fill)(HWND dialog);                       // the driver's controls from its settings
    bool (*command)(HWND dialog, int id, UINT code);  // true when the driver handled it
};

// OK is taken here for every driver: it closes the dialog as its close box does.
LRESULT RunScanDialogHook(const ScanDialogHandlers& handlers, HWND dialog, UINT message, WPARAM wParam,
                          LPARAM lParam);
// The open scan dialog, null when none.
HWND ScanDialogWindow();
// The open scan dialog shows the settings again after a change made elsewhere.
void RefreshScanDialog();
// Tells the module that the raster type of the coming pages may have changed.
void NotifyRasterTypeChange(HWND dialog);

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
