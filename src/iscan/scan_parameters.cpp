#include "scan_parameters.h"

#include <cstring>

#include "abi/module_control_ids.h"
#include "abi/scan_parameter_ids.h"
#include "abi/scanner_control_ids.h"
#include "driver/scan_driver.h"
#include "host/host_suite.h"
#include "naming/format_settings.h"
#include "settings/settings.h"
#include "support/copy_text.h"
#include "support/dialog_item.h"
#include "support/messages.h"
#include "support/path_text.h"

namespace {
int32_t g_dialogHidden = 1;
// The current value while a switch is being set.
char g_scratch[kMessageBytes];

enum class Kind { Visibility, DriverOnly, List, Choice, Number, CheckBox, Switch, FileNameText,
                  SavePathText, Rotation, SettingText, ItemList };

struct Parameter {
    int32_t id;
    Kind kind;
    int control;             // 0: none
    int32_t ScanSettings::*field;  // switches and check boxes kept in the settings
};

constexpr int32_t ScanSettings::*kNoField = nullptr;
const Parameter kParameters[] = {
    {kParamDialogVisibility, Kind::Visibility, 0, kNoField},
    {kParamDriverDefined, Kind::DriverOnly, 0, kNoField},
    {kParamResolution, Kind::List, IDC_RESOLUTION, kNoField},
    {kParamPageSize, Kind::List, IDC_PAGE_SIZE, kNoField},
    {kParamThresholdMode, Kind::Choice, IDC_MANUAL, kNoField},
    {kParamBrightness, Kind::Number, IDC_BRIGHTNESS, kNoField},
    {kParamContrast, Kind::Number, IDC_CONTRAST, kNoField},
    {kParamThreshold, Kind::Number, IDC_THRESHOLD, kNoField},
    {kParamArea, Kind::Number, IDC_AREA, kNoField},
    {kParamHalftone, Kind::CheckBox, IDC_HALFTONE, kNoField},
    {kParamSkipBlank, Kind::CheckBox, IDC_SKIP_BLANK, kNoField},
    {kParamReverseOrder, Kind::CheckBox, IDC_REVERSE_ORDER, kNoField},
    {kParamBatchScan, Kind::Switch, IDC_BATCH, &ScanSettings::BatchScan},
    {kParamFileFormat, Kind::List, IDC_FILE_FORMAT, kNoField},
    {kParamFileName, Kind::FileNameText, IDC_FILE_NAME, kNoField},
    {kParamSavePath, Kind::SavePathText, IDC_SAVE_PATH, kNoField},
    {kParamScanner, Kind::List, IDC_SCANNER, kNoField},
    {kParamPaperSource, Kind::List, IDC_PAPER_SOURCE, kNoField},
    {kParamColor, Kind::List, IDC_COLOR, kNoField},
    {kParamNegative, Kind::CheckBox, IDC_NEGATIVE, kNoField},
    {kParamInvert, Kind::Switch, 0, &ScanSettings::Invert},
    {kParamMirror, Kind::Switch, 0, &ScanSettings::Mirror},
    {kParamRotation, Kind::Rotation, 0, kNoField},
    {kParamAutoName, Kind::Switch, 0, &ScanSettings::AutoName},
    {kParamFileTemplate, Kind::SettingText, 0, kNoField},
    {kParamTemplateValues, Kind::SettingText, 0, kNoField},
    {kParamMultipage, Kind::CheckBox, IDC_MULTIPAGE, &ScanSettings::Multipage},
    {kParamReview, Kind::CheckBox, IDC_REVIEW, &ScanSettings::Review},
    {kParamResolution + kItemListOffset, Kind::ItemList, IDC_RESOLUTION, kNoField},
    {kParamPageSize + kItemListOffset, Kind::ItemList, IDC_PAGE_SIZE, kNoField},
    {kParamFileFormat + kItemListOffset, Kind::ItemList, IDC_FILE_FORMAT, kNoField},
    {kParamScanner + kItemListOffset, Kind::ItemList, IDC_SCANNER, kNoField},
    {kParamPaperSource + kItemListOffset, Kind::ItemList, IDC_PAPER_SOURCE, kNoField},
    {kParamColor + kItemListOffset, Kind::ItemList, IDC_COLOR, kNoField},
};

const Parameter* FindParameter(int32_t id) {
    for (const Parameter& p : kParameters)
        if (p.id == id) return &p;
    return nullptr;
}

HWND Control(int id) {
    HWND dialog = ScanDialogWindow();
    return dialog && IsWindow(dialog) ? DialogItem(dialog, id) : nullptr;
}

// Setters act only on a control that exists and is enabled.
HWND UsableControl(int id) {
    HWND c = Control(id);
    return c && IsWindowEnabled(c) ? c : nullptr;
}

// As the control itself reports to the scan dialog procedure.
void Notify(int control, int code) {
    SendMessageA(ScanDialogWindow(), WM_COMMAND, MAKEWPARAM(control, code), 0);
}

// The current value into the scratch buffer; a driver's text that fills it stays terminated.
bool ReadCurrentValue(int32_t id) {
    g_scratch[sizeof g_scratch - 1] = '\0';
    int32_t r = GetScanParameter(id, g_scratch);
    g_scratch[sizeof g_scratch - 1] = '\0';
    return r == 0;
}

bool IsSwitchWord(const char* v) {
    return lstrcmpiA(v, "ON") == 0 || lstrcmpiA(v, "OFF") == 0 || lstrcmpiA(v, "TOGGLE") == 0;
}

// The caller's buffer holds the longest value the identifier gives.
void PutText(char* out, const char* text) { memcpy(out, text, strlen(text) + 1); }

void OnOff(char* out, int32_t on) { PutText(out, on ? "ON" : "OFF"); }

char* TextFieldOf(int32_t id, size_t* bytes) {
    ScanSettings& s = Settings();
    *bytes = id == kParamFileTemplate ? sizeof s.FileTemplate : sizeof s.TemplateValues;
    return id == kParamFileTemplate ? s.FileTemplate : s.TemplateValues;
}

int32_t SetModuleParameter(const Parameter& p, const char* value) {
    ScanSettings& s = Settings();
    switch (p.kind) {
        case Kind::Visibility:
            if (lstrcmpiA(value, "INVISIBLE") == 0) {
                ShowWindow(ScanDialogWindow(), SW_HIDE);
                g_dialogHidden = 1;
            } else if (lstrcmpiA(value, "VISIBLE") == 0) {
                ShowWindow(ScanDialogWindow(), SW_SHOW);
                g_dialogHidden = 0;
            } else {
                return -1;
            }
            return 0;
        case Kind::DriverOnly:
        case Kind::ItemList:
            return -1;
        case Kind::List: {
            HWND c = UsableControl(p.control);
            if (!c || SendMessageA(c, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value)) == CB_ERR)
                return -1;
            Notify(p.control, CBN_SELCHANGE);
            return 0;
        }
        case Kind::Choice: {
            if (!UsableControl(IDC_MANUAL)) return -1;
            int marked;
            if (lstrcmpiA(value, "MANUAL") == 0) marked = IDC_MANUAL;
            else if (lstrcmpiA(value, "ADAPTIVE AREA") == 0) marked = IDC_ADAPTIVE;
            else return -1;
            CheckDlgButton(ScanDialogWindow(), IDC_MANUAL, marked == IDC_MANUAL ? BST_CHECKED : BST_UNCHECKED);
            CheckDlgButton(ScanDialogWindow(), IDC_ADAPTIVE, marked == IDC_ADAPTIVE ? BST_CHECKED : BST_UNCHECKED);
            Notify(marked, BN_CLICKED);
            return 0;
        }
        case Kind::Number:
            if (!UsableControl(p.control)) return -1;
            SetDlgItemInt(ScanDialogWindow(), p.control, static_cast<UINT>(SEL_OS_atoi(value)), FALSE);
            Notify(p.control, BN_CLICKED);
            return 0;
        case Kind::CheckBox: {
            HWND c = UsableControl(p.control);
            if (!c || !IsSwitchWord(value)) return -1;
            if (!ReadCurrentValue(p.id)) return -1;
            if (lstrcmpiA(value, g_scratch) == 0) return 0;
            bool checked = SendMessageA(c, BM_GETCHECK, 0, 0) != BST_UNCHECKED;
            SendMessageA(c, BM_SETCHECK, checked ? BST_UNCHECKED : BST_CHECKED, 0);
            Notify(p.control, BN_CLICKED);
            return 0;
        }
        case Kind::Switch: {
            HWND c = p.control ? UsableControl(p.control) : nullptr;
            if ((p.control && !c) || !IsSwitchWord(value)) return -1;
            if (!ReadCurrentValue(p.id)) return -1;
            int32_t& f = s.*p.field;
            if (lstrcmpiA(value, g_scratch) != 0) f = f ? 0 : 1;
            if (c) SendMessageA(c, BM_SETCHECK, f ? BST_CHECKED : BST_UNCHECKED, 0);
            return 0;
        }
        case Kind::FileNameText: {
            // A folder relative to the current one would put pages outside the save path.
            // Hosts set parameters from code: -1 is the whole report, no operator is asked.
            if (!IsBareOrFullPath(value)) return -1;
            char path[129];
            CopyText(path, value);
            if (HWND c = Control(p.control)) {
                SetWindowTextA(c, value);
                GetWindowTextA(c, path, sizeof path);
            }
            SplitPathIntoSettings(path);
            return 0;
        }
        case Kind::SavePathText:
            if (HWND c = Control(p.control)) SetWindowTextA(c, value);
            CopyText(s.SavePath, value);
            return 0;
        case Kind::Rotation: {
            int r = SEL_OS_atoi(value);
            if (r != 0 && r != 90 && r != 180 && r != 270) return -1;
            s.RasterRotation = r;
            return 0;
        }
        case Kind::SettingText: {
            size_t bytes = 0;
            char* field = TextFieldOf(p.id, &bytes);
            CopyTextN(field, bytes, value);
            return 0;
        }
    }
    return -1;
}

