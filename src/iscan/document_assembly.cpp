#include "document_assembly.h"

#include <windows.h>

#include "abi/module_control_ids.h"
#include "dialogs/auto_name.h"
#include "dialogs/failure_report.h"
#include "dialogs/file_dialogs.h"
#include "dialogs/message_boxes.h"
#include "documents/deskew_page.h"
#include "documents/multipage_document.h"
#include "documents/page_save.h"
#include "host/host_suite.h"
#include "iscan/host_review.h"
#include "iscan/scan_controls.h"
#include "iscan/scan_parameters.h"
#include "iscan/scan_state.h"
#include "naming/path_completion.h"
#include "settings/settings.h"
#include "support/copy_text.h"
#include "support/log.h"
#include "support/messages.h"
#include "support/string_ids.h"

namespace {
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
    return HandToReview(CurrentScanRun().TargetFileName, 1661);
}

// The document ended before its last page: the operator learns where its pages
// are, in one box and one log line; the host is not told of a document. pageAt:
// where the page that could not join lies, null when it reached no disk.
void ReportIncompleteDocument(int pages, const char* pageAt, const char* document) {
    ScanRun& run = CurrentScanRun();
    if (pageAt && pages == 0 && lstrcmpiA(pageAt, run.TargetFileName) == 0) {
        // Nothing gathered yet: the page stays under the document's name.
        WriteLogLine(kLogError, StringId(IDS_FIRST_PAGE_ALONE), run.TargetFileName);
        ShowError(StringId(IDS_FIRST_PAGE_ALONE), run.TargetFileName);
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
    if (pages > 0) CopyText(placed, PlaceDocument(&run.Document, run.TargetFileName));
    if (pageAt) {
        WriteLogLine(kLogError, StringId(IDS_DOCUMENT_INCOMPLETE), pages + 1, page, pages, placed);
        ShowError(StringId(IDS_DOCUMENT_INCOMPLETE), pages + 1, page, pages, placed);
    } else if (pages > 0) {
        // The save has said why; this says where the pages before it are.
        WriteLogLine(kLogError, StringId(IDS_PAGE_NOT_SAVED), pages + 1, pages, placed);
        ShowError(StringId(IDS_PAGE_NOT_SAVED), pages + 1, pages, placed);
    }
}
}  // namespace

void BeginDocument(DocumentUnderWay* document) {
    ScanRun& run = CurrentScanRun();
    document->Target[0] = '\0';
    document->Complete = true;
    run.DocumentPages = 0;
    run.Document.InWorkFile = false;
}

void TakeWrittenPage(DocumentUnderWay* document) {
    const ScanSettings& s = Settings();
    ScanRun& run = CurrentScanRun();
    int32_t& pages = run.DocumentPages;  // only pages that reached the disk count
    // A new document's first page replaced the one this dialog placed last.
    if (pages == 0 && lstrcmpiA(run.TargetFileName, run.LastDocument) == 0) run.LastDocument[0] = '\0';
    Failure why;
    // A page that lies elsewhere after deskewing is still a written page of its document.
    if (s.AutoDeskew && !DeskewPage(run.TargetFileName, s.CurrentRasterFormat, why)) ReportFailure(why);
    // A single page is its document already, at its place.
    if (!s.Multipage || GatherPage(&run.Document, run.TargetFileName, pages)) {
        if (pages == 0) CopyText(document->Target, run.TargetFileName);
        ++pages;
        return;
    }
    char pageAt[129];
    CopyText(pageAt, run.TargetFileName);
    ReportIncompleteDocument(pages, pageAt, pages ? document->Target : run.TargetFileName);
    document->Complete = false;
}

void LoseFailedPage(DocumentUnderWay* document) {
    // A host format's save may have kept the page apart, whole.
    char kept[129] = "";
    CopyText(kept, PageKeptApart());
    ReportIncompleteDocument(CurrentScanRun().DocumentPages, kept[0] ? kept : nullptr, document->Target);
    document->Complete = false;
}

void FinishDocument(const DocumentUnderWay& document, char* lastSaved, int* runPages) {
    const ScanSettings& s = Settings();
    ScanRun& run = CurrentScanRun();
    int pages = run.DocumentPages;
    if (pages > 0 && document.Complete && PlaceDocument(&run.Document, run.TargetFileName) == run.TargetFileName) {
        CopyText(run.LastDocument, run.TargetFileName);
        CopyTextN(lastSaved, 129, run.TargetFileName);
        *runPages += pages;
        int32_t review = OfferForReview(pages);
        FileSpecification fileSpec;
        SpecificationOfTarget(run.TargetFileName, &fileSpec);
        NotifyHostScanComplete(review, &fileSpec, pages, 1);
    }
    // A written document never lends its name to the next one.
    if (pages > 0 && s.AutoName) {
        char scratch[129] = "";
        Failure why;
        if (!NextAutoName(run.FirstSide, scratch, why)) ReportFailure(why);
        if (!CompleteWholePath(s.FileName, run.TargetFileName, s.CurrentSaveExt, why)) ReportFailure(why);
        if (HWND dialog = ScanDialogWindow()) FillFileNameControl(dialog, IDC_FILE_NAME);
    }
}
