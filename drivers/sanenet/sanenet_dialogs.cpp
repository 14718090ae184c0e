/*
 * Runs the driver's scan dialog, Scan Options and Setup Options. The hooks fill their controls
 * from NetConfig() and, where they list devices or choices, from the scanner session. On a command
 * they copy the settings, overwrite fields from the controls and hand the copy to
 * ApplyNetSettings. The settings are the state the dialogs share, and they are applied before
 * anything that connects or opens a device, because that code reads them back. After a change of
 * device or server, CloseScanner drops the connection so that the next request starts afresh.
 */
#include "sanenet_dialogs.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "dialog_lists.h"
#include "sanenet_ids.h"
#include "sanenet_settings.h"
#include "scan_dialog_hook.h"
#include "scanner_session.h"
#include "setup_options_launch.h"
#include "support/copy_text.h"

namespace {
// The drop-down of a list as wide as its widest item, so a device's vendor,
// model and name show whole however narrow the layout made the box.
void FitDroppedWidth(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    if (!control) return;
    HDC dc = GetDC(control);
    if (!dc) return;
    // Text is measured in the list's own font; a fresh DC holds the system font, whose widths
    // would not match what is drawn.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0)));
    LONG widest = 0;
    LRESULT n = SendMessageA(control, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        LRESULT length = SendMessageA(control, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
        // Skips empty items and CB_ERR, which is negative and would give a wrong buffer size
        // below.
        if (length <= 0) continue;
        std::string text(static_cast<size_t>(length) + 1, '\0');
        SendMessageA(control, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&text[0]));
        SIZE size{};
        if (GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(length), &size) && size.cx > widest)
            widest = size.cx;
    }
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    // Room for the frame and a scroll bar, within the screen.
    LONG wanted = widest + 2 * GetSystemMetrics(SM_CXEDGE) + GetSystemMetrics(SM_CXVSCROLL) + 8;
    LONG screen = GetSystemMetrics(SM_CXSCREEN);
    if (wanted > screen) wanted = screen;
    RECT box{};
    GetWindowRect(control, &box);
    if (wanted > box.right - box.left) SendMessageA(control, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(wanted), 0);
}

std::vector<std::string> DeviceTexts() {
    std::vector<std::string> out;
    for (const sane::Device& d : KnownDevices()) out.push_back(DeviceText(d));
    return out;
}

std::string CurrentDeviceText() {
    const std::vector<sane::Device>& devices = KnownDevices();
    int i = CurrentDeviceIndex();
    return i < static_cast<int>(devices.size()) ? DeviceText(devices[static_cast<size_t>(i)]) : "";
}

// Modes the device offers: Gray at depth 1 or Lineart, and Gray at depth 8.
std::vector<std::string> ModeTexts() {
    std::vector<std::string> out;
    std::vector<std::string> modes = OptionChoices("mode");
    bool gray = false, lineart = false;
    for (const std::string& m : modes) {
        gray |= lstrcmpiA(m.c_str(), "Gray") == 0;
        lineart |= lstrcmpiA(m.c_str(), "Lineart") == 0;
    }
    // Gray serves both modes, since it can run at depth 1. A device listing Gray and Color gets
    // both entries, one with Lineart and Color gets the bilevel entry alone, and one with Color
    // alone gets none. An empty list, as when no device has been opened yet, offers both.
    if (gray || lineart || modes.empty()) out.push_back(ModeName(kModeBilevel));
    if (gray || modes.empty()) out.push_back(ModeName(kModeGray));
    return out;
}

std::vector<std::string> AreaTexts() {
    std::vector<std::string> out;
    for (int i = 0; i < kAreaCount; ++i) out.push_back(AreaName(i));
    return out;
}

// The device lists; the current values stay shown even when the device lacks them.
// False with why when the device could not be opened.
bool FillDeviceChoices(HWND dialog, int source, int mode, int resolution, std::string* why) {
    // Comes before the OptionChoices calls, which read the option list that opening the device
    // loads. On failure the lists are filled all the same.
    bool opened = EnsureDevice(why);
    const NetSettings& s = NetConfig();
    std::vector<std::string> sources = OptionChoices("source");
    FillList(dialog, source, sources, s.Source, false);
    FillList(dialog, mode, ModeTexts(), ModeName(s.Mode), false);
    std::vector<std::string> dpi = OptionChoices("resolution");
    std::string current = std::to_string(s.Resolution);
    // Compared as text: with 100 and 300 offered and 240 stored, 240 is added at the end so that
    // the stored value can be selected.
    bool listed = false;
    for (const std::string& d : dpi) listed |= d == current;
    if (!listed) dpi.push_back(current);  // as the device took it
    FillList(dialog, resolution, dpi, current, false);
    return opened;
}

void FillScanDialog(HWND dialog) {
    FillingGuard filling;
    FillList(dialog, IDC_SCANNER, DeviceTexts(), CurrentDeviceText(), false);
    FillList(dialog, IDC_PAGE_SIZE, AreaTexts(), AreaName(NetConfig().Area), false);
    std::string why;
    FillDeviceChoices(dialog, IDC_PAPER_SOURCE, IDC_COLOR, IDC_RESOLUTION, &why);
    FitDroppedWidth(dialog, IDC_SCANNER);
}

