/*
 * Ties three dialogs to the driver's settings, with Settings() as the shared state they read and
 * ApplySettings() as the way back. The scan dialog stores a change as soon as its control reports
 * it: a handler copies the settings, alters the copy, applies it and then updates the controls
 * that depend on it. The page folder and setup dialogs store nothing until OK is clicked. The
 * tables of driver_controls.h link control identifiers to settings, so filling and command
 * handling walk the same rows.
 */
#include "driver_dialogs.h"

#include <cstdio>

#include "driver_controls.h"
#include "driver_settings.h"
#include "feeder.h"
#include "page_delivery.h"
#include "scan_dialog_hook.h"
#include "support/copy_text.h"
#include "vscan_ids.h"

namespace {
void Enable(HWND dialog, int id, bool on) {
    if (HWND control = GetDlgItem(dialog, id)) EnableWindow(control, on ? TRUE : FALSE);
}

// Items go in by choice index, and OnListChanged and SetupOptionsHook hand the selected position
// straight to SelectChoice. The combo must therefore not have the CBS_SORT style, or positions and
// choices would no longer match.
void FillCombo(HWND dialog, int id, Choice choice, const VirtualSettings& s) {
    HWND combo = GetDlgItem(dialog, id);
    if (!combo) return;
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < ChoiceCount(choice, s); ++i)
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ChoiceText(choice, i, s)));
    SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(ChoiceIndex(choice, s)), 0);
}

// Threshold controls only for black and white, each for its own mode.
void EnableBilevelControls(HWND dialog, const VirtualSettings& s) {
    // With black and white, Halftone off and Adaptive on, the mode buttons and the area field are
    // enabled and the threshold field is disabled. Turning Halftone on disables all four and
    // leaves only its own box usable.
    bool bilevel = s.Color == kColorBilevel, threshold = bilevel && !s.Halftone;
    Enable(dialog, IDC_HALFTONE, bilevel);
    Enable(dialog, IDC_MANUAL, threshold);
    Enable(dialog, IDC_ADAPTIVE, threshold);
    Enable(dialog, IDC_THRESHOLD, threshold && !s.Adaptive);
    Enable(dialog, IDC_AREA, threshold && s.Adaptive);
}

void FillScanDialog(HWND dialog) {
    // Held until the function returns, because SetDlgItemInt makes an edit field send EN_CHANGE,
    // the same code that reports typing to OnNumberChanged.
    FillingGuard filling;
    const VirtualSettings& s = Settings();
    for (const ListControl& c : kListControls) FillCombo(dialog, c.Control, c.List, s);
    // Written unsigned here and read unsigned in OnNumberChanged, so a range in kNumberControls
    // must not go below zero.
    for (const NumberControl& c : kNumberControls)
        if (GetDlgItem(dialog, c.Control)) SetDlgItemInt(dialog, c.Control, static_cast<UINT>(s.*c.Field), FALSE);
    for (const CheckControl& c : kCheckControls)
        if (GetDlgItem(dialog, c.Control)) CheckDlgButton(dialog, c.Control, s.*c.Field ? BST_CHECKED : BST_UNCHECKED);
    if (GetDlgItem(dialog, IDC_MANUAL) && GetDlgItem(dialog, IDC_ADAPTIVE))
        CheckRadioButton(dialog, IDC_MANUAL, IDC_ADAPTIVE, s.Adaptive ? IDC_ADAPTIVE : IDC_MANUAL);
    EnableBilevelControls(dialog, s);
}

bool OnListChanged(HWND dialog, const ListControl& c) {
    LRESULT index = SendDlgItemMessageA(dialog, c.Control, CB_GETCURSEL, 0, 0);
    // CB_ERR is negative and means nothing is selected; the settings then stay as they are.
    if (index < 0) return true;
    VirtualSettings s = Settings();
    SelectChoice(c.List, static_cast<int>(index), s);
    ApplySettings(s);
    if (c.Control == IDC_SCANNER) {
        // The flatbed lists fewer resolutions.
        FillingGuard filling;
        FillCombo(dialog, IDC_RESOLUTION, Choice::Resolution, Settings());
    } else if (c.Control == IDC_COLOR) {
        // Both calls come after ApplySettings, so whatever reads Settings() from here on finds the
        // new color.
        EnableBilevelControls(dialog, Settings());
        NotifyRasterTypeChange(dialog);
    }
    return true;
}

