/*
 * Brings the scan dialog's controls in line with the run state and the settings, and carries the
 * file name and save path between the two. What is enabled hangs on Idle, worked out from the
 * run's Step and Run, so UpdateScanControls has to be called again after either changes.
 * YieldToScanDialog keeps the dialog answering while a run holds the thread.
 */
#include "scan_controls.h"

#include <cstring>
#include <initializer_list>

#include "abi/module_control_ids.h"
#include "abi/raster_types.h"
#include "abi/scan_parameter_ids.h"
#include "iscan/run_display.h"
#include "iscan/scan_parameters.h"
#include "iscan/scan_state.h"
#include "naming/format_settings.h"
#include "service/service_state.h"
#include "settings/settings.h"
#include "support/copy_text.h"
#include "support/dialog_item.h"
#include "support/messages.h"
#include "support/path_text.h"
#include "support/string_ids.h"

namespace {
char g_shownPath[129];  // the text of the save path control

bool Requesting(const ScanRun& run) { return run.Step == PagePhase::Requesting; }
// A run that is Stopping already counts as idle once no request is under way.
bool Idle(const ScanRun& run) { return !Requesting(run) && run.Run != RunPhase::Running; }
}  // namespace

void ApplyMultipageFormat(HWND dialog) {
    bool multipage = Settings().Multipage != 0;
    // Turning Multipage off unlocks the control but brings back no earlier format.
    if (multipage) SetScanParameter(kParamFileFormat, TEXT_FMT_G4_NAME);
    EnableControl(dialog, IDC_FILE_FORMAT, !multipage);
}

void ApplyRasterTypeToControls(HWND dialog) {
    // Specks are a bilevel page's: a driver despeckles no grayscale page.
    EnableControl(dialog, IDC_DESPECKLE, Settings().CurrentRasterType != kRasterGrayscale);
}

void UpdateScanControls() {
    HWND dialog = ScanDialogWindow();
    if (!dialog) return;
    const ScanRun& st = CurrentScanRun();
    bool idle = Idle(st);
    SetDlgItemTextA(dialog, IDC_SCAN, LoadMessageString(idle ? IDS_SCAN_BUTTON : IDS_STOP_BUTTON));
    // OnScanButton disables the button when Stop is pressed; it comes back only with the idle
    // state, so a run winding down gets no second press.
    if (idle) EnableControl(dialog, IDC_SCAN, 1);
    for (int id : {IDC_FILE_NAME, IDC_SAVE_PATH, IDC_FILE_FORMAT}) EnableControl(dialog, id, idle);
    // Must follow the loop above, which enables the format control without regard to Multipage.
    if (idle) ApplyMultipageFormat(dialog);
    for (int id : {IDC_BATCH, IDC_MULTIPAGE}) EnableControl(dialog, id, idle && st.Step != PagePhase::Accepting);
    EnableControl(dialog, IDC_END_DOCUMENT, !Idle(st));
    // ScanOnePage clears FirstRequest once a page is accepted, so an idle dialog offers OK only
    // during acceptance or after such a page.
    EnableControl(dialog, IDOK,
                  Idle(st) && (st.Step == PagePhase::Accepting || !st.FirstRequest));
    for (int id : {IDCANCEL, IDC_OPTIONS, IDC_BROWSE}) EnableControl(dialog, id, idle);
}

void FillFileNameControl(HWND dialog, int control) {
    HWND field = DialogItem(dialog, control);
    if (!field) return;
    char path[kPathBytes];
    if (const char* init = InitialParameterText(kInitFileName)) CopyText(path, init);
    else JoinSettingsPath(path);
    // Setting the name shown already would only repaint the field.
    char shown[kPathBytes] = "";
    GetWindowTextA(field, shown, sizeof shown);
    if (strcmp(shown, FilePartOf(path)) != 0) ShowFieldText(field, FilePartOf(path));
}

void ApplyFileNameControl(HWND dialog, int control) {
    HWND field = DialogItem(dialog, control);
    if (!field) return;
    char text[129] = "";
    GetWindowTextA(field, text, sizeof text);
    SplitPathIntoSettings(text);
}

void FillSavePathControl(HWND dialog, int control) {
    HWND field = DialogItem(dialog, control);
    if (!field) return;
    ScanSettings& s = Settings();
    const char* file = FilePartOf(s.FileName);
    // FilePartOf points into its argument, so equal pointers mean FileName holds no folder and
    // SavePath is shown. For "c:\in\a.tif" the file part starts at offset 6, and 7 bytes take
    // "c:\in\" and its terminator.
    if (file == s.FileName) {
        CopyText(g_shownPath, s.SavePath);
    } else {
        // Up to and including the last backslash of FileName.
        size_t n = static_cast<size_t>(file - s.FileName);
        CopyTextN(g_shownPath, n + 1 < sizeof g_shownPath ? n + 1 : sizeof g_shownPath, s.FileName);
    }
    if (const char* init = InitialParameterText(kInitSavePath)) {
        CopyText(g_shownPath, init);
        CopyText(s.SavePath, init);
    }
    // Only the shown copy is lowered and shortened; SavePath keeps its case and full length.
    CharLowerA(g_shownPath);
    FitPathText(dialog, control, g_shownPath, sizeof g_shownPath);
    SetWindowTextA(field, g_shownPath);
}

void FitPathText(HWND dialog, int control, char* text, size_t textBytes) {
    HWND field = DialogItem(dialog, control);
    if (!field) return;
    RECT r{};
    GetWindowRect(field, &r);
    WORD width = static_cast<WORD>(r.right - r.left);
    HDC dc = GetDC(dialog);
    if (!dc) return;
    // The control's own font, so the measure matches what it shows.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(field, WM_GETFONT, 0, 0)));
    auto fits = [&](const char* t) {
        SIZE extent{};
        GetTextExtentPoint32A(dc, t, static_cast<int>(strlen(t)), &extent);
        return static_cast<WORD>(extent.cx) <= width;
    };
    if (!fits(text)) {
        char original[kPathBytes];
        CopyText(original, text);
        // Starts at the second backslash and drops one more leading folder each time, always
        // cutting from the original: "c:\scans\in\june" is tried as "...\in\june", then
        // "...\june". If nothing fits, the shortest form stays; a path with a single backslash is
        // left whole.
        for (const char* slash = strchr(original, '\\'); slash && (slash = strchr(slash + 1, '\\'));) {
            char shortened[kMessageBytes];
            wsprintfA(shortened, LoadMessageString(IDS_ELLIPSIS_FORMAT), slash);
            CopyTextN(text, textBytes, shortened);
            if (fits(text)) break;
        }
    }
    if (old) SelectObject(dc, old);
    ReleaseDC(dialog, dc);
}

void YieldToScanDialog(HWND window) {
    if (!window || !IsWindow(window)) window = ScanDialogWindow();
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // IsWindow is asked again for each message, since the one before may have destroyed the
        // dialog. A message IsDialogMessageA took is already dispatched and must not go out twice.
        if (window && IsWindow(window) && IsDialogMessageA(window, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}
