#include "scan_sequence.h"

#include <cstring>
#include <initializer_list>

#include "driver/scan_driver.h"
#include "iscan/scan_state.h"
#include "naming/name_template.h"
#include "scn/scan_parameters.h"
#include "settings/settings.h"
#include "support/copy_text.h"
#include "support/messages.h"
#include "support/module_instance.h"
#include "support/string_ids.h"

namespace {
constexpr unsigned kMsgCannotOpenOutput = 92;

bool Idle(const ScanState& st) { return !st.bScanActive && !st.bAutoScanActive && !st.bFileOpen; }
}  // namespace

void UpdateScanControls() {
    HWND dialog = ScanDialogWindow();
    if (!dialog) return;
    const ScanState& st = CurrentScanState();
    bool idle = Idle(st);
    SetDlgItemTextA(dialog, 10000, LoadMessageString(idle ? IDS_SCAN_BUTTON : IDS_STOP_BUTTON));
    if (idle) EnableControl(dialog, 10000, 1);
    for (int id : {10006, 10007, 10008}) EnableControl(dialog, id, idle);
    if (idle) {
        if (Settings().Multipage) {
            SCN_SetScanParameter(340, "TIFF LSB - CCITT G4");
            EnableControl(dialog, 10008, 0);
        } else {
            EnableControl(dialog, 10008, 1);
        }
    }
    for (int id : {10005, 10019}) EnableControl(dialog, id, idle && !st.bScanOpen);
    EnableControl(dialog, 10001, st.bScanActive || st.bAutoScanActive);
    EnableControl(dialog, IDOK,
                  !st.bScanActive && !st.bAutoScanActive && (st.bScanOpen || st.bFileOpen || !st.bFirstAuto));
    for (int id : {IDCANCEL, 10002, 10004}) EnableControl(dialog, id, idle);
}

int StartScanRun() {
    ScanSettings& s = Settings();
    ScanState& st = CurrentScanState();
    SaveAllOptions(&s);
    DriverEntry<DrvSettings>(14)(&s, s.ScannerType);
    if (strlen(s.FileName) > 8) {
        char full[129];
        CompleteFilePath(s.FileName, full, s.CurrentSaveExt);
        ShowError(StringId(kMsgCannotOpenOutput), full);
        return 0;
    }
    char work[129];
    CopyText(work, s.SavePath);
    AppendText(work, "\\mpscan.tmp");
    CopyText(st.MultipageWorkFile, work);
    st.bAutoScanActive = 1;
    UpdateScanControls();
    // The document and page loops run here once pages can be written.
    st.bAutoScanActive = 0;
    UpdateScanControls();
    return 1;
}

int StopScan() {
    ScanState& st = CurrentScanState();
    if (st.bScanActive) {
        DriverEntry<DrvNoArgs>(19)();
        st.bScanActive = 0;
        st.bScanOpen = 0;
    } else if (!st.bAutoScanActive) {
        return 0;
    }
    st.bAutoScanActive = 0;
    return 1;
}

int FinishScanRun() {
    ScanState& st = CurrentScanState();
    if (!st.bScanOpen && !st.bFileOpen) return 0;
    UpdateScanControls();
    if (st.bScanOpen) {
        st.bScanOpen = 0;
        DriverEntry<DrvNoArgs>(18)();
    }
    st.bFileOpen = 0;
    UpdateScanControls();
    return 1;
}

int OpenScanner() {
    ScanState& st = CurrentScanState();
    if (st.bDriverOpen) return 1;
    if (!DriverEntry<DrvOpenScanner>(10)(ModuleInstance(), ScanDialogWindow(), Settings().SystemDir)) return 0;
    st.bDriverOpen = 1;
    return 1;
}

void CloseScanner() {
    ScanState& st = CurrentScanState();
    if (!st.bDriverOpen) return;
    DriverEntry<DrvNoArgs>(12)();
    st.bDriverOpen = 0;
}
