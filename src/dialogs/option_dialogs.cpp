#include "option_dialogs.h"

#include <cstring>
#include <initializer_list>

#include "abi/module_control_ids.h"
#include "dialogs/failure_report.h"
#include "dialogs/message_boxes.h"
#include "naming/name_template.h"
#include "settings/settings.h"
#include "support/copy_text.h"
#include "support/log.h"
#include "support/messages.h"
#include "support/module_instance.h"
#include "support/readable_memory.h"
#include "support/string_ids.h"

namespace {
// Scan Options: one table, info record and rotation while the dialog is open.
ScanDriverTable* g_scanTable;
DriverInfo g_scanInfo;
int32_t PendingRotation;
// Setup Options.
ScanDriverTable* g_setupTable;
DriverInfo g_setupInfo;

int RotationControl(int32_t rotation) {
    switch (rotation) {
        case 90: return IDC_ROTATE_90;
        case 180: return IDC_ROTATE_180;
        case 270: return IDC_ROTATE_270;
        default: return IDC_ROTATE_0;
    }
}

int32_t RotationOf(int control) {
    switch (control) {
        case IDC_ROTATE_270: return 270;
        case IDC_ROTATE_180: return 180;
        case IDC_ROTATE_90: return 90;
        default: return 0;
    }
}

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) != BST_UNCHECKED; }

void EnableTemplateFields(HWND dialog, bool on) {
    EnableControl(dialog, IDC_NAME_TEMPLATE, on);
    EnableControl(dialog, IDC_TEMPLATE_VALUES, on);
}

void LimitValuesField(HWND dialog, const char* tmpl) {
    SendDlgItemMessageA(dialog, IDC_TEMPLATE_VALUES, EM_LIMITTEXT, CountTemplateWildcards(tmpl), 0);
}

BOOL InitScanOptions(HWND dialog) {
    ScanSettings& s = Settings();
    if (GetDlgItem(dialog, IDC_TEMPLATE_LIST)) {
        int count = CountDriverDialogTemplates(g_scanInfo.ResourceModule, s.ScannerType);
        if (!FillDialogTemplateList(dialog, count, s.DialogTemplate - 1)) {
            WriteLogLine(kLogError, StringId(IDS_TEMPLATE_LIST_FAILED), s.ScannerType, s.ScanDriver);
            EndDialog(dialog, 0);
            return FALSE;
        }
    }
    CheckDlgButton(dialog, IDC_AUTO_NAME, s.AutoName ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, IDC_MIRROR, s.Mirror ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, IDC_INVERT, s.Invert ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemTextA(dialog, IDC_NAME_TEMPLATE, s.FileTemplate);
    SendDlgItemMessageA(dialog, IDC_NAME_TEMPLATE, EM_LIMITTEXT, 8, 0);
    LimitValuesField(dialog, s.FileTemplate);
    SetDlgItemTextA(dialog, IDC_TEMPLATE_VALUES, s.TemplateValues);
    EnableTemplateFields(dialog, s.AutoName != 0);
    PendingRotation = s.RasterRotation % 360;
    CheckRadioButton(dialog, IDC_ROTATE_0, IDC_ROTATE_90, RotationControl(PendingRotation));
    return TRUE;
}

INT_PTR AcceptScanOptions(HWND dialog) {
    ScanSettings& s = Settings();
    INT_PTR r = 1;
    if (HWND list = GetDlgItem(dialog, IDC_TEMPLATE_LIST)) {
        int32_t chosen = static_cast<int32_t>(SendMessageA(list, CB_GETCURSEL, 0, 0)) + 1;
        if (chosen != s.DialogTemplate) r = 3;
        s.DialogTemplate = chosen;
    }
    s.RasterRotation = PendingRotation;
    char values[129] = "", tmpl[129] = "", name[129] = "";
    GetDlgItemTextA(dialog, IDC_TEMPLATE_VALUES, values, sizeof values);
    GetDlgItemTextA(dialog, IDC_NAME_TEMPLATE, tmpl, sizeof tmpl);
    BuildNameFromTemplate(name, tmpl, values);
    s.AutoName = Checked(dialog, IDC_AUTO_NAME);
    s.Mirror = Checked(dialog, IDC_MIRROR);
    s.Invert = Checked(dialog, IDC_INVERT);
    if (s.AutoName) {
        Failure mismatch;
        if (!CheckNameAgainstTemplate(name, tmpl, mismatch)) {
            ReportFailure(mismatch);
            HWND field = GetDlgItem(dialog, IDC_NAME_TEMPLATE);
            SetFocus(field);
            SendMessageA(field, EM_SETSEL, 0, -1);
            return TRUE;
        }
        CopyText(s.TemplateValues, values);
        CopyText(s.FileName, name);
        CopyText(s.FileTemplate, tmpl);
        EndDialog(dialog, 1);
        return TRUE;
    }
    CopyText(s.TemplateValues, values);
    SaveAllOptions(&s);
    if (g_scanTable) g_scanTable->SaveSettings(&s, s.ScannerType);
    g_scanTable = nullptr;
    EndDialog(dialog, r);
    return TRUE;
}
}  // namespace

