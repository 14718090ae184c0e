#include "scan_sequence.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "driver/scan_driver.h"
#include "host/host_suite.h"
#include "imgserv/external_save.h"
#include "imgserv/format_list.h"
#include "integration/custom_procs.h"
#include "iscan/page_accept.h"
#include "iscan/page_files.h"
#include "iscan/scan_dialog.h"
#include "iscan/scan_state.h"
#include "iscan/status_dialogs.h"
#include "naming/format_settings.h"
#include "naming/name_template.h"
#include "raster/raster_writer.h"
#include "scn/scan_parameters.h"
#include "scn/service.h"
#include "settings/settings.h"
#include "support/copy_text.h"
#include "support/file_ops.h"
#include "support/log.h"
#include "support/messages.h"
#include "support/module_instance.h"
#include "support/path_text.h"
#include "support/readable_memory.h"
#include "support/string_ids.h"
#include "support/wait_cursor.h"

namespace {
constexpr unsigned kMsgCannotOpenOutput = 92;
constexpr unsigned kBlockFileName = 126;

RasterPage g_workPage;
bool g_runInProgress;  // StartScanRun is on the stack, whatever the flags say
RasterPage g_lastPage;
DriverParameter g_parameters[kDriverParameterCount];
double g_remembered;
char g_blockFileName[129];

bool Idle(const ScanState& st) { return !st.bScanActive && !st.bAutoScanActive && !st.bFileOpen; }

void Release() { DriverEntry<DrvNoArgs>(18)(); }

// Every waiting message, without dialog-message handling.
void PumpWaitingMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

void DeleteIfThere(const char* name) {
    char probe[130];
    CopyText(probe, name);
    if (FileExists(probe, 0)) RemoveFile(name);
}

// A block writer failure: the driver stops, the partial file goes.
int AbandonBlocks() {
    DriverEntry<DrvNoArgs>(19)();
    if (RasterFileOpen()) CloseRasterFile(nullptr, 1);
    return 1;
}

// FileName and SavePath prefilled, then split from TargetFileName.
void TargetSpecification(FileSpecification* fileSpec) {
    const ScanSettings& s = Settings();
    memset(fileSpec, 0, sizeof *fileSpec);
    CopyText(fileSpec->Name, s.FileName);
    CopyText(fileSpec->Directory, s.SavePath);
    FLR_SplitPath(CurrentScanState().TargetFileName, fileSpec->Directory, fileSpec->Name);
}

void Deskew() {
    WaitCursor cursor;
    const ScanSettings& s = Settings();
    FileSpecification page, deskewed;
    TargetSpecification(&page);
    memset(&deskewed, 0, sizeof deskewed);
    CopyText(deskewed.Name, "temp.tmp");
    CopyText(deskewed.Directory, s.SavePath);
    if (PIL_AutoDeskewFile(&page, &deskewed, s.CurrentRasterFormat) == 0) {
        FLR_DeleteFile(&page);
        FLR_Rename(&deskewed, &page);
    }
}

// Moves from to to, or copies it; false (from untouched) when neither worked.
bool MoveOrCopy(const char* from, const char* to) {
    return RenameFile(from, to) || CopyFileData(from, to);
}

void NotifyHostScanComplete(int32_t review, FileSpecification* fileSpec, int pages, int flag) {
    int32_t record[4] = {0, 0, 0, 0};
    COM_InitGUI(record);
    record[1] = review;
    void* docWin = COM_GetDocWinObject(record);
    API_NotifyScanComplete(docWin, reinterpret_cast<int32_t*>(fileSpec), pages, flag);
}

int32_t OfferForReview(int pages) {
    const ScanSettings& s = Settings();
    if (!s.Review || pages <= 0 || DialogHidden()) return 0;
    const char* target = CurrentScanState().TargetFileName;
    size_t bytes = strlen(target) + 1 + 256;
    char* block = static_cast<char*>(RMM_CallocName(1, static_cast<UINT>(bytes), "iscan", 1661));
    if (!block) return 0;
    CopyTextN(block, bytes, target);
    // The block is the host's from here on.
    return static_cast<int32_t>(SendMessageA(COM_GetFrameWnd(), kHostReviewMessage, 110, reinterpret_cast<LPARAM>(block)));
}

bool Exists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

// A document left in the work file by a placement that failed is kept aside;
// true when the work file is free.
bool SetAsideWorkFile() {
    ScanState& st = CurrentScanState();
    if (!Exists(st.MultipageWorkFile)) return true;
    char aside[129];
    CopyText(aside, Settings().SavePath);
    if (MakeTempFileName(aside, "DOC") && MoveOrCopy(st.MultipageWorkFile, aside)) {
        DeleteIfThere(st.MultipageWorkFile);
        WriteLogLine(kLogError, "An earlier scanned document was kept as %s.", aside);
    }
    return !Exists(st.MultipageWorkFile);
}

// The page just saved under TargetFileName joins the document; it is deleted
// only once its content is safely in the work file.
void GatherPage(int pages) {
    const ScanSettings& s = Settings();
    ScanState& st = CurrentScanState();
    if (!s.Multipage || pages == 0) {
        if (!SetAsideWorkFile()) {
            WriteLogLine(kLogError, "Page %s stays where it is.", st.TargetFileName);
            return;
        }
        if (!RenameFile(st.TargetFileName, st.MultipageWorkFile) &&
            CopyFileData(st.TargetFileName, st.MultipageWorkFile))
            DeleteIfThere(st.TargetFileName);
    } else if (AppendToMultipageFile(st.TargetFileName, st.MultipageWorkFile)) {
        DeleteIfThere(st.TargetFileName);
    } else {
        WriteLogLine(kLogError, "Page %s was not added to %s and stays where it is.", st.TargetFileName,
                     st.MultipageWorkFile);
    }
}

// The document leaves the work file for its target, or stays and is logged.
void PlaceDocument() {
    ScanState& st = CurrentScanState();
    char probe[130];
    CopyText(probe, st.MultipageWorkFile);
    if (!FileExists(probe, 0)) return;
    // A page that could not join the document lies at the target: it is not overwritten.
    if (!Exists(st.TargetFileName) && MoveOrCopy(st.MultipageWorkFile, st.TargetFileName)) {
        DeleteIfThere(st.MultipageWorkFile);
        return;
    }
    WriteLogLine(kLogError, "The scanned document could not reach %s; it lies in %s.", st.TargetFileName,
                 st.MultipageWorkFile);
}

// The "Out of Paper" question of batch and multipage runs: true for Retry.
bool RetryOutOfPaper() { return MessageBoxA(nullptr, "Continue Scanning?", "Out of Paper", 0x25) == IDRETRY; }
}  // namespace

