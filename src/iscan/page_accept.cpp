#include "page_accept.h"

#include <windows.h>

#include <cstring>

#include "integration/custom_procs.h"
#include "iscan/page_files.h"
#include "iscan/scan_sequence.h"
#include "iscan/scan_state.h"
#include "naming/file_dialogs.h"
#include "naming/format_settings.h"
#include "naming/name_template.h"
#include "raster/raster_save.h"
#include "scn/service.h"
#include "settings/settings.h"
#include "support/copy_text.h"
#include "support/file_ops.h"
#include "support/readable_memory.h"
#include "support/wait_cursor.h"

namespace {
uint16_t g_pageCounter;

int Fail(int32_t code) {
    SetLastErrorCode(code);
    return 0;
}

// FileName rebuilt from the template, then handed out into out and advanced.
bool RebuildAndAdvance(char* out) {
    ScanSettings& s = Settings();
    BuildNameFromTemplate(s.FileName, s.FileTemplate, s.TemplateValues);
    return NextAutoName(CurrentScanState().bFirstSide, out) != 0;
}

// Lower-cases both fields in place, as every template test does.
bool MatchesTemplate() {
    ScanSettings& s = Settings();
    return NameMatchesTemplate(s.FileName, s.FileTemplate) != 0;
}
}  // namespace

uint16_t PageCounter() { return g_pageCounter; }

int AcceptPage() {
    WaitCursor cursor;
    ScanSettings& s = Settings();
    ScanState& st = CurrentScanState();
    char name[129], spare[129];
    CopyText(name, s.FileName);
    if (!s.BatchScan) {
        CompleteFilePath(name, st.TargetFileName, s.CurrentSaveExt);
        // An existing document is replaced only when the user says so; with
        // AutoName on the save itself asks.
        if (!s.AutoName && GetFileAttributesA(st.TargetFileName) != INVALID_FILE_ATTRIBUTES) {
            char chosen[129];
            CopyText(chosen, st.TargetFileName);
            if (!ShowSaveAsDialog(chosen, 1, 1)) return 1;
            CopyText(st.TargetFileName, chosen);
        }
    } else if (!s.AutoName) {
        if (!NextAutoName(st.bFirstSide, name)) return Fail(8);
        CompleteFilePath(name, st.TargetFileName, s.CurrentSaveExt);
    } else {
        if (!MatchesTemplate() && !RebuildAndAdvance(spare)) return Fail(8);
        CompleteFilePath(name, st.TargetFileName, s.CurrentSaveExt);
    }

    RasterPage& page = LastPage();
    if (!SaveRasterPage(&page, st.TargetFileName, s.Multipage, s.CurrentRasterFormat)) return Fail(9);
    if (s.Multipage) st.bMultipageOpen = 1;
    if (st.bMultipageOpen) ++g_pageCounter;
    if (s.AcceptProcSet && !RunAcceptProc(st.TargetFileName, g_pageCounter)) return Fail(10);
    page.DataSize = 0;
    ClearPageFileList();
    st.bInView = 0;

    if (s.AutoName) {
        if (!s.BatchScan) {
            bool ok;
            if (MatchesTemplate()) {
                ok = NextAutoName(st.bFirstSide, name) != 0;
            } else {
                CopyText(name, s.FileName);
                ok = RebuildAndAdvance(spare);
            }
            if (!ok) return Fail(8);
        } else if (!MatchesTemplate()) {
            if (!RebuildAndAdvance(name)) return Fail(8);
            CompleteFilePath(name, st.TargetFileName, s.CurrentSaveExt);
        }
    }
    if (!s.AutoName || !s.BatchScan) SplitPathIntoSettings(st.TargetFileName);
    return 1;
}

int RejectPage() {
    RasterPage& page = LastPage();
    page.DataSize = 0;
    ClearPageFileList();
    CurrentScanState().bInView = 0;
    if (Settings().RejectProcSet && !RunRejectProc()) return Fail(10);
    if (page.Kind == kPageModuleFile && page.Data) {
        // A name cut short would name another file.
        char name[130];
        if (CopyReadableText(name, page.Data) && FileExists(name, 0)) RemoveFile(name);
    }
    return 1;
}
