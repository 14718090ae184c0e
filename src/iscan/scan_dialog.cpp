#include "scan_dialog.h"

#include <cstring>

#include "abi/module_control_ids.h"
#include "abi/scan_parameter_ids.h"
#include "dialogs/failure_report.h"
#include "dialogs/message_boxes.h"
#include "dialogs/option_dialogs.h"
#include "driver/raster_type.h"
#include "driver/scan_driver.h"
#include "host/host_suite.h"
#include "dialogs/format_combos.h"
#include "settings/format_list.h"
#include "service/service_state.h"
#include "support/dialog_item.h"
#include "support/file_ops.h"
#include "iscan/scan_run.h"
#include "iscan/scan_state.h"
#include "dialogs/file_dialogs.h"
#include "naming/name_template.h"
#include "naming/path_completion.h"
#include "iscan/host_review.h"
#include "iscan/page_request.h"
#include "iscan/run_report.h"
#include "iscan/scan_controls.h"
#include "iscan/scan_parameters.h"
#include "settings/settings.h"
#include "support/copy_text.h"
#include "support/messages.h"
#include "support/string_ids.h"

namespace {
bool g_shown;
char g_templateName[kMessageBytes];

// Posted rather than sent, so the handler that asks for the close returns before the host acts on
// it.
void AskHostToClose() { PostMessageA(COM_GetFrameWnd(), WM_COMMAND, kHostCloseCommand, 0); }

void FillResult(ScanResult* result) {
    if (!result) return;
    const ScanRun& state = CurrentScanRun();
    const ScanSettings& s = Settings();
    CopyText(result->TempFileName, state.TempFileName);
    CopyText(result->TargetFileName, state.TargetFileName);
    result->RasterFormat = s.CurrentRasterFormat;
    result->Invert = static_cast<uint32_t>(s.Invert);
    result->Mirror = static_cast<uint32_t>(s.Mirror);
    result->Rotation = s.RasterRotation;
}
}  // namespace

int OpenScanDialog(int (*prepare)()) {
    g_shown = true;
    if (!prepare()) {
        g_shown = false;
        return 0;
    }
    const ScanSettings& s = Settings();
    HWND frame = COM_GetFrameWnd();
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(frame, GWLP_HINSTANCE));
    const DLGTEMPLATE* tmpl = nullptr;
    if (FindScanDialogTemplate(s.ScannerType, s.DialogTemplate, g_templateName, sizeof g_templateName))
        tmpl = ScanDialogTemplate();
    // The driver's hook sees the template's name with WM_INITDIALOG.
    HWND dialog = tmpl ? CreateDialogIndirectParamA(instance, tmpl, frame, MainDlgProc,
                                                    reinterpret_cast<LPARAM>(g_templateName))
                       : nullptr;
    if (!dialog) {
        ShowError(StringId(IDS_DIALOG_NOT_LOCKED), g_templateName);
        SetLastErrorCode(kErrorDialogTemplate);
        ReleaseScanDialogTemplate();
        g_shown = false;
        return 0;
    }
    return 1;
}

int CloseScanDialog(ScanResult* result) {
    g_shown = false;
    // The scanner goes with its dialog: a network device is not held by a host
    // that no longer scans, and the next dialog opens it afresh.
    if (!ScanRunInProgress()) CloseScanner();
    ReleaseScanDialogTemplate();
    HWND dialog = ScanDialogWindow();
    SetScanDialogWindow(nullptr);
    if (dialog) DestroyWindow(dialog);
    FillResult(result);
    // A run writes no page into TempFileName: a file there is someone else's and is
    // never placed under the target name, whatever the format.
    return 1;
}

namespace {

// The indeterminate state counts as checked; a control the template lacks reads as unchecked.
bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) != BST_UNCHECKED; }

void CheckBox(HWND dialog, int id, int32_t on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }

void OnInitDialog(HWND dialog) {
    ScanSettings& s = Settings();
    COM_SetDialogId(ScanDialogHostId(s.ScannerType));
    SetScanDialogWindow(dialog);
    DriverInfo info{};
    DriverTable().GetInfo(&info);
    char caption[kMessageBytes];
    wsprintfA(caption, "%s", s.ScannerType);
    SetWindowTextA(dialog, caption);
    UpdateRasterType();
    ApplyRasterTypeToControls(dialog);
    if (s.AutoName) {
        NamingFields loaded = NamingFieldsOf(&s);
        BuildNameFromTemplate(s.FileName, s.FileTemplate, s.TemplateValues);
        // A run writes FileName when it ends: one that died left the file behind
        // the values, and a load before the next run would read the old name.
        SaveNamingChanges(&s, loaded);
    }
    FillFormatCombo(dialog, IDC_FILE_FORMAT);
    FillFileNameControl(dialog, IDC_FILE_NAME);
    FillSavePathControl(dialog, IDC_SAVE_PATH);
    CheckBox(dialog, IDC_BATCH, s.BatchScan);
    CheckBox(dialog, IDC_MULTIPAGE, s.Multipage);
    CheckBox(dialog, IDC_DESKEW, s.AutoDeskew);
    CheckBox(dialog, IDC_DESPECKLE, s.AutoDespeckle);
    CheckBox(dialog, IDC_REVIEW, s.Review);
    ResetScanRun();
    UpdateScanControls();
}

bool Scanning() {
    return CurrentScanRun().Step == PagePhase::Requesting || ScanRunInProgress();
}