RasterPage& LastPage() { return g_lastPage; }
DriverParameter* PageRequestParameters() { return g_parameters; }
double RememberedDriverValue() { return g_remembered; }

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

bool ScanRunInProgress() { return g_runInProgress; }

int StartScanRun() {
    ScanSettings& s = Settings();
    ScanState& st = CurrentScanState();
    // Stop clears bAutoScanActive but the run goes on to its next status: a
    // second press in that time must not start a run inside the running one.
    if (g_runInProgress) return 0;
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
    g_runInProgress = true;
    UpdateScanControls();

    for (;;) {  // documents
        int pages = 0;
        int r;
        for (;;) {  // pages of the document
            r = ScanOnePage();
            if (s.AutoDeskew) Deskew();
            if (r == 0) {
                GatherPage(pages);
                ++pages;
                if (s.Multipage) continue;
                break;
            }
            if (s.Multipage && r == 7) {
                r = 0;
                break;
            }
            if (s.BatchScan || s.Multipage) {
                if (RetryOutOfPaper()) {
                    r = 0;
                    ++pages;
                    if (s.Multipage) continue;
                }
                break;
            }
            ++pages;
            break;
        }
        PlaceDocument();
        int32_t review = OfferForReview(pages);
        FileSpecification fileSpec;
        TargetSpecification(&fileSpec);
        NotifyHostScanComplete(review, &fileSpec, pages, 1);
        if (r == 0 && s.AutoName) {
            char scratch[129] = "";
            NextAutoName(st.bFirstSide, scratch);
            CompleteFilePath(s.FileName, st.TargetFileName, s.CurrentSaveExt);
            if (HWND dialog = ScanDialogWindow()) FillFileNameControl(dialog, 10006);
        }
        if (s.BatchScan && r == 0) continue;
        break;
    }
    g_runInProgress = false;
    st.bAutoScanActive = 0;
    UpdateScanControls();
    return 1;
}