bool OnNumberChanged(HWND dialog, const NumberControl& c, UINT code) {
    BOOL translated = FALSE;
    UINT typed = GetDlgItemInt(dialog, c.Control, &translated, FALSE);
    VirtualSettings s = Settings();
    // Starts from the stored value, so an empty or unreadable field leaves the setting unchanged.
    int32_t value = s.*c.Field;
    if (translated) {
        // Compared as unsigned before the cast: 3000000000 becomes Max, whereas casting first
        // would make it negative and the next line would turn it into Min.
        value = typed > static_cast<UINT>(c.Max) ? c.Max : static_cast<int32_t>(typed);
        if (value < c.Min) value = c.Min;
    }
    s.*c.Field = value;
    ApplySettings(s);
    // Corrected only when the user is done: rewriting while typing would fight the keys.
    bool done = code == EN_KILLFOCUS || code == BN_CLICKED;
    // An unreadable entry is replaced by the stored value, and one out of range by the limit it
    // was clamped to.
    if (done && (!translated || static_cast<UINT>(value) != typed)) {
        FillingGuard filling;
        SetDlgItemInt(dialog, c.Control, static_cast<UINT>(value), FALSE);
    }
    return true;
}

bool OnScanDialogCommand(HWND dialog, int id, UINT code) {
    for (const ListControl& c : kListControls)
        if (c.Control == id) return code == CBN_SELCHANGE ? OnListChanged(dialog, c) : false;
    for (const NumberControl& c : kNumberControls) {
        // Set by parameter, a number field reports with the click code.
        if (c.Control == id && (code == EN_CHANGE || code == EN_KILLFOCUS || code == BN_CLICKED))
            return OnNumberChanged(dialog, c, code);
    }
    // List and number controls are matched above this test because their notifications carry other
    // codes than BN_CLICKED.
    if (code != BN_CLICKED) return false;
    for (const CheckControl& c : kCheckControls) {
        if (c.Control != id) continue;
        VirtualSettings s = Settings();
        s.*c.Field = IsDlgButtonChecked(dialog, id) != BST_UNCHECKED;
        ApplySettings(s);
        // Needed for Halftone, which decides whether the threshold controls can be used.
        EnableBilevelControls(dialog, Settings());
        return true;
    }
    switch (id) {
        case IDC_MANUAL:
        case IDC_ADAPTIVE: {
            VirtualSettings s = Settings();
            // Either button's click ends here, and the state of IDC_ADAPTIVE alone tells the mode.
            // This relies on the pair being auto radio buttons, which change state before they
            // notify.
            s.Adaptive = IsDlgButtonChecked(dialog, IDC_ADAPTIVE) == BST_CHECKED;
            ApplySettings(s);
            EnableBilevelControls(dialog, Settings());
            return true;
        }
        case IDC_END_DOCUMENT: RequestEndOfDocument(); return true;
    }
    return false;
}

void ShowFolderCount(HWND dialog) {
    if (!GetDlgItem(dialog, IDC_FOLDER_COUNT)) return;
    char folder[MAX_PATH + 1] = "";
    GetDlgItemTextA(dialog, IDC_PAGE_FOLDER, folder, sizeof folder);
    char text[64];
    // An empty folder name shares the negative result with a failed count; folder[0] then picks
    // the message.
    int32_t pages = folder[0] ? CountFolderPages(folder) : -1;
    if (pages < 0)
        CopyText(text, folder[0] ? "Folder not found." : "No folder chosen.");
    else if (pages == 1)
        CopyText(text, "1 page in this folder.");
    else
        snprintf(text, sizeof text, "%ld pages in this folder.", static_cast<long>(pages));
    SetDlgItemTextA(dialog, IDC_FOLDER_COUNT, text);
}

}  // namespace

