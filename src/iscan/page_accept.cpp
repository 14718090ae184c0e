#include "page_accept.h"

#include <windows.h>

#include <cstring>

#include "integration/custom_procs.h"
#include "iscan/page_files.h"
#include "iscan/scan_state.h"
#include "dialogs/auto_name.h"
#include "dialogs/failure_report.h"
#include "dialogs/file_dialogs.h"
#include "naming/format_settings.h"
#include "naming/name_template.h"
#include "naming/path_completion.h"
#include "documents/page_save.h"
#include "service/service_state.h"
#include "settings/settings.h"
#include "support/copy_text.h"
#include "support/file_ops.h"
#include "support/messages.h"
#include "support/string_ids.h"
#include "support/readable_memory.h"
#include "support/wait_cursor.h"

namespace {
uint16_t g_pageCounter;
PageFate g_fate;


// LastError takes code and why is told. A page already written stays on disk and
// in its document, so what fails after that is told at once, not kept as the page's failure.
int Fail(const Failure& why, int32_t code, PageFailures& failures) {
    if (g_fate == PageFate::Written) {
        ReportFailure(why, code);
    } else {
        g_fate = PageFate::Failed;
        failures.Report(why, code);
    }
    return 0;
}

// The user kept the existing file: the scan names no target, so that neither the
// host nor the hand-over at the closing call takes the earlier document for it.
int Decline() {
    g_fate = PageFate::Declined;
    CurrentScanRun().TargetFileName[0] = '\0';
    return 1;
}

// The first page of a document never joins an existing file: the user picks
// another name or agrees to replace it. false: declined. *replace: the chosen
// file exists and goes once the new page is complete.
bool ChooseDocumentTarget(bool* replace) {
    ScanRun& st = CurrentScanRun();
    *replace = false;
    if (!Settings().Multipage || DocumentPageCount() != 0 || !PathExists(st.TargetFileName)) return true;
    char chosen[129];
    CopyText(chosen, st.TargetFileName);
    if (!ShowSaveAsDialog(chosen, 1, 1)) return false;
    CopyText(st.TargetFileName, chosen);
    *replace = PathExists(st.TargetFileName);
    return true;
}

// FileName rebuilt from the template, then handed out into out and advanced.
bool RebuildAndAdvance(char* out, Failure& why) {
    ScanSettings& s = Settings();
    BuildNameFromTemplate(s.FileName, s.FileTemplate, s.TemplateValues);
    return NextAutoName(CurrentScanRun().FirstSide, out, why) != 0;
}

// Lower-cases both fields in place, as every template test does.
bool MatchesTemplate() {
    ScanSettings& s = Settings();
    return NameMatchesTemplate(s.FileName, s.FileTemplate) != 0;
}
}  // namespace

uint16_t PageCounter() { return g_pageCounter; }
PageFate LastPageFate() { return g_fate; }

int AcceptPage(RasterPage& page, PageFailures& failures) {
    WaitCursor cursor;
    ScanSettings& s = Settings();
    ScanRun& st = CurrentScanRun();
    char name[129], spare[129];
    Failure why;
    g_fate = PageFate::Nothing;
    CopyText(name, s.FileName);
    bool replace = false;
    // Every page of a document goes to the target its first page fixed: a name completed
    // anew (another extension, a name without one) could be an earlier document.
    if (s.Multipage && DocumentPageCount() != 0) {
        // The target stays.
    } else if (!s.BatchScan) {
        if (!CompleteWholePath(name, st.TargetFileName, s.CurrentSaveExt, why))
            return Fail(why, kErrorSave, failures);
        // An existing document is replaced only when the user says so; with
        // AutoName on the save itself asks.
        if (!s.AutoName && !s.Multipage && PathExists(st.TargetFileName)) {
            char chosen[129];
            CopyText(chosen, st.TargetFileName);
            if (!ShowSaveAsDialog(chosen, 1, 1)) return Decline();
            CopyText(st.TargetFileName, chosen);
        }
    } else if (!s.AutoName) {
        // The first page's Save As names the document.
        if (!NextAutoName(st.FirstSide, name, why)) return Fail(why, kErrorNaming, failures);
        if (!CompleteWholePath(name, st.TargetFileName, s.CurrentSaveExt, why))
            return Fail(why, kErrorSave, failures);
    } else {
        if (!MatchesTemplate() && !RebuildAndAdvance(spare, why)) return Fail(why, kErrorNaming, failures);
        if (!CompleteWholePath(name, st.TargetFileName, s.CurrentSaveExt, why))
            return Fail(why, kErrorSave, failures);
    }
    if (!ChooseDocumentTarget(&replace)) return Decline();

    bool hasPage = page.Kind == kPageInMemory || page.Kind == kPageModuleFile || page.Kind == kPageDriverFile;
    if (!(replace ? SaveReplacing(&page, st.TargetFileName, s.SavePath, s.Multipage, s.CurrentRasterFormat, why,
                                  AskForOtherName)
                  : SaveRasterPage(&page, st.TargetFileName, s.Multipage, s.CurrentRasterFormat, why,
                                   AskForOtherName))) {
        // A failed save leaves nothing of its own: a file there is an earlier document.
        if (PathExists(st.TargetFileName)) st.TargetFileName[0] = '\0';
        return Fail(why, kErrorSave, failures);
    }
    if (hasPage) g_fate = PageFate::Written;
    if (s.Multipage) st.CountingPages = true;
    if (st.CountingPages) ++g_pageCounter;
    if (s.AcceptProcSet && !RunAcceptProc(st.TargetFileName, g_pageCounter, why))
        return Fail(why, kErrorCustomProc, failures);
    page.DataSize = 0;
    ClearPageFileList();
    st.InView = false;

    if (s.AutoName) {
        if (!s.BatchScan) {
            bool ok;
            if (MatchesTemplate()) {
                ok = NextAutoName(st.FirstSide, name, why) != 0;
            } else {
                CopyText(name, s.FileName);
                ok = RebuildAndAdvance(spare, why);
            }
            if (!ok) return Fail(why, kErrorNaming, failures);
        } else if (!MatchesTemplate()) {
            if (!RebuildAndAdvance(name, why)) return Fail(why, kErrorNaming, failures);
            if (!CompleteWholePath(name, st.TargetFileName, s.CurrentSaveExt, why))
                return Fail(why, kErrorNaming, failures);
        }
    }
    if (!s.AutoName || !s.BatchScan) SplitPathIntoSettings(st.TargetFileName);
    return 1;
}

int RejectPage(RasterPage& page) {
    page.DataSize = 0;
    ClearPageFileList();
    CurrentScanRun().InView = false;
    Failure why;
    PageFailures atOnce(false);
    if (Settings().RejectProcSet && !RunRejectProc(why)) return Fail(why, kErrorCustomProc, atOnce);
    if (page.Kind == kPageModuleFile && page.Data) {
        // A name cut short would name another file.
        char name[130];
        if (CopyReadableText(name, page.Data) && FileExists(name, 0)) RemoveFile(name);
    }
    return 1;
}