int ScanOnePage() {
    ScanState& st = CurrentScanState();
    st.bFirstAuto = 1;
    st.bScanActive = 1;
    int r = AcquirePage();
    st.bScanActive = 0;
    if (r != 0) {
        if (r == -1) st.bScanOpen = 0;
        SCN_Yield(nullptr);
        return r;
    }
    st.bScanOpen = 1;
    int accepted = AcceptPage();
    st.bScanOpen = 0;
    Release();
    if (accepted) {
        st.bFirstAuto = 0;
        if (HWND dialog = ScanDialogWindow()) {
            FillFileNameControl(dialog, 10006);
            SelectFormatInCombo(dialog, 10008, Settings().CurrentRasterFormat);
        }
    }
    SCN_Yield(nullptr);
    return 0;
}

int AcquirePage() {
    ScanState& st = CurrentScanState();
    if (!OpenScanner()) return -1;
    if (st.bScanOpen) Release();
    int v;
    for (;;) {
        int status = RequestPage(st.bFirstAuto);
        if (status == 0) {
            v = 0;
        } else if (status == 1 || status == 2) {
            Release();
            return 1;
        } else if (status == 5) {
            v = static_cast<int>(ChangedSettingsDialog(ScanDialogWindow()));
            if (v != 0) {
                Release();
                char pageFile[kPathBytes];
                if (g_lastPage.Kind == kPageDriverFile && g_lastPage.Data && CopyReadableText(pageFile, g_lastPage.Data))
                    RemoveFile(pageFile);
            }
        } else if (status == 7) {
            v = 7;
        } else {
            Release();
            return -1;
        }
        PumpWaitingMessages();
        if (v != 1) break;
    }
    if (Settings().AutoViewRemote) {
        if (AddPageFile()) st.bInView = 1;
    } else {
        st.bInView = 0;
    }
    return v;
}

int RequestPage(int32_t first) {
    const ScanSettings& s = Settings();
    ScanState& st = CurrentScanState();
    memset(g_parameters, 0, sizeof g_parameters);
    memset(&g_lastPage, 0, sizeof g_lastPage);
    g_parameters[0].Id = kParamPreviousValue;
    g_parameters[0].Value = s.BatchScan ? 0 : static_cast<int32_t>(g_remembered * 1000);
    int status = DriverEntry<DrvPreparePage>(20)(g_parameters, kDriverParameterCount);
    if (status != 0) return status;
    // A refusal is no page: nothing is accepted for it.
    if (s.ScanProcSet && !RunScanProc(g_parameters)) return 1;
    status = DriverEntry<DrvScanPage>(11)(&g_workPage, g_parameters, first);
    if (status == 4) {
        CompleteFilePath(LoadMessageString(IDS_SCAN_TMP), st.TempFileName, nullptr);
        CompleteFilePath(LoadMessageString(kBlockFileName), g_blockFileName, nullptr);
        DeleteIfThere(st.TempFileName);
        DeleteIfThere(g_blockFileName);
        if (!OpenRasterFile(&g_workPage, g_blockFileName, 0, kFormatPageDefault)) return 1;
        uint32_t total = 0;
        do {
            if (!WriteRasterData(&g_workPage)) return AbandonBlocks();
            total += g_workPage.DataSize;
            status = DriverEntry<DrvScanPage>(11)(&g_workPage, g_parameters, first);
        } while (status == 4);
        if (!WriteRasterData(&g_workPage)) return AbandonBlocks();
        g_workPage.DataSize += total;
        if (!CloseRasterFile(&g_workPage, 0)) return AbandonBlocks();
        if (g_workPage.Kind != kPageDriverFile) g_workPage.Kind = kPageModuleFile;
        g_workPage.Data = g_blockFileName;
    } else if (g_workPage.Kind != kPageDriverFile) {
        g_workPage.Kind = kPageInMemory;
    }
    for (const DriverParameter& p : g_parameters) {
        if (p.Id == kParamPreviousValue) {
            g_remembered = static_cast<uint32_t>(p.Value) * 0.001;
            break;
        }
    }
    g_lastPage = g_workPage;
    return status;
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
    RejectPage();
    if (st.bScanOpen) {
        st.bScanOpen = 0;
        Release();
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

void GetDriverVersionTexts(char* buffer) {
    if (OpenScanner()) {
        DriverEntry<DrvVersion>(24)(buffer, buffer + 1024);
        CloseScanner();
    } else {
        CopyTextN(buffer, 1024, LoadMessageString(IDS_UNKNOWN));
        CopyTextN(buffer + 1024, 1024, LoadMessageString(IDS_UNKNOWN));
    }
}
