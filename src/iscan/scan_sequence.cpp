#include "scan_sequence.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "abi/module_control_ids.h"
#include "abi/driver_status.h"
#include "driver/scan_driver.h"
#include "host/host_suite.h"
#include "dialogs/auto_name.h"
#include "dialogs/file_dialogs.h"
#include "dialogs/format_combos.h"
#include "settings/format_list.h"
#include "integration/custom_procs.h"
#include "iscan/page_accept.h"
#include "iscan/host_review.h"
#include "iscan/page_files.h"
#include "iscan/scan_controls.h"
#include "iscan/scan_state.h"
#include "dialogs/status_dialogs.h"
#include "documents/block_file.h"
#include "documents/deskew_page.h"
#include "documents/document_page.h"
#include "documents/multipage_document.h"
#include "documents/page_save.h"
#include "documents/replace_file.h"
#include "iscan/scan_parameters.h"
#include "naming/path_completion.h"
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
RasterPage g_workPage;
bool g_runInProgress;  // StartScanRun is on the stack, whatever the flags say
bool g_abortSent;      // the driver's abort entry was called in this run
GatheredDocument g_document;  // the multipage document under way
DriverParameter g_parameters[kDriverParameterCount];
double g_remembered;
char g_blockFileName[129];

bool g_pageHeld;       // a request reached the driver and its page is not released yet

// Once per page: a run that ends after the page was handled must not release it again.
void Release() {
    if (!g_pageHeld) return;
    g_pageHeld = false;
    DriverTable().EndPage();
}

// Every waiting message, without dialog-message handling.
void PumpWaitingMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// A block writer failure: the driver stops, the partial file goes, and the page
// is a failed one (not the end of the paper).
int AbandonBlocks(bool* lost) {
    DriverTable().AbortScan();
    g_abortSent = true;
    if (DocumentPageOpen()) CloseDocumentPage(nullptr, 1);
    *lost = true;
    return kStatusPage;
}

// A page that will not be accepted leaves no block file of the module's behind.
void DropBlockFile() {
    const RasterPage& page = LastPage();
    if (page.Kind == kPageModuleFile && page.Data == g_blockFileName) DeleteIfThere(g_blockFileName);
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
    return HandToReview(CurrentScanState().TargetFileName, 1661);
}

// The document ended before its last page: the operator learns where its pages
// are, in one box and one log line; the host is not told of a document. pageAt:
// where the page that could not join lies, null when it reached no disk.
void ReportIncompleteDocument(int pages, const char* pageAt, const char* document) {
    ScanState& st = CurrentScanState();
    if (pageAt && pages == 0 && lstrcmpiA(pageAt, st.TargetFileName) == 0) {
        // Nothing gathered yet: the page stays under the document's name.
        WriteLogLine(kLogError, StringId(IDS_FIRST_PAGE_ALONE), st.TargetFileName);
        ShowError(StringId(IDS_FIRST_PAGE_ALONE), st.TargetFileName);
        return;
    }
    char page[129] = "";
    if (pageAt) KeepPageApart(pageAt, document, pages + 1, page);
    if (pageAt && pages == 0) {
        WriteLogLine(kLogError, StringId(IDS_FIRST_PAGE_ALONE), page);
        ShowError(StringId(IDS_FIRST_PAGE_ALONE), page);
        return;
    }
    char placed[129] = "";
    if (pages > 0) CopyText(placed, PlaceDocument(&g_document, st.TargetFileName));
    if (pageAt) {
        WriteLogLine(kLogError, StringId(IDS_DOCUMENT_INCOMPLETE), pages + 1, page, pages, placed);
        ShowError(StringId(IDS_DOCUMENT_INCOMPLETE), pages + 1, page, pages, placed);
    } else if (pages > 0) {
        // The save has said why; this says where the pages before it are.
        WriteLogLine(kLogError, StringId(IDS_PAGE_NOT_SAVED), pages + 1, pages, placed);
        ShowError(StringId(IDS_PAGE_NOT_SAVED), pages + 1, pages, placed);
    }
}

// A batch page that could not be saved ends the run: one box and one log line say
// why, at which page, and where the last page saved lies.
void ReportBatchStopped(HeldError& cause, int pageNumber, const char* lastSaved) {
    char why[kMessageBytes] = "";
    if (cause.Held()) CopyText(why, cause.Text());
    DWORD error = cause.Held() ? cause.Error() : GetLastError();
    if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) {
        if (why[0]) AppendText(why, " ");
        AppendText(why, LoadMessageString(IDS_DISK_FULL));
    }
    cause.Take();
    char text[kMessageBytes];
    if (lastSaved[0]) {
        FormatText(text, StringId(IDS_RUN_STOPPED), why, pageNumber, lastSaved);
    } else {
        FormatText(text, StringId(IDS_RUN_STOPPED_NONE_SAVED), why, pageNumber);
    }
    WriteLogLine(kLogError, "%s", text);
    ShowError("%s", text);
}

// Stop, or a document that could not go on: the driver stops before the next
// request and lets the scanner go.
void EndRunAtDriver() {
    if (!g_abortSent) DriverTable().AbortScan();
    g_abortSent = true;
    Release();
    CloseScanner();
}

