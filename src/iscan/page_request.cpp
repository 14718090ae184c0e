/*
 * Takes one page from the driver to acceptance: ScanOnePage calls AcquirePage, which opens the
 * scanner if need be and repeats RequestPage while the answer about changed settings asks for it;
 * AcceptPage then gets the result and ReleasePage ends the page at the driver. The run state
 * carries the pairing flags: PageHeld for RequestPage and ReleasePage, DriverOpen for OpenScanner
 * and CloseScanner. A page in blocks is gathered into one file whose name stays in a static
 * buffer, so a page pointing there is good only until the next block file is opened.
 */
#include "page_request.h"

#include <windows.h>

#include <cstring>

#include "abi/driver_status.h"
#include "abi/module_control_ids.h"
#include "dialogs/failure_report.h"
#include "dialogs/format_combos.h"
#include "dialogs/status_dialogs.h"
#include "documents/block_file.h"
#include "documents/document_page.h"
#include "documents/replace_file.h"
#include "driver/scan_driver.h"
#include "integration/custom_procs.h"
#include "iscan/page_accept.h"
#include "iscan/page_files.h"
#include "iscan/scan_controls.h"
#include "iscan/scan_state.h"
#include "settings/settings.h"
#include "support/copy_text.h"
#include "support/file_ops.h"
#include "support/log.h"
#include "support/messages.h"
#include "support/module_instance.h"
#include "support/path_text.h"
#include "support/readable_memory.h"
#include "support/string_ids.h"

namespace {
RasterPage g_workPage;
DriverParameter g_parameters[kDriverParameterCount];
double g_remembered;
char g_blockFileName[129];

// Every waiting message, without dialog-message handling.
void PumpWaitingMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// A block writer failure: told (why), the driver stops, the partial file goes, and
// the page is a failed one (not the end of the paper).
int AbandonBlocks(const Failure& why, bool* lost, PageFailures& failures) {
    failures.Report(why, kLastErrorKept);
    AbortAtDriver();
    // Also reached when OpenBlockFile failed, so a page need not be open here.
    if (DocumentPageOpen()) DropDocumentPage();
    *lost = true;
    return kStatusPage;
}

// A page that will not be accepted leaves no block file of the module's behind.
void DropBlockFile(const RasterPage& page) {
    // The addresses are compared, not the texts: Data equals g_blockFileName only for a page
    // ReceiveBlocks put together.
    if (page.Kind == kPageModuleFile && page.Data == g_blockFileName) DeleteIfThere(g_blockFileName);
}

// The blocks after the first, each written behind the last, into the block file;
// false when the page ended without one (the driver gave up, or *lost), the
// driver's last status in *status.
bool ReceiveBlocks(int32_t first, int* status, bool* lost, PageFailures& failures) {
    Failure why;
    auto abandon = [&] {
        *status = AbandonBlocks(why, lost, failures);
        return false;
    };
    uint32_t total = 0;
    do {
        // The block is written before the next ScanPage, because that call reuses the same
        // g_workPage record.
        if (!WriteDocumentData(&g_workPage, why)) return abandon();
        total += g_workPage.DataSize;
        *status = DriverTable().ScanPage(&g_workPage, g_parameters, first);
    } while (*status == kStatusBlock);
    // These three statuses end the page with its last block still in g_workPage. On another one
    // *lost stays false, so AcquirePage goes by the status itself.
    if (*status != kStatusPage && *status != kStatusSettingsChanged && *status != kStatusEndOfDocument) {
        // The driver gave up on the page: its partial file goes now.
        DropDocumentPage();
        return false;
    }
    if (!WriteDocumentData(&g_workPage, why)) return abandon();
    // DataSize becomes that of the whole page: for blocks of 1000, 1000 and 500 the loop has
    // summed 2000, and the last block's 500 makes 2500.
    g_workPage.DataSize += total;
    if (!CloseDocumentPage(&g_workPage, why)) return abandon();
    if (g_workPage.Kind != kPageDriverFile) g_workPage.Kind = kPageModuleFile;
    g_workPage.Data = g_blockFileName;
    return true;
}
}  // namespace

DriverParameter* PageRequestParameters() { return g_parameters; }
double RememberedDriverValue() { return g_remembered; }

void ReleasePage() {
    ScanRun& run = CurrentScanRun();
    if (!run.PageHeld) return;
    // The flag falls before EndPage is called, so a further call returns early.
    run.PageHeld = false;
    DriverTable().EndPage();
}

void AbortAtDriver() {
    DriverTable().AbortScan();
    CurrentScanRun().AbortSent = true;
}

int ScanOnePage(PageFailures& failures) {
    ScanRun& run = CurrentScanRun();
    run.FirstRequest = true;
    // Messages are dispatched while a page is under way, and the dialog code reads Step to tell a
    // request from an idle dialog. It therefore goes back to None after each phase, before the
    // result is looked at.
    run.Step = PagePhase::Requesting;
    int r = AcquirePage(&run.Page, failures);
    run.Step = PagePhase::None;
    if (r != 0) {
        YieldToScanDialog(nullptr);
        return r;
    }
    run.Step = PagePhase::Accepting;
    int accepted = AcceptPage(run.Page, failures);
    run.Step = PagePhase::None;
    ReleasePage();
    if (accepted) {
        // After a page that was not accepted FirstRequest stays true, and UpdateScanControls then
        // keeps OK disabled on the idle dialog.
        run.FirstRequest = false;
        if (HWND dialog = ScanDialogWindow()) {
            FillFileNameControl(dialog, IDC_FILE_NAME);
            SelectFormatInCombo(dialog, IDC_FILE_FORMAT, Settings().CurrentRasterFormat);
        }
    }
    YieldToScanDialog(nullptr);
    return 0;
}

