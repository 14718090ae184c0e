#include "scan_dialog_hook.h"

#include "abi/module_control_ids.h"

namespace {
// Touched only on the host's user-interface thread, so no lock.
HWND g_scanDialog;
const ScanDialogHandlers* g_handlers;  // those of the open scan dialog
bool g_filling;
}  // namespace

FillingGuard::FillingGuard() : previous_(g_filling) { g_filling = true; }
FillingGuard::~FillingGuard() { g_filling = previous_; }

LRESULT RunScanDialogHook(const ScanDialogHandlers& handlers, HWND dialog, UINT message, WPARAM wParam,
                          LPARAM lParam) {
    (void)lParam;
    switch (message) {
        case WM_INITDIALOG:
            g_scanDialog = dialog;
            g_handlers = &handlers;
            handlers.fill(dialog);
            return TRUE;
        case WM_DESTROY:
            if (dialog == g_scanDialog) g_scanDialog = nullptr;
            return FALSE;
        case WM_COMMAND:
            if (g_filling) return FALSE;
            if (LOWORD(wParam) == IDOK && HIWORD(wParam) == BN_CLICKED) {
                // Done: close as the window's close box does, so the module ends the scan run.
                PostMessageA(dialog, WM_CLOSE, 0, 0);
                return TRUE;
            }
            return handlers.command(dialog, LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    }
    return FALSE;
}

HWND ScanDialogWindow() {
    if (g_scanDialog && !IsWindow(g_scanDialog)) g_scanDialog = nullptr;
    return g_scanDialog;
}

void RefreshScanDialog() {
    if (HWND dialog = ScanDialogWindow()) g_handlers->fill(dialog);
}

void NotifyRasterTypeChange(HWND dialog) {
    // The module takes a notification of the driver control as "the raster type may have changed".
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_SCANNER, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_SCANNER)));
}