// The "Out of Paper" question of batch and multipage runs: true for Retry.
bool RetryOutOfPaper() { return MessageBoxA(nullptr, "Continue Scanning?", "Out of Paper", 0x25) == IDRETRY; }
}  // namespace

DriverParameter* PageRequestParameters() { return g_parameters; }
double RememberedDriverValue() { return g_remembered; }

bool ScanRunInProgress() { return g_runInProgress; }

int StartScanRun() {
    ScanSettings& s = Settings();
    ScanState& st = CurrentScanState();
    // Stop clears bAutoScanActive but the run goes on to its next status: a
    // second press in that time must not start a run inside the running one.
    if (g_runInProgress) return 0;
    SaveAllOptions(&s);
    DriverTable().SaveSettings(&s, s.ScannerType);
    if (!FileNameFitsField()) return 0;
    if (!NameWorkFile(s.SavePath, &g_document)) return 0;
    // A document an earlier run left in the work file is kept aside before any page.
    SetAsideWorkFile(g_document);
    FileNameAtRunEnd fileName(&s);
    st.bAutoScanActive = 1;
    g_runInProgress = true;
    g_abortSent = false;
    UpdateScanControls();

    // Stop clears bAutoScanActive; the run ends before its next page request.
    auto stopped = [&st] { return !st.bAutoScanActive; };
    bool endRun = false;
    // A batch of single pages tells a page's failure in one box with where the run stopped.
    const bool batchOfPages = s.BatchScan && !s.Multipage;
    char lastSaved[129] = "";
    int runPages = 0;
    for (;;) {  // documents
        char document[129] = "";  // the target its first page fixed
        st.DocumentPages = 0;
        g_document.InWorkFile = false;
        int32_t& pages = st.DocumentPages;  // only pages that reached the disk count
        bool complete = true;
        int r = 1;
        for (;;) {  // pages of the document
            if (stopped()) {
                endRun = true;
                break;
            }
            HeldError cause(batchOfPages);
            r = ScanOnePage();
            bool lost = r == kPageLost;
            if (lost) r = 0;
            if (r == 0) {
                PageFate fate = lost ? PageFate::Failed : LastPageFate();
                if (fate == PageFate::Declined) {
                    // The user kept the existing file: nothing of this document is saved.
                    endRun = true;
                    break;
                }
                if (fate == PageFate::Written) {
                    // A new document's first page replaced the one this dialog placed last.
                    if (pages == 0 && lstrcmpiA(st.TargetFileName, st.LastDocument) == 0) st.LastDocument[0] = '\0';
                    if (s.AutoDeskew) DeskewPage(st.TargetFileName, s.CurrentRasterFormat);
                    // A single page is its document already, at its place.
                    if (!s.Multipage || GatherPage(&g_document, st.TargetFileName, pages)) {
                        if (pages == 0) CopyText(document, st.TargetFileName);
                        ++pages;
                    } else {
                        char pageAt[129];
                        CopyText(pageAt, st.TargetFileName);
                        ReportIncompleteDocument(pages, pageAt, pages ? document : st.TargetFileName);
                        complete = false;
                    }
                } else if (fate == PageFate::Failed && s.Multipage) {
                    // A host format's save may have kept the page apart, whole.
                    char kept[129] = "";
                    CopyText(kept, PageKeptApart());
                    ReportIncompleteDocument(pages, kept[0] ? kept : nullptr, document);
                    complete = false;
                } else if (fate == PageFate::Failed && s.BatchScan) {
                    // Nothing more is fed once a page cannot be saved.
                    ReportBatchStopped(cause, runPages + 1, lastSaved);
                    endRun = true;
                    break;
                }
                if (!complete) {
                    endRun = true;
                    break;
                }
                if (s.Multipage) continue;
                break;
            }
            if (s.Multipage && r == kStatusEndOfDocument) {
                r = 0;
                break;
            }
            if ((s.BatchScan || s.Multipage) && !stopped()) {
                if (RetryOutOfPaper()) {
                    r = 0;
                    if (s.Multipage) continue;
                }
                break;
            }
            break;
        }
        if (pages > 0 && complete && PlaceDocument(&g_document, st.TargetFileName) == st.TargetFileName) {
            CopyText(st.LastDocument, st.TargetFileName);
            CopyText(lastSaved, st.TargetFileName);
            runPages += pages;
            int32_t review = OfferForReview(pages);
            FileSpecification fileSpec;
            SpecificationOfTarget(st.TargetFileName, &fileSpec);
            NotifyHostScanComplete(review, &fileSpec, pages, 1);
        }
        // A written document never lends its name to the next one.
        if (pages > 0 && s.AutoName) {
            char scratch[129] = "";
            NextAutoName(st.bFirstSide, scratch);
            CompleteWholePath(s.FileName, st.TargetFileName, s.CurrentSaveExt);
            if (HWND dialog = ScanDialogWindow()) FillFileNameControl(dialog, IDC_FILE_NAME);
        }
        if (endRun || stopped()) {
            if (st.bDriverOpen && (s.BatchScan || s.Multipage)) EndRunAtDriver();
            break;
        }
        if (s.BatchScan && r == 0) continue;
        break;
    }
    st.DocumentPages = 0;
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
        YieldToScanDialog(nullptr);
        return r;
    }
    st.bScanOpen = 1;
    int accepted = AcceptPage();
    st.bScanOpen = 0;
    Release();
    if (accepted) {
        st.bFirstAuto = 0;
        if (HWND dialog = ScanDialogWindow()) {
            FillFileNameControl(dialog, IDC_FILE_NAME);
            SelectFormatInCombo(dialog, IDC_FILE_FORMAT, Settings().CurrentRasterFormat);
        }
    }
    YieldToScanDialog(nullptr);
    return 0;
}

