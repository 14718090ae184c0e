#include "scan_run.h"

#include <windows.h>

#include "abi/driver_status.h"
#include "dialogs/failure_report.h"
#include "dialogs/message_boxes.h"
#include "documents/multipage_document.h"
#include "driver/scan_driver.h"
#include "iscan/document_assembly.h"
#include "iscan/page_accept.h"
#include "iscan/page_request.h"
#include "iscan/run_display.h"
#include "iscan/run_report.h"
#include "iscan/scan_controls.h"
#include "iscan/scan_state.h"
#include "naming/path_completion.h"
#include "settings/settings.h"
#include "support/copy_text.h"
#include "support/log.h"
#include "support/messages.h"
#include "support/path_text.h"
#include "support/string_ids.h"

namespace {
// What the run does after a page request.
enum class AfterPage { NextPage, EndDocument, EndRun };

// A batch page that could not be saved ends the run: one box and one log line say
// why (the cause's text, and a full disk where its system error says so), at which
// page, and where the last page saved lies.
void ReportBatchStopped(const Failure& cause, int pageNumber, const char* lastSaved) {
    char why[kMessageBytes];
    FormatFailure(why, cause);
    if (cause.systemError == ERROR_DISK_FULL || cause.systemError == ERROR_HANDLE_DISK_FULL) {
        if (why[0]) AppendText(why, " ");
        AppendText(why, LoadMessageString(IDS_DISK_FULL));
    }
    char text[kMessageBytes];
    if (lastSaved[0]) {
        FormatText(text, StringId(IDS_RUN_STOPPED), why, pageNumber, lastSaved);
    } else {
        FormatText(text, StringId(IDS_RUN_STOPPED_NONE_SAVED), why, pageNumber);
    }
    WriteLogLine(kLogError, "%s", text);
    ShowWaitingNow();
    ShowError("%s", text);
}

// Stop, or a document that could not go on: the driver stops before the next
// request and lets the scanner go.
void EndRunAtDriver() {
    if (!CurrentScanRun().AbortSent) AbortAtDriver();
    ReleasePage();
    CloseScanner();
}

bool Stopped() { return CurrentScanRun().Run != RunPhase::Running; }

// One page of the document: requested, accepted, gathered. *status: 0 once a page
// was handled or the paper is to be fed again, else the request's value.
// batchOfPages: a page's failure is told in one box with where the run stopped.
AfterPage TakePage(DocumentUnderWay* document, bool batchOfPages, int runPages, const char* lastSaved, int* status,
                   RunReport& report) {
    const ScanSettings& s = Settings();
    if (Stopped()) return AfterPage::EndRun;
    PageFailures failures(batchOfPages);
    const int32_t pages = CurrentScanRun().DocumentPages;
    // A new document's name is known before its first page unless Save As gives it.
    char expected[kPathBytes] = "";
    if (!pages && (!s.BatchScan || s.AutoName)) CompleteFilePath(s.FileName, expected, s.CurrentSaveExt);
    report.PageStarting(pages + 1, pages ? document->Target : expected);
    int r = ScanOnePage(failures);
    bool lost = r == kPageLost;
    if (lost) r = 0;
    *status = r;
    if (r == 0) {
        PageFate fate = lost ? PageFate::Failed : LastPageFate();
        // The user kept the existing file: nothing of this document is saved.
        if (fate == PageFate::Declined) return AfterPage::EndRun;
        if (fate == PageFate::Written) {
            TakeWrittenPage(document);
        } else if (fate == PageFate::Failed && s.Multipage) {
            LoseFailedPage(document);
        } else if (fate == PageFate::Failed && s.BatchScan) {
            // Nothing more is fed once a page cannot be saved.
            ReportBatchStopped(failures.Kept(), runPages + 1, lastSaved);
            return AfterPage::EndRun;
        }
        if (!document->Complete) return AfterPage::EndRun;
        return s.Multipage ? AfterPage::NextPage : AfterPage::EndDocument;
    }
    if (s.Multipage && r == kStatusEndOfDocument) {
        *status = 0;
        return AfterPage::EndDocument;
    }
    const int32_t driver = CurrentScanRun().LastDriverStatus;
    // A scan procedure's refusal is no page too, though the driver did not say so.
    const bool noPage = r == 1 && (driver == kStatusNoPage || driver == kNoDriverAnswer);
    if ((s.BatchScan || s.Multipage) && !Stopped() && AskContinueScanning(noPage)) {
        *status = 0;
        if (s.Multipage) return AfterPage::NextPage;
    }
    // A failure the driver has told already; a refusal is the procedure's to tell.
    if (!s.BatchScan && !s.Multipage && r == 1 && !Stopped() && driver == kStatusNoPage) TellNoPage();
    return AfterPage::EndDocument;
}
}  // namespace

bool ScanRunInProgress() { return CurrentScanRun().Run != RunPhase::Idle; }

int StartScanRun() {
    ScanSettings& s = Settings();
    ScanRun& run = CurrentScanRun();
    // Stop ends the run at its next status: a second press in that time must not
    // start a run inside the running one.
    if (run.Run != RunPhase::Idle) return 0;
    SaveAllOptions(&s);
    DriverTable().SaveSettings(&s, s.ScannerType);
    Failure why;
    if (!FileNameFitsField(why) || !NameWorkFile(s.SavePath, &run.Document, why)) {
        ReportFailure(why);
        return 0;
    }
    // A document an earlier run left in the work file is kept aside before any page.
    SetAsideWorkFile(run.Document);
    FileNameAtRunEnd fileName(&s);
    run.Run = RunPhase::Running;
    run.AbortSent = false;
    UpdateScanControls();

    const bool batchOfPages = s.BatchScan && !s.Multipage;
    char lastSaved[129] = "";
    int runPages = 0;
    RunReport report;
    RestoreScanCaption();
    for (;;) {  // documents
        DocumentUnderWay document;
        BeginDocument(&document);
        int status = 1;
        AfterPage next;
        do next = TakePage(&document, batchOfPages, runPages, lastSaved, &status, report);
        while (next == AfterPage::NextPage);
        const int before = runPages;
        FinishDocument(document, lastSaved, &runPages);
        if (runPages > before) report.DocumentSaved(runPages - before);
        if (next == AfterPage::EndRun || Stopped()) {
            if (run.DriverOpen && (s.BatchScan || s.Multipage)) EndRunAtDriver();
            break;
        }
        // A batch goes on with the next document while pages come.
        if (!s.BatchScan || status != 0) break;
    }
    run.DocumentPages = 0;
    run.Run = RunPhase::Idle;
    UpdateScanControls();
    return 1;
}

int StopScan() {
    ScanRun& run = CurrentScanRun();
    if (run.Step == PagePhase::Requesting) {
        AbortAtDriver();
        run.Step = PagePhase::None;
    } else if (run.Run != RunPhase::Running) {
        return 0;
    }
    if (run.Run == RunPhase::Running) run.Run = RunPhase::Stopping;
    return 1;
}

int FinishScanRun() {
    ScanRun& run = CurrentScanRun();
    if (run.Step != PagePhase::Accepting) return 0;
    UpdateScanControls();
    RejectPage(run.Page);
    if (run.Step == PagePhase::Accepting) {
        run.Step = PagePhase::None;
        ReleasePage();
    }
    UpdateScanControls();
    return 1;
}
