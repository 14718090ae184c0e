#include "raster_writer.h"

#include <windows.h>

#include <cstring>

#include "settings/format_list.h"
#include "naming/path_completion.h"
#include "bit_reverse.h"
#include "cals_header.h"
#include "raster_file.h"
#include "tiff_header.h"
#include "settings/settings.h"
#include "support/copy_text.h"
#include "support/file_ops.h"
#include "support/log.h"
#include "support/messages.h"
#include "support/path_text.h"
#include "support/readable_memory.h"
#include "support/string_ids.h"
#include "support/wait_cursor.h"

namespace {
constexpr uint32_t kPiece = 16384;

struct RasterFileWriter {
    RasterFile file;
    RasterPage stored;
    int32_t format;
    uint32_t byteCount;
    char fileName[kPathBytes];   // the document's full name
    char writeName[kPathBytes];  // what is being written: the document, or a stand-in beside it
    uint32_t headerStart;        // where this page's header begins
    uint32_t offset;             // where the next data byte goes
    bool appending;              // behind earlier pages of an existing file
    bool replacing;              // writeName takes fileName's place when complete
};
RasterFileWriter g_writer;
uint8_t g_scratch[kPiece];

// Undoes what this page did to the disk; earlier pages and documents stay.
void Abandon() {
    RasterFileWriter& w = g_writer;
    if (w.appending) w.file.Truncate(w.headerStart);
    w.file.Close();
    if (!w.appending) RemoveFile(w.writeName);
}

int WriteRasterHeader(const RasterPage& page, int32_t format) {
    int32_t rotation = Settings().RasterRotation;
    switch (format) {
        case kFormatCals:
            if (WriteCalsHeader(g_writer.file, page, rotation)) return 1;
            ShowError(StringId(IDS_CALS_HEADER));
            return 0;
        case kFormatTiffG4:
            if (WriteTiffG4Header(g_writer.file, page, rotation)) return 1;
            ShowError(StringId(IDS_TIFF_HEADER));
            return 0;
        case kFormatTiffGray:
            if (WriteTiffGrayHeader(g_writer.file, page, rotation)) return 1;
            ShowError(StringId(IDS_TIFF_HEADER));
            return 0;
        default:
            ShowError(StringId(IDS_INVALID_FORMAT));
            return 0;
    }
}


// The document's full name from path; the page is written under it unless replacing.
void SetWriteNames(const char* path) {
    RasterFileWriter& w = g_writer;
    if (!GetFullPathNameA(path, kPathBytes, w.fileName, nullptr)) CopyText(w.fileName, path);
    CopyText(w.writeName, w.fileName);
}

// A free name in the directory of path, for writing beside it.
bool StandInName(const char* path, char* out) {
    char directory[kPathBytes] = "";
    CopyText(directory, path);
    *FilePartOf(directory) = '\0';
    if (!MakeTempFileName(directory, "TMP")) return false;
    CopyTextN(out, kPathBytes, directory);
    return true;
}

bool WritePieces(const uint8_t* data, uint32_t bytes, bool reverse) {
    for (uint32_t done = 0; done < bytes;) {
        // Pieces end on kPiece file offsets: writes that straddle page-cache
        // boundaries behind a header cost measurably more.
        uint32_t room = kPiece - g_writer.offset % kPiece;
        uint32_t n = bytes - done < room ? bytes - done : room;
        const uint8_t* piece = data + done;
        if (reverse) {
            // Reversed into scratch: the caller's buffer stays as it was.
            ReverseBytes(g_scratch, piece, n);
            piece = g_scratch;
        }
        if (!g_writer.file.Write(piece, n)) return false;
        done += n;
        g_writer.offset += n;
    }
    return true;
}
}  // namespace

int32_t DefaultRasterFormat(const RasterPage* page) {
    return page && page->BitLayout == kLayoutGray ? kFormatTiffGray : kFormatCals;
}

int CheckRasterFormat(const RasterPage* page, int32_t format) {
    if (format == kFormatPageDefault) return 1;
    if (format < 1000) {
        ShowError(StringId(IDS_EXTERNAL_FORMAT));
        return 0;
    }
    if (page && page->BitLayout == kLayoutGray && format != kFormatTiffGray) {
        ShowError(StringId(IDS_GRAY_FORMAT));
        return 0;
    }
    return 1;
}

bool RasterFileOpen() { return g_writer.file.IsOpen(); }

