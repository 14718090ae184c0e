#include "scan_dialog.h"

#include <cstring>

#include "driver/scan_driver.h"
#include "host/host_suite.h"
#include "iscan/scan_state.h"
#include "scn/service.h"
#include "settings/settings.h"
#include "support/copy_text.h"
#include "support/messages.h"
#include "support/string_ids.h"

namespace {
bool g_shown;
HWND g_dialog;
char g_templateName[kMessageBytes];

void AskHostToClose() { PostMessageA(COM_GetFrameWnd(), WM_COMMAND, kHostCloseCommand, 0); }

void FillResult(ScanResult* result) {
    if (!result) return;
    const ScanState& state = CurrentScanState();
    const ScanSettings& s = Settings();
    CopyText(result->TempFileName, state.TempFileName);
    CopyText(result->TargetFileName, state.TargetFileName);
    result->RasterFormat = s.CurrentRasterFormat;
    result->Invert = static_cast<uint32_t>(s.Invert);
    result->Mirror = static_cast<uint32_t>(s.Mirror);
    result->Rotation = s.RasterRotation;
}

int OpenScanDialog() {
    const ScanSettings& s = Settings();
    g_shown = true;
    if (!FindScanDialogTemplate(s.ScannerType, s.DialogTemplate, g_templateName, sizeof g_templateName)) {
        ShowError(StringId(IDS_DIALOG_NOT_LOCKED), g_templateName);
        SetLastErrorCode(6);
        g_shown = false;
        return 0;
    }
    HWND frame = COM_GetFrameWnd();
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(frame, GWLP_HINSTANCE));
    // The driver's hook sees the template's name with WM_INITDIALOG.
    HWND dialog = CreateDialogIndirectParamA(instance, ScanDialogTemplate(), frame, MainDlgProc,
                                             reinterpret_cast<LPARAM>(g_templateName));
    if (!dialog) {
        ShowError(StringId(IDS_DIALOG_NOT_LOCKED), g_templateName);
        SetLastErrorCode(6);
        ReleaseScanDialogTemplate();
        g_shown = false;
        return 0;
    }
    return 1;
}

int CloseScanDialog(ScanResult* result) {
    g_shown = false;
    ReleaseScanDialogTemplate();
    if (g_dialog) DestroyWindow(g_dialog);
    g_dialog = nullptr;
    SetScanDialogWindow(nullptr);
    FillResult(result);
    return 1;
}
}  // namespace

bool ScanDialogShown() { return g_shown; }

int ToggleScanDialog(ScanResult* result) { return g_shown ? CloseScanDialog(result) : OpenScanDialog(); }

int ScanDialogHostId(const char* type) {
    char c = type && strlen(type) >= 4 ? type[3] : '\0';
    if (c == '8' || c == '6' || c == 'S' || c == 's') return 1186;
    if (c == '5') return 1188;
    return 1179;
}

int ScanOptionsHostId(const char* type) {
    int id = ScanDialogHostId(type);
    return id == 1179 ? 1179 : id + 1;
}

extern "C" INT_PTR CALLBACK MainDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    INT_PTR r = DriverEntry<DrvDialogHook>(17)(dialog, message, wParam, lParam);
    ScanSettings& s = Settings();
    switch (message) {
        case WM_INITDIALOG: {
            COM_SetDialogId(ScanDialogHostId(s.ScannerType));
            g_dialog = dialog;
            SetScanDialogWindow(dialog);
            DriverInfo info{};
            DriverEntry<DrvGetInfo>(9)(&info);
            char caption[kMessageBytes];
            wsprintfA(caption, "%s", s.ScannerType);
            SetWindowTextA(dialog, caption);
            return r;
        }
        case WM_CLOSE:
            AskHostToClose();
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDCANCEL && HIWORD(wParam) == BN_CLICKED) {
                AskHostToClose();
                return TRUE;
            }
            return r;
        default:
            return r;
    }
}