// Takes the choices of the source, mode and resolution lists into the settings.
void TakeChoices(HWND dialog, int source, int mode, int resolution, NetSettings* s) {
    // An empty text from a list leaves its setting as it was.
    std::string text = Selected(dialog, source);
    if (!text.empty()) CopyText(s->Source, text.c_str());
    text = Selected(dialog, mode);
    if (!text.empty()) s->Mode = text == ModeName(kModeGray) ? kModeGray : kModeBilevel;
    text = Selected(dialog, resolution);
    if (!text.empty()) s->Resolution = atoi(text.c_str());
}

void TakeDevice(int index, NetSettings* s) {
    const std::vector<sane::Device>& devices = KnownDevices();
    // An index outside the list, such as -1, leaves the stored device alone.
    if (index >= 0 && index < static_cast<int>(devices.size()))
        CopyText(s->Device, devices[static_cast<size_t>(index)].name.c_str());
}

bool OnScanDialogCommand(HWND dialog, int id, UINT code) {
    if (code == CBN_SELCHANGE) {
        NetSettings s = NetConfig();
        std::string before = s.Device;
        switch (id) {
            case IDC_SCANNER: TakeDevice(SelectedIndex(dialog, id), &s); break;
            case IDC_PAGE_SIZE: s.Area = SelectedIndex(dialog, id); break;
            case IDC_PAPER_SOURCE:
            case IDC_COLOR:
            case IDC_RESOLUTION: TakeChoices(dialog, IDC_PAPER_SOURCE, IDC_COLOR, IDC_RESOLUTION, &s); break;
            default: return false;
        }
        // Has to precede the refill: FillScanDialog opens the device named in NetConfig(), which
        // would otherwise still be the former one.
        ApplyNetSettings(s);
        if (before != s.Device) {
            CloseScanner();  // another device: opened afresh with its own options
            FillScanDialog(dialog);
        }
        // The open device may still hold the former values; this makes the next page request go
        // through the options again.
        InvalidateOptions();
        if (id == IDC_COLOR) NotifyRasterTypeChange(dialog);
        return true;
    }
    if (code == BN_CLICKED && id == IDC_SETUP) {
        ShowSetupOptions(dialog, reinterpret_cast<const void*>(&ScanDialogHook));
        return true;
    }
    return false;
}

// The server's state, or why its device gave no choices: an account the
// server asks for goes in the fields of this dialog.
void ShowServerState(HWND dialog, bool reached, const std::string& why, bool deviceOpened) {
    std::string text = !reached ? why
                       : AccessWasDenied()
                           ? "Access to the device was denied: " + AccountAdvice() +
                                 " in the fields below, then press Connect."
                       : std::to_string(KnownDevices().size()) + " device(s) on the server." +
                             (deviceOpened ? "" : " The device gives no choices.");
    SetDlgItemTextA(dialog, IDC_SERVER_STATE, text.c_str());
}

// False when the device could not be opened for its choices.
bool FillSetup(HWND dialog) {
    FillList(dialog, IDC_SCANNER_LIST, DeviceTexts(), CurrentDeviceText(), true);
    std::string why;
    return FillDeviceChoices(dialog, IDC_SETUP_SOURCE, IDC_SETUP_MODE, IDC_SETUP_RESOLUTION, &why);
}

// Host, port and account from the dialog; true when they name another server or account.
bool TakeServer(HWND dialog, NetSettings* s) {
    NetSettings before = *s;
    GetDlgItemTextA(dialog, IDC_HOST, s->Host, sizeof s->Host);
    BOOL ok = FALSE;
    UINT port = GetDlgItemInt(dialog, IDC_PORT, &ok, FALSE);
    // A field that is empty or not a number leaves ok FALSE and the former value in place. Range
    // is not checked here: 70000 is stored as 65535 once ApplyNetSettings has clamped it.
    if (ok) s->Port = static_cast<int32_t>(port);
    GetDlgItemTextA(dialog, IDC_USER, s->UserName, sizeof s->UserName);
    UINT ms = GetDlgItemInt(dialog, IDC_CONNECT_TIMEOUT, &ok, FALSE);
    if (ok) s->ConnectTimeoutMs = static_cast<int32_t>(ms);
    ms = GetDlgItemInt(dialog, IDC_READ_TIMEOUT, &ok, FALSE);
    if (ok) s->ReadTimeoutMs = static_cast<int32_t>(ms);
    // The timeouts are taken but not compared, so a new timeout alone does not make the caller
    // drop the connection.
    return strcmp(before.Host, s->Host) != 0 || before.Port != s->Port || strcmp(before.UserName, s->UserName) != 0;
}