INT_PTR ShowScanOptionsDialog(HWND parent, ScanDriverTable& table) {
    DriverInfo info{};
    table.GetInfo(&info);
    const char* name = LoadMessageString(IDS_SCANOPTIONS);
    HRSRC found = FindResourceA(info.ResourceModule, name, RT_DIALOG);
    if (!found) {
        WriteLogLine(kLogError, StringId(IDS_NO_SCAN_OPTIONS), name);
        return 0;
    }
    HGLOBAL loaded = LoadResource(info.ResourceModule, found);
    const DLGTEMPLATE* tmpl = loaded ? static_cast<const DLGTEMPLATE*>(LockResource(loaded)) : nullptr;
    INT_PTR result = tmpl ? DialogBoxIndirectParamA(ModuleInstance(), tmpl, parent, ScanOptionsDlgProc,
                                                    reinterpret_cast<LPARAM>(&table))
                          : -1;
    if (loaded) FreeResource(loaded);
    if (result == -1) {
        WriteLogLine(kLogError, StringId(IDS_SCAN_OPTIONS_NOT_CREATED));
        return 0;
    }
    SetFocus(parent);
    return result;
}

int CountDriverDialogTemplates(HMODULE resources, const char* scannerName) {
    char type[129];
    CopyText(type, scannerName);
    for (unsigned format : {IDS_NAME_NUMBER, IDS_NAME_UNDERSCORE_NUMBER}) {
        int count = 0;
        for (;; ++count) {
            char name[kMessageBytes];
            const char* base = format == IDS_NAME_NUMBER ? LoadMessageString(IDS_SCANDLG) : type;
            wsprintfA(name, LoadMessageString(format), base, count + 1);
            if (!FindResourceA(resources, name, RT_DIALOG)) break;
        }
        if (count) return count;
    }
    return 0;
}

int FillDialogTemplateList(HWND dialog, int count, int index) {
    HWND list = GetDlgItem(dialog, IDC_TEMPLATE_LIST);
    if (!list) return 1;
    SendMessageA(list, CB_RESETCONTENT, 0, 0);
    for (int n = 1; n <= count; ++n) {
        char item[kMessageBytes];
        wsprintfA(item, LoadMessageString(IDS_DIALOG_NUMBER_FORMAT), n);
        SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
    if (index >= 0 && index < count) {
        SendMessageA(list, CB_SETCURSEL, index, 0);
        return 1;
    }
    ShowError(StringId(IDS_INDEX_OUT_OF_RANGE));
    return 0;
}

extern "C" INT_PTR CALLBACK ScanOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        g_scanTable = reinterpret_cast<ScanDriverTable*>(lParam);
        if (!g_scanTable) return FALSE;
        g_scanTable->GetInfo(&g_scanInfo);
        INT_PTR r = g_scanTable->ScanOptionsHook(dialog, message, wParam, lParam);
        CentreWindow(dialog);
        return InitScanOptions(dialog) ? r : FALSE;
    }
    INT_PTR r = 0;
    if (g_scanTable) r = g_scanTable->ScanOptionsHook(dialog, message, wParam, lParam);
    if (message != WM_COMMAND) return r;

    int id = LOWORD(wParam), code = HIWORD(wParam);
    switch (id) {
        case IDC_AUTO_NAME:
            EnableTemplateFields(dialog, Checked(dialog, IDC_AUTO_NAME));
            return r;
        case IDC_NAME_TEMPLATE:
            if (code == EN_CHANGE) {
                char tmpl[129] = "";
                GetDlgItemTextA(dialog, IDC_NAME_TEMPLATE, tmpl, sizeof tmpl);
                LimitValuesField(dialog, tmpl);
            }
            return r;
        case IDC_ROTATE_0: case IDC_ROTATE_270: case IDC_ROTATE_180: case IDC_ROTATE_90:
            CheckRadioButton(dialog, IDC_ROTATE_0, IDC_ROTATE_90, id);
            PendingRotation = RotationOf(id);
            return r;
        case IDOK:
            return AcceptScanOptions(dialog);
        case IDCANCEL:
            g_scanTable = nullptr;
            EndDialog(dialog, 0);
            return TRUE;
    }
    return r;
}

extern "C" INT_PTR CALLBACK SetupOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) g_setupTable = reinterpret_cast<ScanDriverTable*>(lParam);
    if (!g_setupTable) return TRUE;
    INT_PTR r = g_setupTable->SetupOptionsHook(dialog, message, wParam, lParam);
    if (message == WM_INITDIALOG) {
        g_setupTable->GetInfo(&g_setupInfo);
        CentreWindow(dialog);
        char scanner[257] = "";
        if (g_setupInfo.ScannerList) {
            const char* entry = static_cast<const char*>(g_setupInfo.ScannerList) +
                                static_cast<size_t>(g_setupInfo.CurrentScanner) * kScannerEntryBytes;
            // Whatever of the driver's text is readable, never past it.
            CopyReadableText(scanner, entry + kScannerEntryText);
        }
        char title[kMessageBytes * 2];
        wsprintfA(title, LoadMessageString(IDS_TITLE_FORMAT), LoadMessageString(IDS_OPTIONS_WORD), scanner);
        SetWindowTextA(dialog, title);
    } else if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
        ScanSettings& s = Settings();
        g_setupTable->SaveSettings(&s, s.ScannerType);
        g_setupTable = nullptr;
        EndDialog(dialog, 1);
    } else if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
        g_setupTable = nullptr;
        EndDialog(dialog, 0);
    }
    return r;
}
