#include "status_dialogs.h"

#include "support/messages.h"
#include "support/module_instance.h"

INT_PTR ChangedSettingsDialog(HWND owner) {
    return DialogBoxParamA(ModuleInstance(), MAKEINTRESOURCEA(kChangedSettingsTemplate), owner,
                           ChangedSettingsDlgProc, 0);
}

extern "C" INT_PTR CALLBACK AbortDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            CentreWindow(dialog);
            EnableControl(dialog, 1035, LOWORD(lParam) != 0);
            return TRUE;
        case WM_COMMAND:
            // The whole first parameter: a notification code other than 0 is no click.
            switch (wParam) {
                case 1034: EndDialog(dialog, 1); return TRUE;
                case 1035: EndDialog(dialog, 2); return TRUE;
                case 1037: EndDialog(dialog, 4); return TRUE;
            }
            return FALSE;
    }
    return FALSE;
}

extern "C" INT_PTR CALLBACK ChangedSettingsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            CentreWindow(dialog);
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == 1048) {
                EndDialog(dialog, 1);
                return TRUE;
            }
            if (LOWORD(wParam) == 1049) {
                EndDialog(dialog, 0);
                return TRUE;
            }
            return FALSE;
    }
    return FALSE;
}
