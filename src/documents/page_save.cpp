#include "page_save.h"

#include <windows.h>

#include <cstring>

#include "imgserv/external_save.h"
#include "settings/format_list.h"
#include "naming/path_completion.h"
#include "documents/document_page.h"
#include "documents/replace_file.h"
#include "raster/cals_header.h"
#include "raster/raster_writer.h"
#include "raster/tiff_header.h"
#include "settings/settings.h"
#include "support/copy_text.h"
#include "support/file_handle.h"
#include "support/file_ops.h"
#include "support/log.h"
#include "support/messages.h"
#include "support/path_text.h"
#include "support/readable_memory.h"
#include "support/string_ids.h"
#include "support/wait_cursor.h"

namespace {
constexpr uint32_t kPiece = 16384;


uint32_t HeaderBytes(int32_t format) {
    switch (format) {
        case kFormatCals: return kCalsHeaderBytes;
        case kFormatTiffG4: return kTiffG4HeaderBytes;
        default: return kTiffGrayHeaderBytes;
    }
}

// The page's file name buffer takes the name its file now has, where it can.
void StoreFinalName(RasterPage* page, const char* path) {
    size_t n = strlen(path) + 1;
    if (n <= 129 && WritableRange(page->Data, n)) memcpy(page->Data, path, n);
}

// A page file the module wrote in the page's default format, written again
// under name in the requested one: the data stays, the header changes.
Failure ReadFailed(const char* path) { return MakeFailure(FailureCode::CannotRead, IDS_READ_FAILED_NAMED, path); }

int RewrapPageFile(RasterPage* page, const char* source, char* name, int multipage, int32_t format, Failure& why,
                   ChooseOtherName choose) {
    FileHandle in(CreateFileA(source, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!in.Ok()) return FailWith(why, ReadFailed(source));
    uint32_t skip = HeaderBytes(DefaultRasterFormat(page));
    LARGE_INTEGER size{};
    // The page file goes once rewritten: without its size nothing is rewritten or deleted.
    if (!GetFileSizeEx(in.Get(), &size) || size.QuadPart <= skip || size.QuadPart - skip > 0xFFFFFFFFLL)
        return FailWith(why, ReadFailed(source));
    RasterPage stored = *page;
    // The file holds the data in file order already.
    if (stored.BitLayout == kLayoutBilevelReversed) stored.BitLayout = kLayoutBilevel;
    stored.DataSize = static_cast<uint32_t>(size.QuadPart - skip);
    LARGE_INTEGER at;
    at.QuadPart = skip;
    if (!SetFilePointerEx(in.Get(), at, nullptr, FILE_BEGIN)) return FailWith(why, MakeFailure(FailureCode::Untold));
    if (!OpenDocumentPage(&stored, name, multipage, format, why, choose)) return 0;
    static uint8_t piece[kPiece];
    for (uint32_t done = 0; done < stored.DataSize;) {
        DWORD want = stored.DataSize - done < kPiece ? stored.DataSize - done : kPiece, got = 0;
        if (!ReadFile(in.Get(), piece, want, &got, nullptr) || got != want) {
            why = ReadFailed(source);
            DropDocumentPage();
            return 0;
        }
        if (!WriteDocumentBytes(piece, got, why)) return 0;
        done += got;
    }
    // Closed before the page file goes: an open file cannot be deleted.
    in.Close();
    if (!CloseDocumentPage(nullptr, why)) return 0;
    RemoveFile(source);
    char full[kPathBytes];
    CompleteFilePath(name, full, Settings().CurrentSaveExt);
    StoreFinalName(page, full);
    return 1;
}

Failure CannotOpen(const char* path) { return MakeFailure(FailureCode::CannotOpen, IDS_CANNOT_OPEN_OUTPUT, path); }

// Moves the page file onto path, which may exist: the old file goes only when the new one is there.
bool PutPageFileAt(const char* pageFile, const char* path) {
    if (MoveFileExA(pageFile, path, MOVEFILE_REPLACE_EXISTING)) return true;
    char standIn[kPathBytes];
    return StandInBeside(path, standIn) && CopyFileData(pageFile, standIn) && SwapIn(standIn, path);
}
// Where the last save kept a page it could not add to its document.
char g_keptApart[kPathBytes];

// A page kept after a failed conversion or append gets the extension of what
// it holds (its built-in default format); the log says where it lies, unless the
// caller tells (what is null).
void KeepPageFile(const RasterPage* page, const char* work, const char* what) {
    const char* ext = DefaultRasterFormat(page) == kFormatCals ? "MIL" : "TIF";
    char kept[kPathBytes];
    CopyText(kept, work);
    *ExtensionOf(kept) = '\0';
    AppendText(kept, ".");
    AppendText(kept, ext);
    if (strcmp(kept, work) != 0 && PathExists(kept)) {
        CopyText(kept, work);
        *FilePartOf(kept) = '\0';
        if (!MakeTempFileName(kept, ext)) CopyText(kept, work);
    }
    if (strcmp(kept, work) != 0 && !MoveFileExA(work, kept, 0)) CopyText(kept, work);
    CopyText(g_keptApart, kept);
    if (what) WriteLogLine(kLogError, "%s failed; the page is kept in %s.", what, kept);
}
}  // namespace

const char* PageKeptApart() { return g_keptApart; }

int SaveRasterPage(RasterPage* page, char* name, int multipage, int32_t format, Failure& why, ChooseOtherName choose) {
    g_keptApart[0] = '\0';
    if (format == kFormatPageDefault) format = DefaultRasterFormat(page);
    if (!Settings().ImageIgnore && format < 1000)
        return SaveInExternalFormat(page, name, multipage, format, why, choose);
    return SaveInBuiltInFormat(page, name, multipage, format, why, choose);
}

int SaveReplacing(RasterPage* page, const char* target, const char* folder, int multipage, int32_t format,
                  Failure& why, ChooseOtherName choose) {
    char standIn[kPathBytes];
    if (!FreeNameIn(folder, "TMP", standIn)) return FailWith(why, CannotOpen(target));
    if (!SaveRasterPage(page, standIn, multipage, format, why, choose)) return 0;
    if (SwapIn(standIn, target)) {
        if (page->Kind != kPageInMemory && page->Data && _stricmp(static_cast<char*>(page->Data), standIn) == 0)
            CopyTextN(static_cast<char*>(page->Data), 129, target);
        return 1;
    }
    return FailWith(why, CannotOpen(target));
}

int SaveInBuiltInFormat(RasterPage* page, char* name, int multipage, int32_t format, Failure& why,
                        ChooseOtherName choose) {
    WaitCursor cursor;
    if (format == kFormatPageDefault) format = DefaultRasterFormat(page);
    switch (page->Kind) {
        case kPageInMemory:
            // A page without lines or columns, or grayscale data that is not its lines, is no page.
            if (!page->Width || !page->Height ||
                (page->BitLayout == kLayoutGray &&
                 static_cast<uint64_t>(page->Width) * page->Height != page->DataSize))
                return FailWith(why, MakeFailure(FailureCode::Refused, IDS_INVALID_FORMAT));
            if (!OpenDocumentPage(page, name, multipage, format, why, choose)) return 0;
            if (!WriteDocumentData(nullptr, why)) return 0;  // the writer has already let the file go
            return CloseDocumentPage(nullptr, why);
        case kPageModuleFile:
        case kPageDriverFile:
            return PlacePageFile(page, name, multipage, format, why, choose);
        default:
            return 1;
    }
}

int PlacePageFile(RasterPage* page, char* name, int multipage, int32_t format, Failure& why, ChooseOtherName choose) {
    int32_t requested = format == kFormatPageDefault ? DefaultRasterFormat(page) : format;
    if (!CheckRasterFormat(page, requested, why)) return 0;
    char pageFile[kPathBytes];
    if (!ReadPageFileName(page, pageFile, why)) return 0;
    if (!PathExists(pageFile)) {
        char missing[130];
        CopyText(missing, pageFile);
        FileExists(missing, 0);
        return FailWith(why, ReadFailed(missing));
    }
    // A file the module wrote is in the page's default format; so that its name
    // never hides another format, it is written again in the one requested.
    if (!multipage && page->Kind == kPageModuleFile && requested != DefaultRasterFormat(page) && requested >= 1000)
        return RewrapPageFile(page, pageFile, name, multipage, requested, why, choose);

    char path[kPathBytes];
    CompleteFilePath(name, path, Settings().CurrentSaveExt);
    if (multipage) return AppendToMultipageFile(pageFile, path) ? 1 : FailWith(why, MakeFailure(FailureCode::Untold));
    if (PathExists(path) && Settings().AutoName) {
        // The file is placed as it lies, whatever type is picked.
        if (!choose || !choose(page, path, nullptr)) return FailWith(why, MakeFailure(FailureCode::Declined));
        CopyTextN(name, 129, path);
    }
    if (PathExists(path)) {
        if (!PutPageFileAt(pageFile, path)) return FailWith(why, CannotOpen(path));
        StoreFinalName(page, path);
        return 1;
    }
    if (RenameFile(pageFile, path)) {
        StoreFinalName(page, path);
        return 1;
    }
    if (CopyFileData(pageFile, path)) return 1;
    return FailWith(why, CannotOpen(path));
}

int SaveInExternalFormat(RasterPage* page, char* name, int multipage, int32_t format, Failure& why,
                         ChooseOtherName choose) {
    WaitCursor cursor;
    const ScanSettings& s = Settings();
    char work[kPathBytes];
    if (!multipage) {
        CompleteFilePath(name, work, s.CurrentSaveExt);
        if (!SaveInBuiltInFormat(page, work, 0, kFormatPageDefault, why, choose)) return 0;
        if (ConvertToExternalFormat(work, format, s.RasterRotation, s.Mirror, s.Invert)) return 1;
        // Logged where the page is kept.
        why = MakeFailure(FailureCode::Untold);
        KeepPageFile(page, work, "Conversion");
        return 0;
    }
    bool ownWorkFile = page->Kind == kPageInMemory;
    if (ownWorkFile) {
        CopyText(work, s.SavePath);
        if (!MakeTempFileName(work, "TMP")) return FailWith(why, MakeFailure(FailureCode::NoTempName, IDS_NO_TEMP_NAME));
        if (!SaveInBuiltInFormat(page, work, 1, kFormatPageDefault, why, choose)) return 0;
    } else if (!ReadPageFileName(page, work, why)) {
        return 0;
    }
    char destination[kPathBytes];
    CompleteFilePath(name, destination, s.CurrentSaveExt);
    bool existed = PathExists(destination);
    if (!AppendToMultipageFile(work, destination)) {
        why = MakeFailure(FailureCode::Untold);
        // What a failed append created holds no page: the page is in the work file.
        if (!existed && PathExists(destination)) RemoveFile(destination);
        // The document's owner tells where the page is, as for a page of a built-in format.
        if (ownWorkFile) KeepPageFile(page, work, nullptr);
        else CopyText(g_keptApart, work);
        return 0;
    }
    RemoveFile(work);
    return 1;
}

bool ReadPageFileName(const RasterPage* page, char (&out)[kPathBytes], Failure& why) {
    if (CopyReadableText(out, page->Data)) return true;
    why = ReadFailed(out);
    return false;
}