INT_PTR OnScanButton(HWND dialog) {
    ScanSettings& s = Settings();
    if (Scanning()) {
        EnableControl(dialog, IDC_SCAN, 0);
        if (StopScan()) {
            SaveAllOptions(&s);
            DriverTable().SaveSettings(&s, s.ScannerType);
        }
        return TRUE;
    }
    Failure tooLong;
    if (!FileNameFitsField(tooLong)) {
        ReportFailure(tooLong);
        return FALSE;
    }
    s.Review = DialogItem(dialog, IDC_REVIEW) ? Checked(dialog, IDC_REVIEW) : 1;
    s.AutoDeskew = DialogItem(dialog, IDC_DESKEW) ? Checked(dialog, IDC_DESKEW) : 0;
    return StartScanRun();
}

void OnCancel() {
    ScanSettings& s = Settings();
    // After a written document the automatic name has moved on to one not written
    // yet, and a document the run could not complete was announced to no one: the
    // host gets the document this dialog placed whole last, while it is there.
    const char* document = CurrentScanRun().LastDocument;
    if (s.Multipage && PathExists(document)) HandToReview(document, 536);
    if (s.BatchScan) SaveAllOptions(&s);
    FinishScanRun();
    AskHostToClose();
}

// The module's answer to a command; r, the driver hook's, where it gives none.
INT_PTR OnCommand(HWND dialog, int id, int code, INT_PTR r) {
    ScanSettings& s = Settings();
    bool click = code == BN_CLICKED;
    // The last run's summary stays until the operator acts on the idle dialog.
    if (click && !Scanning()) RestoreScanCaption();
    switch (id) {
        case IDCANCEL:
            if (!click) return r;
            // The default handling of a refused close box sends Cancel too; a run
            // in progress is not ended from under itself.
            if (!Scanning()) OnCancel();
            return TRUE;
        case IDC_SCAN:
            if (!click) return r;
            return OnScanButton(dialog);
        case IDC_OPTIONS: {
            if (!click) return r;
            int remembered = COM_GetDialogId();
            COM_SetDialogId(ScanOptionsHostId(s.ScannerType));
            if (ShowScanOptionsDialog(dialog, DriverTable()) == 3) EndDialog(dialog, 3);
            COM_SetDialogId(remembered);
            FillFileNameControl(dialog, IDC_FILE_NAME);
            return TRUE;
        }
        case IDC_BROWSE: {
            if (!click) return r;
            int remembered = COM_GetDialogId();
            COM_SetDialogId(kBrowseHostId);
            if (ShowBrowseDialog(dialog)) {
                FillSavePathControl(dialog, IDC_SAVE_PATH);
                FillFileNameControl(dialog, IDC_FILE_NAME);
                FillFormatCombo(dialog, IDC_FILE_FORMAT);
                SaveSavePath(&s);
            }
            COM_SetDialogId(remembered);
            return TRUE;
        }
        case IDC_FILE_NAME:
            if (code == EN_KILLFOCUS) ApplyFileNameControl(dialog, IDC_FILE_NAME);
            return TRUE;
        case IDC_BATCH:
            if (click) s.BatchScan = Checked(dialog, IDC_BATCH);
            break;
        case IDC_FILE_FORMAT:
            if (code == CBN_SELCHANGE) {
                OnFormatSelected(dialog, IDC_FILE_FORMAT, 0);
                FillFileNameControl(dialog, IDC_FILE_NAME);
            }
            break;
        case IDC_SCANNER:
            if (code == 1) {
                FinishScanRun();
                UpdateRasterType();
                ApplyRasterTypeToControls(dialog);
                FillFormatCombo(dialog, IDC_FILE_FORMAT);
                FillFileNameControl(dialog, IDC_FILE_NAME);
            }
            break;
        case IDC_MULTIPAGE:
            if (click) {
                s.Multipage = Checked(dialog, IDC_MULTIPAGE);
                ApplyMultipageFormat(dialog);
            }
            break;
        case IDC_DESKEW:
            if (click) s.AutoDeskew = Checked(dialog, IDC_DESKEW);
            break;
        case IDC_DESPECKLE:
            if (click) s.AutoDespeckle = Checked(dialog, IDC_DESPECKLE);
            break;
        case IDC_REVIEW:
            if (click) s.Review = Checked(dialog, IDC_REVIEW);
            break;
    }
    return r;
}
}  // namespace

bool ScanDialogShown() { return g_shown; }

int ScanDialogHostId(const char* type) {
    char c = type && strlen(type) >= 4 ? type[3] : '\0';
    if (c == '8' || c == '6' || c == 'S' || c == 's') return kScanDialogHostId86S;
    if (c == '5') return kScanDialogHostId5;
    return kScanDialogHostId;
}

int ScanOptionsHostId(const char* type) {
    int id = ScanDialogHostId(type);
    return id == kScanDialogHostId ? kScanDialogHostId : id + 1;
}

extern "C" INT_PTR CALLBACK MainDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    INT_PTR r = 0;
    // The hook runs first for each message, so at WM_INITDIALOG it sees the controls before
    // OnInitDialog fills them. Its result is the answer wherever the module gives none; without a
    // hook that is 0.
    if (auto hook = DriverTable().ScanDialogHook) r = hook(dialog, message, wParam, lParam);
    switch (message) {
        case WM_INITDIALOG:
            OnInitDialog(dialog);
            return r;
        case WM_CLOSE:
            if (Scanning()) return FALSE;
            FinishScanRun();
            AskHostToClose();
            return TRUE;
        case WM_COMMAND:
            return OnCommand(dialog, LOWORD(wParam), HIWORD(wParam), r);
        default:
            return r;
    }
}
