#include "escl_dialogs.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dialog_lists.h"
#include "escl_ids.h"
#include "escl_session.h"
#include "escl_settings.h"
#include "scan_dialog_hook.h"
#include "setup_options_launch.h"

namespace {

// The sources the device has (all three before its capabilities are known).
std::vector<int32_t> Sources() {
    const escl::Capabilities* caps = KnownCapabilities();
    std::vector<int32_t> out;
    for (int32_t s = 0; s < kSourceCount; ++s)
        if (!caps || escl::InputFor(*caps, s)) out.push_back(s);
    return out;
}

std::vector<std::string> SourceTexts() {
    std::vector<std::string> out;
    for (int32_t s : Sources()) out.push_back(SourceName(s));
    return out;
}

std::vector<std::string> ModeTexts() { return {ModeName(kModeBilevel), ModeName(kModeGray)}; }

std::vector<std::string> AreaTexts() {
    std::vector<std::string> out;
    for (int i = 0; i < kAreaCount; ++i) out.push_back(AreaName(i));
    return out;
}

// The device's resolutions for the current source; the current value stays shown even when it lacks it.
std::vector<std::string> ResolutionTexts() {
    const escl::Capabilities* caps = KnownCapabilities();
    const escl::InputCaps* in = caps ? escl::InputFor(*caps, EsclConfig().Source) : nullptr;
    std::vector<std::string> out;
    std::vector<int32_t> dpi = in ? in->resolutions : std::vector<int32_t>{75, 100, 150, 200, 300, 600};
    bool listed = false;
    for (int32_t r : dpi) {
        out.push_back(std::to_string(r));
        listed |= r == EsclConfig().Resolution;
    }
    if (!listed) out.push_back(std::to_string(EsclConfig().Resolution));
    return out;
}

std::string ScannerText() {
    std::string name = DeviceName();
    return name.empty() ? std::string("eSCL scanner at ") + EsclConfig().Url : name;
}

void FillChoices(HWND dialog, int source, int mode, int resolution, int area) {
    const EsclSettings& s = EsclConfig();
    FillList(dialog, source, SourceTexts(), SourceName(s.Source), false);
    FillList(dialog, mode, ModeTexts(), ModeName(s.Mode), false);
    FillList(dialog, resolution, ResolutionTexts(), std::to_string(s.Resolution), false);
    FillList(dialog, area, AreaTexts(), AreaName(s.Area), false);
}

void FillScanDialog(HWND dialog) {
    FillingGuard filling;
    FillList(dialog, IDC_SCANNER, {ScannerText()}, ScannerText(), false);
    FillChoices(dialog, IDC_PAPER_SOURCE, IDC_COLOR, IDC_RESOLUTION, IDC_PAGE_SIZE);
}

void TakeChoices(HWND dialog, int source, int mode, int resolution, int area, EsclSettings* s) {
    std::string text = Selected(dialog, source);
    for (int32_t i = 0; i < kSourceCount; ++i)
        if (text == SourceName(i)) s->Source = i;
    text = Selected(dialog, mode);
    if (!text.empty()) s->Mode = text == ModeName(kModeGray) ? kModeGray : kModeBilevel;
    text = Selected(dialog, resolution);
    if (!text.empty()) s->Resolution = atoi(text.c_str());
    text = Selected(dialog, area);
    for (int32_t i = 0; i < kAreaCount; ++i)
        if (text == AreaName(i)) s->Area = i;
}

bool OnScanDialogCommand(HWND dialog, int id, UINT code) {
    if (code == CBN_SELCHANGE) {
        EsclSettings s = EsclConfig();
        switch (id) {
            case IDC_PAPER_SOURCE:
            case IDC_COLOR:
            case IDC_RESOLUTION:
            case IDC_PAGE_SIZE: TakeChoices(dialog, IDC_PAPER_SOURCE, IDC_COLOR, IDC_RESOLUTION, IDC_PAGE_SIZE, &s); break;
            case IDC_SCANNER: return true;
            default: return false;
        }
        bool otherSource = s.Source != EsclConfig().Source;
        ApplyEsclSettings(s);
        if (otherSource) {
            FillingGuard filling;
            FillList(dialog, IDC_RESOLUTION, ResolutionTexts(), std::to_string(s.Resolution), false);
        }
        if (id == IDC_COLOR) NotifyRasterTypeChange(dialog);
        return true;
    }
    if (code == BN_CLICKED && id == IDC_SETUP) {
        ShowSetupOptions(dialog, reinterpret_cast<const void*>(&ScanDialogHook));
        return true;
    }
    return false;
}

void ShowDeviceState(HWND dialog, bool reached, const std::string& why) {
    std::string text;
    if (reached)
        text = "Connected: " + (DeviceName().empty() ? std::string("(no make and model given)") : DeviceName());
    else if (!why.empty())
        text = "Not connected: " + why + ".";
    else
        text = KnownCapabilities() ? "Connected: " + DeviceName() : "Press Connect to read the scanner's choices.";
    SetDlgItemTextA(dialog, IDC_DEVICE_STATE, text.c_str());
}

void FillSetup(HWND dialog) {
    const EsclSettings& s = EsclConfig();
    SetDlgItemTextA(dialog, IDC_URL, s.Url);
    SetDlgItemInt(dialog, IDC_THRESHOLD_VALUE, static_cast<UINT>(s.Threshold), FALSE);
    SetDlgItemInt(dialog, IDC_CONNECT_TIMEOUT, static_cast<UINT>(s.ConnectTimeoutMs), FALSE);
    SetDlgItemInt(dialog, IDC_READ_TIMEOUT, static_cast<UINT>(s.ReadTimeoutMs), FALSE);
    SetDlgItemInt(dialog, IDC_PAGE_TIMEOUT, static_cast<UINT>(s.PageTimeoutMs), FALSE);
    CheckDlgButton(dialog, IDC_ACCEPT_UNTRUSTED, s.AcceptUntrustedCertificate ? BST_CHECKED : BST_UNCHECKED);
    FillChoices(dialog, IDC_SETUP_SOURCE, IDC_SETUP_MODE, IDC_SETUP_RESOLUTION, IDC_SETUP_AREA);
}

// The address, time-outs and certificate choice from the dialog; true when they changed.
bool TakeConnection(HWND dialog, EsclSettings* s) {
    EsclSettings before = *s;
    GetDlgItemTextA(dialog, IDC_URL, s->Url, sizeof s->Url);
    BOOL ok = FALSE;
    UINT v = GetDlgItemInt(dialog, IDC_CONNECT_TIMEOUT, &ok, FALSE);
    if (ok) s->ConnectTimeoutMs = static_cast<int32_t>(v);
    v = GetDlgItemInt(dialog, IDC_READ_TIMEOUT, &ok, FALSE);
    if (ok) s->ReadTimeoutMs = static_cast<int32_t>(v);
    v = GetDlgItemInt(dialog, IDC_PAGE_TIMEOUT, &ok, FALSE);
    if (ok) s->PageTimeoutMs = static_cast<int32_t>(v);
    v = GetDlgItemInt(dialog, IDC_THRESHOLD_VALUE, &ok, FALSE);
    if (ok) s->Threshold = static_cast<int32_t>(v);
    s->AcceptUntrustedCertificate = IsDlgButtonChecked(dialog, IDC_ACCEPT_UNTRUSTED) == BST_CHECKED;
    return strcmp(before.Url, s->Url) != 0 || before.ConnectTimeoutMs != s->ConnectTimeoutMs ||
           before.ReadTimeoutMs != s->ReadTimeoutMs ||
           before.AcceptUntrustedCertificate != s->AcceptUntrustedCertificate;
}

}  // namespace

