/*
 * Keeps a growable list of page files on disk: a page that is not gray is written as Group 4 TIFF
 * under a fresh temporary name in the save folder and gets one entry, and clearing the list
 * deletes those files. A pointer from PageFiles holds only until the next add or clear, since both
 * can move or free the block.
 */
#include "page_files.h"

#include <windows.h>

#include <cstring>

#include "dialogs/failure_report.h"
#include "iscan/scan_state.h"
#include "settings/format_list.h"
#include "documents/page_save.h"
#include "settings/settings.h"
#include "support/copy_text.h"
#include "support/file_ops.h"
#include "support/mem_blocks.h"
#include "support/messages.h"
#include "support/string_ids.h"

namespace {
PageFileEntry* g_list;
int g_count;

Failure NoTempName() { return MakeFailure(FailureCode::NoTempName, IDS_NO_TEMP_NAME); }

// A page the list cannot take fails nothing of the run: why is told at once.
int Unlisted(const Failure& why) {
    ReportFailure(why);
    return 0;
}
}  // namespace

int PageFileCount() { return g_count; }
const PageFileEntry* PageFiles() { return g_list; }

int AddPageFile(RasterPage page) {
    // Group 4 codes bilevel pixels only, so a gray page is passed over without a message.
    if (page.BitLayout == kLayoutGray) return 0;
    char name[129];
    CopyText(name, Settings().SavePath);
    if (!MakeTempFileName(name, LoadMessageString(IDS_TMP_EXT))) return Unlisted(NoTempName());
    // The list gets a copy of a page in a file: the page keeps its own file and name.
    char copy[129] = "";
    Failure why;
    if (page.Kind == kPageModuleFile || page.Kind == kPageDriverFile) {
        char source[kPathBytes];
        if (!ReadPageFileName(&page, source, why)) return Unlisted(why);
        CopyText(copy, Settings().SavePath);
        if (!MakeTempFileName(copy, LoadMessageString(IDS_TMP_EXT)) || !CopyFileData(source, copy))
            return Unlisted(NoTempName());
        // page was passed by value, so pointing Data at the local buffer leaves the caller's
        // record alone.
        page.Data = copy;
    }
    if (!SaveInBuiltInFormat(&page, name, 0, kFormatTiffG4, why)) {
        ReportFailure(why);
        if (PathExists(copy)) RemoveFile(copy);
        return 0;
    }
    // The result goes to a local first: on null, g_list and g_count still describe the earlier
    // entries.
    auto* grown = static_cast<PageFileEntry*>(GrowBlock(g_list, sizeof(PageFileEntry)));
    if (!grown) {
        OFSTRUCT of{};
        of.cBytes = sizeof of;
        OpenFile(name, &of, OF_DELETE);
        return 0;
    }
    g_list = grown;
    PageFileEntry& entry = g_list[g_count++];
    entry.Reserved = 0;
    CopyText(entry.FileName, name);
    entry.DeleteWhenCleared = 1;
    return 1;
}

int ClearPageFileList() {
    for (int i = 0; i < g_count; ++i)
        if (g_list[i].DeleteWhenCleared) RemoveFile(g_list[i].FileName);
    FreeBlock(g_list);
    // Null and zero go together, so the next AddPageFile starts a new list.
    g_list = nullptr;
    g_count = 0;
    return 1;
}
