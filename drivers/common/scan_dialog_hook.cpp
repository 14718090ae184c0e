#include "scan_dialog_hook.h"

namespace {
// Touched only on the host's user-interface thread, so no lock.
HWND g_scanDialog;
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
            handlers.fill(dialog);
            return TRUE;
        case WM_DESTROY:
            if (dialog == g_scanDialog) g_scanDialog = nullptr;
            return FALSE;
        case WM_COMMAND:
            if (g_filling) return FALSE;
            return handlers.command(dialog, LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    }
    return FALSE;
}

HWND ScanDialogWindow() {
    if (g_scanDialog && !IsWindow(g_scanDialog)) g_scanDialog = nullptr;
    return g_scanDialog;
}