LRESULT ScanDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    static const ScanDialogHandlers handlers{FillScanDialog, OnScanDialogCommand};
    return RunScanDialogHook(handlers, dialog, message, wParam, lParam);
}

LRESULT ScanOptionsHook(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

LRESULT SetupOptionsHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    (void)lParam;
    switch (message) {
        case WM_INITDIALOG:
            SendDlgItemMessageA(dialog, IDC_URL, EM_LIMITTEXT, kUrlBytes - 1, 0);
            FillSetup(dialog);
            ShowDeviceState(dialog, false, "");
            return TRUE;
        case WM_COMMAND: {
            int id = LOWORD(wParam);
            UINT code = HIWORD(wParam);
            if (id == IDC_CONNECT && code == BN_CLICKED) {
                EsclSettings s = EsclConfig();
                TakeConnection(dialog, &s);
                TakeChoices(dialog, IDC_SETUP_SOURCE, IDC_SETUP_MODE, IDC_SETUP_RESOLUTION, IDC_SETUP_AREA, &s);
                ApplyEsclSettings(s);
                ForgetDevice();
                SetDlgItemTextA(dialog, IDC_DEVICE_STATE, "Connecting...");
                EnableWindow(GetDlgItem(dialog, IDC_CONNECT), FALSE);
                std::string why;
                bool reached = RefreshCapabilities(&why);
                EnableWindow(GetDlgItem(dialog, IDC_CONNECT), TRUE);
                FillSetup(dialog);
                ShowDeviceState(dialog, reached, why);
                return TRUE;
            }
            if (id == IDC_SETUP_SOURCE && code == CBN_SELCHANGE) {
                EsclSettings s = EsclConfig();
                TakeChoices(dialog, IDC_SETUP_SOURCE, IDC_SETUP_MODE, IDC_SETUP_RESOLUTION, IDC_SETUP_AREA, &s);
                ApplyEsclSettings(s);
                FillList(dialog, IDC_SETUP_RESOLUTION, ResolutionTexts(), std::to_string(s.Resolution), false);
                return TRUE;
            }
            if (id == IDOK && code == BN_CLICKED) {
                EsclSettings s = EsclConfig();
                bool otherDevice = TakeConnection(dialog, &s);
                TakeChoices(dialog, IDC_SETUP_SOURCE, IDC_SETUP_MODE, IDC_SETUP_RESOLUTION, IDC_SETUP_AREA, &s);
                ApplyEsclSettings(s);
                if (otherDevice) ForgetDevice();
                RefreshScanDialog();
                return TRUE;  // the module then saves and ends the dialog
            }
            return FALSE;
        }
    }
    return FALSE;
}
