#include "document_page.h"

#include <windows.h>

#include <cstring>

#include "documents/replace_file.h"
#include "naming/path_completion.h"
#include "raster/raster_writer.h"
#include "settings/format_list.h"
#include "settings/settings.h"
#include "support/copy_text.h"
#include "support/file_ops.h"
#include "support/path_text.h"
#include "support/string_ids.h"
#include "support/wait_cursor.h"

namespace {
struct DocumentPage {
    char fileName[kPathBytes];   // the document's full name
    char writeName[kPathBytes];  // what is being written: the document, or a stand-in beside it
    bool appending;              // behind earlier pages of an existing file
    bool replacing;              // writeName takes fileName's place when complete
};
DocumentPage g_page;

// Undoes what this page did to the disk; earlier pages and documents stay.
void Abandon() {
    DocumentPage& d = g_page;
    if (d.appending) CutRasterPage();
    CloseRasterTarget();
    if (!d.appending) RemoveFile(d.writeName);
}

// Why the writer failed; the thread's last error is still the failed call's.
Failure FaultOf(RasterFault fault) {
    if (fault == IDS_SEEK_FAILED) return MakeFailure(FailureCode::CannotSeek, fault, g_page.fileName);
    if (fault == kRasterUntold) return MakeFailure(FailureCode::Untold);
    return MakeFailure(FailureCode::CannotWrite, fault);
}

// The document's full name from path; the page is written under it unless replacing.
void SetWriteNames(const char* path) {
    DocumentPage& d = g_page;
    if (!GetFullPathNameA(path, kPathBytes, d.fileName, nullptr)) CopyText(d.fileName, path);
    CopyText(d.writeName, d.fileName);
}
}  // namespace

int CheckRasterFormat(const RasterPage* page, int32_t format, Failure& why) {
    if (format == kFormatPageDefault) return 1;
    if (format < 1000) return FailWith(why, MakeFailure(FailureCode::Refused, IDS_EXTERNAL_FORMAT));
    if (page && page->BitLayout == kLayoutGray && format != kFormatTiffGray)
        return FailWith(why, MakeFailure(FailureCode::Refused, IDS_GRAY_FORMAT));
    return 1;
}

bool DocumentPageOpen() { return RasterFileOpen(); }

int OpenDocumentPage(const RasterPage* page, char* name, int multipage, int32_t format, Failure& why,
                     ChooseOtherName choose) {
    DocumentPage& d = g_page;
    // One page at a time: the caller's own state, nothing to tell a user.
    if (RasterFileOpen()) return FailWith(why, MakeFailure(FailureCode::Untold));
    WaitCursor cursor;
    if (format == kFormatPageDefault) format = DefaultRasterFormat(page);
    if (!CheckRasterFormat(page, format, why)) return 0;
    RasterPage stored;
    if (page) stored = *page;
    else memset(&stored, 0, sizeof stored);
    d.appending = d.replacing = false;

    char path[kPathBytes];
    CompleteFilePath(name, path, Settings().CurrentSaveExt);
    SetWriteNames(path);
    // The open itself tells whether the file is there: each lookup of a name
    // that is not there reads the whole directory under Wine.
    bool opened = false, exists = false;
    if (multipage) {
        opened = d.appending = OpenRasterTarget(d.fileName, RasterOpen::Append);
        DWORD error = opened ? 0 : GetLastError();
        exists = opened || (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND);
    }
    if (!exists) {
        opened = OpenRasterTarget(d.fileName, RasterOpen::CreateNew);
        DWORD error = opened ? 0 : GetLastError();
        exists = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
    }
    if (exists && !multipage) {
        if (Settings().AutoName) {
            // The question may change the format too: to a type picked there that can hold the page.
            if (!choose || !choose(page, path, &format)) return FailWith(why, MakeFailure(FailureCode::Declined));
            CopyTextN(name, 129, path);
            SetWriteNames(path);
        }
        // The old file is replaced only once the new one is complete.
        d.replacing = PathExists(path);
        if (d.replacing) opened = StandInBeside(d.fileName, d.writeName) && OpenRasterTarget(d.writeName, RasterOpen::Create);
        else opened = OpenRasterTarget(d.fileName, RasterOpen::Create);
    }
    if (!opened) return FailWith(why, MakeFailure(FailureCode::CannotOpen, IDS_CANNOT_OPEN_OUTPUT, d.fileName));
    if (!StartRasterPage(stored, format)) {
        why = MakeFailure(FailureCode::CannotSeek, IDS_SEEK_FAILED, d.fileName);
        // Closed at once, so the next open works; an existing document keeps its pages.
        CloseRasterTarget();
        if (!d.appending) RemoveFile(d.writeName);
        return 0;
    }
    if (RasterFault fault = WriteFirstHeader()) {
        why = FaultOf(fault);
        Abandon();
        return 0;
    }
    return 1;
}

int WriteDocumentData(const RasterPage* page, Failure& why) {
    if (!RasterFileOpen()) return FailWith(why, MakeFailure(FailureCode::Untold));
    WaitCursor cursor;
    if (WriteRasterData(page)) return 1;
    why = MakeFailure(FailureCode::CannotWrite, IDS_RASTER_DATA_FAILED);
    Abandon();
    return 0;
}

int WriteDocumentBytes(const void* data, uint32_t bytes, Failure& why) {
    if (!RasterFileOpen()) return FailWith(why, MakeFailure(FailureCode::Untold));
    if (WriteRasterBytes(data, bytes)) return 1;
    why = MakeFailure(FailureCode::CannotWrite, IDS_RASTER_DATA_FAILED);
    Abandon();
    return 0;
}

int CloseDocumentPage(const RasterPage* page, Failure& why) {
    DocumentPage& d = g_page;
    if (!RasterFileOpen()) return FailWith(why, MakeFailure(FailureCode::Untold));
    WaitCursor cursor;
    if (page) {
        if (RasterFault fault = FinishRasterPage(*page)) {
            why = FaultOf(fault);
            Abandon();
            return 0;
        }
    }
    if (!CloseRasterTarget()) {
        why = MakeFailure(FailureCode::CannotWrite, IDS_RASTER_DATA_FAILED);
        if (!d.appending) RemoveFile(d.writeName);
        return 0;
    }
    if (d.replacing && !SwapIn(d.writeName, d.fileName))
        return FailWith(why, MakeFailure(FailureCode::CannotOpen, IDS_CANNOT_OPEN_OUTPUT, d.fileName));
    return 1;
}

int DropDocumentPage() {
    if (!RasterFileOpen()) return 0;
    WaitCursor cursor;
    Abandon();
    return 1;
}