int AcquirePage(RasterPage* page, PageFailures& failures) {
    ScanRun& run = CurrentScanRun();
    if (!OpenScanner()) return -1;
    int v;
    for (;;) {
        bool lost = false;
        int status = RequestPage(run.FirstRequest, page, &lost, failures);
        // RequestPage sets kNoDriverAnswer when the ScanProc refused the page; that mark is kept,
        // as the status returned with it did not come from the driver.
        if (run.LastDriverStatus != kNoDriverAnswer) run.LastDriverStatus = lost ? kStatusFailed : status;
        if (lost) {
            ReleasePage();
            return kPageLost;
        }
        if (status == kStatusPage) {
            v = 0;
        } else if (status == kStatusNoPage || status == kStatusStopped) {
            ReleasePage();
            return 1;
        } else if (status == kStatusSettingsChanged) {
            // 0 keeps the page just delivered, 1 goes round for a new request, and another value
            // leaves the loop and is returned. Unless the page is kept, it is released and its
            // file removed.
            v = static_cast<int>(ChangedSettingsDialog(ScanDialogWindow()));
            if (v != 0) {
                ReleasePage();
                DropBlockFile(*page);
                char pageFile[kPathBytes];
                if (page->Kind == kPageDriverFile && page->Data && CopyReadableText(pageFile, page->Data))
                    RemoveFile(pageFile);
            }
        } else if (status == kStatusEndOfDocument) {
            // The end of the document carries no page to accept.
            DropBlockFile(*page);
            v = kStatusEndOfDocument;
        } else {
            WriteLogLine(kLogError, StringId(IDS_DRIVER_STATUS), status);
            ReleasePage();
            return -1;
        }
        // Dispatching here lets a press of Stop reach the dialog before Run is tested below.
        PumpWaitingMessages();
        if (v != 1) break;
        // Stop pressed while the settings were in question: no new request.
        if (run.Run == RunPhase::Stopping) return 1;
    }
    if (Settings().AutoViewRemote) {
        // A page the list does not take, such as a gray one, leaves InView as it was.
        if (AddPageFile(*page)) run.InView = true;
    } else {
        run.InView = false;
    }
    return v;
}

int RequestPage(int32_t first, RasterPage* page, bool* lost, PageFailures& failures) {
    *lost = false;
    const ScanSettings& s = Settings();
    ScanRun& run = CurrentScanRun();
    // Cleared for each request, so no parameter of the last page is taken for this one's, and an
    // early return leaves the caller an all-zero page.
    memset(g_parameters, 0, sizeof g_parameters);
    memset(page, 0, sizeof *page);
    g_parameters[0].Id = kParamPreviousValue;
    // The value travels in whole thousandths, the rest cut off: 1.2345 goes out as 1234, and 1234
    // coming back is remembered as 1.234. A batch sends 0 instead.
    g_parameters[0].Value = s.BatchScan ? 0 : static_cast<int32_t>(g_remembered * 1000);
    // Set before PreparePage, so that ReleasePage still reaches EndPage when the preparation is
    // refused.
    run.PageHeld = true;
    run.LastDriverStatus = kStatusPage;
    int status = DriverTable().PreparePage(g_parameters, kDriverParameterCount);
    if (status != kStatusPage) return status;
    // A refusal is no page: nothing is accepted for it, and the page fails nothing.
    Failure why;
    // Runs between PreparePage and ScanPage, which are passed the same array: the ScanProc sees
    // the list as prepared, and the driver scans with what it leaves there.
    if (s.ScanProcSet && !RunScanProc(g_parameters, why)) {
        ReportFailure(why);
        run.LastDriverStatus = kNoDriverAnswer;
        return kStatusNoPage;
    }
    status = DriverTable().ScanPage(&g_workPage, g_parameters, first);
    if (status == kStatusBlock) {
        if (!OpenBlockFile(g_workPage, run.TempFileName, g_blockFileName, why))
            return AbandonBlocks(why, lost, failures);
        if (!ReceiveBlocks(first, &status, lost, failures)) return status;
    } else if (g_workPage.Kind != kPageDriverFile) {
        g_workPage.Kind = kPageInMemory;
    }
    // Looked up by Id, not taken from slot 0, since the driver and the ScanProc have both had the
    // array. Without a match the remembered value stays.
    for (const DriverParameter& p : g_parameters) {
        if (p.Id == kParamPreviousValue) {
            g_remembered = static_cast<uint32_t>(p.Value) * 0.001;
            break;
        }
    }
    *page = g_workPage;
    return status;
}

int OpenScanner() {
    ScanRun& run = CurrentScanRun();
    if (run.DriverOpen) return 1;
    if (!DriverTable().OpenScanner(ModuleInstance(), ScanDialogWindow(), Settings().SystemDir)) return 0;
    // Set only on success, so after a failure the next call tries the driver again.
    run.DriverOpen = true;
    return 1;
}

void CloseScanner() {
    ScanRun& run = CurrentScanRun();
    if (!run.DriverOpen) return;
    DriverTable().CloseScanner();
    run.DriverOpen = false;
}

// buffer must hold 2048 bytes: two texts of up to 1024 each, the second starting at offset 1024.
void GetDriverVersionTexts(char* buffer) {
    if (OpenScanner()) {
        DriverTable().GetVersion(buffer, buffer + 1024);
        CloseScanner();
    } else {
        CopyTextN(buffer, 1024, LoadMessageString(IDS_UNKNOWN));
        CopyTextN(buffer + 1024, 1024, LoadMessageString(IDS_UNKNOWN));
    }
}