bool TakePassword(HWND dialog) {
    // The field is filled only by the user; empty keeps the password there is.
    char password[kNameBytes] = "";
    GetDlgItemTextA(dialog, IDC_PASSWORD, password, sizeof password);
    bool typed = password[0] != '\0';
    if (typed) SetPassword(password);
    // The clear text leaves the buffer and the field alike; with the field empty, a later OK does
    // not take the same password twice.
    SecureZeroMemory(password, sizeof password);
    SetDlgItemTextA(dialog, IDC_PASSWORD, "");
    return typed;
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
            // The limit of 1023 characters leaves room for the terminator in the 1024 bytes of
            // NetSettings::Options.
            SendDlgItemMessageA(dialog, IDC_DEVICE_OPTIONS, EM_LIMITTEXT, kOptionsBytes - 1, 0);
            SetDlgItemTextA(dialog, IDC_DEVICE_OPTIONS, NetConfig().Options);
            return TRUE;
        case WM_COMMAND:
            // The field is checked for so that a template without it cannot replace the stored
            // options with an empty text.
            if (LOWORD(wParam) == IDOK && HIWORD(wParam) == BN_CLICKED && GetDlgItem(dialog, IDC_DEVICE_OPTIONS)) {
                NetSettings s = NetConfig();
                GetDlgItemTextA(dialog, IDC_DEVICE_OPTIONS, s.Options, sizeof s.Options);
                ApplyNetSettings(s);
                InvalidateOptions();
                return TRUE;
            }
            return FALSE;
    }
    return FALSE;
}

LRESULT SetupOptionsHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    (void)lParam;
    switch (message) {
        case WM_INITDIALOG: {
            const NetSettings& s = NetConfig();
            SetDlgItemTextA(dialog, IDC_HOST, s.Host);
            SetDlgItemInt(dialog, IDC_PORT, static_cast<UINT>(s.Port), FALSE);
            SetDlgItemTextA(dialog, IDC_USER, s.UserName);
            SendDlgItemMessageA(dialog, IDC_PASSWORD, EM_LIMITTEXT, kNameBytes - 1, 0);
            SetDlgItemInt(dialog, IDC_CONNECT_TIMEOUT, static_cast<UINT>(s.ConnectTimeoutMs), FALSE);
            SetDlgItemInt(dialog, IDC_READ_TIMEOUT, static_cast<UINT>(s.ReadTimeoutMs), FALSE);
            std::string why;
            // KnownDevices connects by itself on first use. An empty list leads to RefreshDevices,
            // which reconnects and gives the reason; a server that answers with no devices still
            // counts as reached.
            bool reached = !KnownDevices().empty() || RefreshDevices(&why);
            // Must run before ShowServerState: opening the device for its choices is what sets the
            // answer of AccessWasDenied.
            bool opened = FillSetup(dialog);
            ShowServerState(dialog, reached, why, opened);
            return TRUE;
        }
        case WM_COMMAND: {
            int id = LOWORD(wParam);
            UINT code = HIWORD(wParam);
            if (id == IDC_REFRESH && code == BN_CLICKED) {
                NetSettings s = NetConfig();
                TakeServer(dialog, &s);
                TakePassword(dialog);
                // Server, account and password have to be in place before RefreshDevices, which
                // closes the connection and makes a new one from them. They are applied at once,
                // not held until OK.
                ApplyNetSettings(s);
                std::string why;
                bool reached = RefreshDevices(&why);
                bool opened = FillSetup(dialog);
                ShowServerState(dialog, reached, why, opened);
                return TRUE;
            }
            if (id == IDC_SCANNER_LIST && code == LBN_SELCHANGE) {
                NetSettings s = NetConfig();
                TakeDevice(SelectedIndex(dialog, id, true), &s);
                // Compared before the apply, after which both sides would be the same. Selecting
                // the current device again keeps it open.
                bool other = strcmp(s.Device, NetConfig().Device) != 0;
                ApplyNetSettings(s);
                if (other) {
                    CloseScanner();
                    std::string why;
                    bool opened =
                        FillDeviceChoices(dialog, IDC_SETUP_SOURCE, IDC_SETUP_MODE, IDC_SETUP_RESOLUTION, &why);
                    // reached is passed as true, so why is not shown; a failure appears as denied
                    // access or as no choices.
                    ShowServerState(dialog, true, why, opened);
                }
                return TRUE;
            }
            if (id == IDOK && code == BN_CLICKED) {
                NetSettings s = NetConfig();
                bool otherServer = TakeServer(dialog, &s);
                bool newPassword = TakePassword(dialog);
                TakeDevice(SelectedIndex(dialog, IDC_SCANNER_LIST, true), &s);
                TakeChoices(dialog, IDC_SETUP_SOURCE, IDC_SETUP_MODE, IDC_SETUP_RESOLUTION, &s);
                ApplyNetSettings(s);
                // Connect returns at once while a connection stands, so it has to be closed for a
                // new server, account or password to count. Another device needs no test here, its
                // selection having closed the scanner already.
                if (otherServer || newPassword) CloseScanner();
                InvalidateOptions();
                RefreshScanDialog();
                return TRUE;
            }
            return FALSE;
        }
    }
    return FALSE;
}