int OpenRasterFile(const RasterPage* page, char* name, int multipage, int32_t format, ChooseOtherName choose) {
    RasterFileWriter& w = g_writer;
    if (w.file.IsOpen()) return 0;
    WaitCursor cursor;
    if (format == kFormatPageDefault) format = DefaultRasterFormat(page);
    if (!CheckRasterFormat(page, format)) return 0;
    if (page) w.stored = *page;
    else memset(&w.stored, 0, sizeof w.stored);
    w.format = format;
    w.byteCount = 0;
    w.appending = w.replacing = false;

    char path[kPathBytes];
    CompleteFilePath(name, path, Settings().CurrentSaveExt);
    SetWriteNames(path);
    // The open itself tells whether the file is there: each lookup of a name
    // that is not there reads the whole directory under Wine.
    bool opened = false, exists = false;
    if (multipage) {
        opened = w.appending = w.file.OpenForAppend(w.fileName);
        DWORD error = opened ? 0 : GetLastError();
        exists = opened || (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND);
    }
    if (!exists) {
        opened = w.file.CreateNew(w.fileName);
        DWORD error = opened ? 0 : GetLastError();
        exists = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
    }
    if (exists && !multipage) {
        if (Settings().AutoName) {
            int32_t before = Settings().CurrentRasterFormat, chosen = before;
            if (!choose || !choose(path, &chosen)) return 0;
            CopyTextN(name, 129, path);
            // When the format in force was asked for, a built-in type picked in the dialog is
            // the one written; otherwise the one asked for.
            if (format == before && chosen != before && chosen >= kFormatCals && CheckRasterFormat(page, chosen))
                w.format = chosen;
            SetWriteNames(path);
        }
        // The old file is replaced only once the new one is complete.
        w.replacing = PathExists(path);
        if (w.replacing) opened = StandInName(w.fileName, w.writeName) && w.file.Create(w.writeName);
        else opened = w.file.Create(w.fileName);
    }
    if (!opened) {
        ShowError(StringId(IDS_CANNOT_OPEN_OUTPUT), w.fileName);
        return 0;
    }
    // Abandon cuts an appended file back to headerStart: it must be where the page begins.
    if (!w.file.SeekEnd() || !w.file.Position(&w.headerStart)) {
        // Closed at once, so the next open works; an existing document keeps its pages.
        ShowError(StringId(IDS_SEEK_FAILED), w.fileName);
        w.file.Close();
        if (!w.appending) RemoveFile(w.writeName);
        return 0;
    }
    // The data's pieces are aligned from here, so the position must be known.
    if (!WriteRasterHeader(w.stored, w.format) || !w.file.Position(&w.offset)) {
        Abandon();
        return 0;
    }
    return 1;
}

int WriteRasterData(const RasterPage* page) {
    RasterFileWriter& w = g_writer;
    if (!w.file.IsOpen()) return 0;
    WaitCursor cursor;
    if (page) w.stored = *page;
    w.byteCount += w.stored.DataSize;
    if (!ReadableRange(w.stored.Data, w.stored.DataSize) ||
        !WritePieces(static_cast<const uint8_t*>(w.stored.Data), w.stored.DataSize,
                     w.stored.BitLayout == kLayoutBilevelReversed)) {
        ShowError(StringId(IDS_RASTER_DATA_FAILED));
        Abandon();
        return 0;
    }
    return 1;
}

int WriteRasterBytes(const void* data, uint32_t bytes) {
    RasterFileWriter& w = g_writer;
    if (!w.file.IsOpen()) return 0;
    w.byteCount += bytes;
    if (!WritePieces(static_cast<const uint8_t*>(data), bytes, false)) {
        ShowError(StringId(IDS_RASTER_DATA_FAILED));
        Abandon();
        return 0;
    }
    return 1;
}

int CloseRasterFile(const RasterPage* page, int erase) {
    RasterFileWriter& w = g_writer;
    if (!w.file.IsOpen()) return 0;
    WaitCursor cursor;
    if (page) {
        w.stored = *page;
        w.stored.DataSize = w.byteCount;
        // This page's header, which for an appended page is not at offset 0.
        if (!w.file.Seek(w.headerStart)) {
            ShowError(StringId(IDS_SEEK_FAILED), w.fileName);
            Abandon();
            return 0;
        }
        if (!WriteRasterHeader(w.stored, w.format)) {
            Abandon();
            return 0;
        }
    }
    if (erase) {
        Abandon();
        return 1;
    }
    if (!w.file.Close()) {
        ShowError(StringId(IDS_RASTER_DATA_FAILED));
        if (!w.appending) RemoveFile(w.writeName);
        return 0;
    }
    if (w.replacing && !MoveFileExA(w.writeName, w.fileName, MOVEFILE_REPLACE_EXISTING)) {
        ShowError(StringId(IDS_CANNOT_OPEN_OUTPUT), w.fileName);
        RemoveFile(w.writeName);
        return 0;
    }
    return 1;
}