int32_t GetModuleParameter(const Parameter& p, char* out) {
    const ScanSettings& s = Settings();
    switch (p.kind) {
        case Kind::Visibility:
            // Reads back what the set side stored.
            PutText(out, g_dialogHidden ? "INVISIBLE" : "VISIBLE");
            return 0;
        case Kind::DriverOnly:
            return -1;
        case Kind::List: {
            HWND c = Control(p.control);
            LRESULT sel = c ? SendMessageA(c, CB_GETCURSEL, 0, 0) : CB_ERR;
            if (sel == CB_ERR || SendMessageA(c, CB_GETLBTEXT, sel, reinterpret_cast<LPARAM>(out)) == CB_ERR) return -1;
            return 0;
        }
        case Kind::Choice: {
            HWND dialog = ScanDialogWindow();
            if (dialog && IsDlgButtonChecked(dialog, IDC_MANUAL)) PutText(out, "MANUAL");
            else if (dialog && IsDlgButtonChecked(dialog, IDC_ADAPTIVE)) PutText(out, "ADAPTIVE AREA");
            else return -1;
            return 0;
        }
        case Kind::Number:
            wsprintfA(out, "%d", static_cast<int>(GetDlgItemInt(ScanDialogWindow(), p.control, nullptr, FALSE)));
            return 0;
        case Kind::CheckBox:
            if (p.field) {
                OnOff(out, s.*p.field);
                return 0;
            } else {
                HWND c = Control(p.control);
                if (!c) return -1;
                OnOff(out, SendMessageA(c, BM_GETCHECK, 0, 0) != BST_UNCHECKED);
                return 0;
            }
        case Kind::Switch:
            OnOff(out, s.*p.field);
            return 0;
        case Kind::FileNameText:
        case Kind::SavePathText: {
            HWND c = Control(p.control);
            if (!c) return -1;
            GetWindowTextA(c, out, p.kind == Kind::FileNameText ? 100 : 200);
            return 0;
        }
        case Kind::Rotation:
            wsprintfA(out, "%d", static_cast<int>(s.RasterRotation));
            return 0;
        case Kind::SettingText: {
            size_t bytes = 0;
            PutText(out, TextFieldOf(p.id, &bytes));
            return 0;
        }
        case Kind::ItemList: {
            HWND c = Control(p.control);
            int items = c ? static_cast<int>(SendMessageA(c, CB_GETCOUNT, 0, 0)) : 0;
            char* end = out;
            for (int i = 0; i < items; ++i) {
                if (i) *end++ = ',';
                *end = '\0';
                LRESULT n = SendMessageA(c, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(end));
                if (n > 0) end += n;
            }
            *end = '\0';
            return 0;
        }
    }
    return -1;
}
}  // namespace

int32_t DialogHidden() { return g_dialogHidden; }

int32_t SetScanParameter(int32_t id, const char* value) {
    if (!value) return -1;
    if (id != kParamDialogVisibility) {
        if (auto set = DriverTable().SetParameter; set && set(id, value) == kParamHandled) return 0;
    }
    const Parameter* p = FindParameter(id);
    return p ? SetModuleParameter(*p, value) : -1;
}

int32_t GetScanParameter(int32_t id, char* buffer) {
    if (!buffer) return -1;
    if (id != kParamDialogVisibility) {
        buffer[0] = '\0';
        if (auto get = DriverTable().GetParameter; get && get(id, buffer) == kParamHandled) return 0;
    }
    const Parameter* p = FindParameter(id);
    return p ? GetModuleParameter(*p, buffer) : -1;
}