int AcquirePage() {
    ScanState& st = CurrentScanState();
    if (!OpenScanner()) return -1;
    if (st.bScanOpen) Release();
    int v;
    for (;;) {
        bool lost = false;
        int status = RequestPage(st.bFirstAuto, &lost);
        if (lost) {
            Release();
            return kPageLost;
        }
        if (status == kStatusPage) {
            v = 0;
        } else if (status == kStatusNoPage || status == kStatusStopped) {
            Release();
            return 1;
        } else if (status == kStatusSettingsChanged) {
            v = static_cast<int>(ChangedSettingsDialog(ScanDialogWindow()));
            if (v != 0) {
                Release();
                DropBlockFile();
                char pageFile[kPathBytes];
                if (LastPage().Kind == kPageDriverFile && LastPage().Data && CopyReadableText(pageFile, LastPage().Data))
                    RemoveFile(pageFile);
            }
        } else if (status == kStatusEndOfDocument) {
            // The end of the document carries no page to accept.
            DropBlockFile();
            v = kStatusEndOfDocument;
        } else {
            WriteLogLine(kLogError, StringId(IDS_DRIVER_STATUS), status);
            Release();
            return -1;
        }
        PumpWaitingMessages();
        if (v != 1) break;
        // Stop pressed while the settings were in question: no new request.
        if (!st.bAutoScanActive && ScanRunInProgress()) return 1;
    }
    if (Settings().AutoViewRemote) {
        if (AddPageFile()) st.bInView = 1;
    } else {
        st.bInView = 0;
    }
    return v;
}

int RequestPage(int32_t first, bool* lost) {
    *lost = false;
    const ScanSettings& s = Settings();
    ScanState& st = CurrentScanState();
    memset(g_parameters, 0, sizeof g_parameters);
    memset(&LastPage(), 0, sizeof LastPage());
    g_parameters[0].Id = kParamPreviousValue;
    g_parameters[0].Value = s.BatchScan ? 0 : static_cast<int32_t>(g_remembered * 1000);
    g_pageHeld = true;
    int status = DriverTable().PreparePage(g_parameters, kDriverParameterCount);
    if (status != kStatusPage) return status;
    // A refusal is no page: nothing is accepted for it.
    if (s.ScanProcSet && !RunScanProc(g_parameters)) return kStatusNoPage;
    status = DriverTable().ScanPage(&g_workPage, g_parameters, first);
    if (status == kStatusBlock) {
        if (!OpenBlockFile(g_workPage, st.TempFileName, g_blockFileName)) return AbandonBlocks(lost);
        uint32_t total = 0;
        do {
            if (!WriteDocumentData(&g_workPage)) return AbandonBlocks(lost);
            total += g_workPage.DataSize;
            status = DriverTable().ScanPage(&g_workPage, g_parameters, first);
        } while (status == kStatusBlock);
        if (status != kStatusPage && status != kStatusSettingsChanged && status != kStatusEndOfDocument) {
            // The driver gave up on the page: its partial file goes now.
            CloseDocumentPage(nullptr, 1);
            return status;
        }
        if (!WriteDocumentData(&g_workPage)) return AbandonBlocks(lost);
        g_workPage.DataSize += total;
        if (!CloseDocumentPage(&g_workPage, 0)) return AbandonBlocks(lost);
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
    LastPage() = g_workPage;
    return status;
}

int StopScan() {
    ScanState& st = CurrentScanState();
    if (st.bScanActive) {
        DriverTable().AbortScan();
        g_abortSent = true;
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
    if (!DriverTable().OpenScanner(ModuleInstance(), ScanDialogWindow(), Settings().SystemDir)) return 0;
    st.bDriverOpen = 1;
    return 1;
}

void CloseScanner() {
    ScanState& st = CurrentScanState();
    if (!st.bDriverOpen) return;
    DriverTable().CloseScanner();
    st.bDriverOpen = 0;
}

void GetDriverVersionTexts(char* buffer) {
    if (OpenScanner()) {
        DriverTable().GetVersion(buffer, buffer + 1024);
        CloseScanner();
    } else {
        CopyTextN(buffer, 1024, LoadMessageString(IDS_UNKNOWN));
        CopyTextN(buffer + 1024, 1024, LoadMessageString(IDS_UNKNOWN));
    }
}