LRESULT ScanDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    static const ScanDialogHandlers handlers{FillScanDialog, OnScanDialogCommand};
    return RunScanDialogHook(handlers, dialog, message, wParam, lParam);
}

LRESULT ScanOptionsHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    (void)lParam;
    switch (message) {
        case WM_INITDIALOG:
            // Keeps typed text within what the MAX_PATH + 1 buffer in ShowFolderCount can hold
            // with its terminator.
            SendDlgItemMessageA(dialog, IDC_PAGE_FOLDER, EM_LIMITTEXT, MAX_PATH, 0);
            SetDlgItemTextA(dialog, IDC_PAGE_FOLDER, Settings().PageFolder);
            ShowFolderCount(dialog);
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDC_PAGE_FOLDER && HIWORD(wParam) == EN_CHANGE) {
                ShowFolderCount(dialog);
                return TRUE;
            }
            // Without the check for the field, OK in a dialog that lacks it could replace the
            // stored folder with an empty one.
            if (LOWORD(wParam) == IDOK && HIWORD(wParam) == BN_CLICKED && GetDlgItem(dialog, IDC_PAGE_FOLDER)) {
                VirtualSettings s = Settings();
                GetDlgItemTextA(dialog, IDC_PAGE_FOLDER, s.PageFolder, sizeof s.PageFolder);
                ApplySettings(s);
                return TRUE;
            }
            return FALSE;
    }
    return FALSE;
}

LRESULT SetupOptionsHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    (void)lParam;
    const VirtualSettings& current = Settings();
    switch (message) {
        case WM_INITDIALOG: {
            HWND list = GetDlgItem(dialog, IDC_SCANNER_LIST);
            if (list) {
                SendMessageA(list, LB_RESETCONTENT, 0, 0);
                for (int i = 0; i < kScannerCount; ++i)
                    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ScannerName(i)));
                // The list position doubles as the scanner index, here and on OK, so the list box
                // must not sort its items.
                SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(current.Scanner), 0);
            }
            CheckDlgButton(dialog, IDC_ONLINE, current.Online ? BST_CHECKED : BST_UNCHECKED);
            FillCombo(dialog, IDC_DELIVERY, Choice::Delivery, current);
            SetDlgItemInt(dialog, IDC_BLOCK_SIZE, static_cast<UINT>(current.BlockSize), FALSE);
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == IDC_SCANNER_LIST && HIWORD(wParam) == LBN_DBLCLK) {
                // Posted, not sent, so that this notification finishes before OK is handled by the
                // branch below.
                PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                             reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
                return TRUE;
            }
            if (LOWORD(wParam) == IDOK && HIWORD(wParam) == BN_CLICKED) {
                // Edits a full copy, so a control that is missing, has no selection or holds no
                // readable number keeps its previous setting.
                VirtualSettings s = current;
                LRESULT scanner = SendDlgItemMessageA(dialog, IDC_SCANNER_LIST, LB_GETCURSEL, 0, 0);
                if (scanner >= 0) SelectChoice(Choice::Scanner, static_cast<int>(scanner), s);
                if (GetDlgItem(dialog, IDC_ONLINE)) s.Online = IsDlgButtonChecked(dialog, IDC_ONLINE) == BST_CHECKED;
                LRESULT delivery = SendDlgItemMessageA(dialog, IDC_DELIVERY, CB_GETCURSEL, 0, 0);
                if (delivery >= 0) SelectChoice(Choice::Delivery, static_cast<int>(delivery), s);
                BOOL translated = FALSE;
                UINT block = GetDlgItemInt(dialog, IDC_BLOCK_SIZE, &translated, FALSE);
                if (translated)
                    s.BlockSize = block > static_cast<UINT>(kBlockMax) ? kBlockMax : static_cast<int32_t>(block);
                ApplySettings(s);
                // Must follow ApplySettings, since a refill takes its values from the stored
                // settings.
                RefreshScanDialog();
                return TRUE;
            }
            return FALSE;
    }
    return FALSE;
}
