#include "raster_writer.h"

#include <windows.h>

#include <cstring>

#include "settings/format_list.h"
#include "bit_reverse.h"
#include "cals_header.h"
#include "raster_file.h"
#include "tiff_header.h"
#include "settings/settings.h"
#include "support/readable_memory.h"
#include "support/string_ids.h"

namespace {
constexpr uint32_t kPiece = 16384;

struct RasterFileWriter {
    RasterFile file;
    RasterPage stored;
    int32_t format;
    uint32_t byteCount;
    uint32_t headerStart;  // where this page's header begins
    uint32_t offset;       // where the next data byte goes
};
RasterFileWriter g_writer;
uint8_t g_scratch[kPiece];

RasterFault WriteRasterHeader(const RasterPage& page, int32_t format) {
    int32_t rotation = Settings().RasterRotation;
    switch (format) {
        case kFormatCals:
            return WriteCalsHeader(g_writer.file, page, rotation) ? 0 : IDS_CALS_HEADER;
        case kFormatTiffG4:
            return WriteTiffG4Header(g_writer.file, page, rotation) ? 0 : IDS_TIFF_HEADER;
        case kFormatTiffGray:
            return WriteTiffGrayHeader(g_writer.file, page, rotation) ? 0 : IDS_TIFF_HEADER;
        default:
            return IDS_INVALID_FORMAT;
    }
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

bool RasterFileOpen() { return g_writer.file.IsOpen(); }

bool OpenRasterTarget(const char* path, RasterOpen how) {
    RasterFile& f = g_writer.file;
    if (f.IsOpen()) return false;
    switch (how) {
        case RasterOpen::Append: return f.OpenForAppend(path);
        case RasterOpen::CreateNew: return f.CreateNew(path);
        default: return f.Create(path);
    }
}

bool StartRasterPage(const RasterPage& page, int32_t format) {
    RasterFileWriter& w = g_writer;
    w.stored = page;
    w.format = format;
    w.byteCount = 0;
    // A cut goes back to headerStart: it must be where the page begins.
    return w.file.SeekEnd() && w.file.Position(&w.headerStart);
}

RasterFault WriteFirstHeader() {
    RasterFileWriter& w = g_writer;
    if (RasterFault fault = WriteRasterHeader(w.stored, w.format)) return fault;
    // The data's pieces are aligned from here, so the position must be known.
    return w.file.Position(&w.offset) ? 0 : kRasterUntold;
}

bool WriteRasterData(const RasterPage* page) {
    RasterFileWriter& w = g_writer;
    if (!w.file.IsOpen()) return false;
    if (page) w.stored = *page;
    w.byteCount += w.stored.DataSize;
    return ReadableRange(w.stored.Data, w.stored.DataSize) &&
           WritePieces(static_cast<const uint8_t*>(w.stored.Data), w.stored.DataSize,
                       w.stored.BitLayout == kLayoutBilevelReversed);
}

bool WriteRasterBytes(const void* data, uint32_t bytes) {
    RasterFileWriter& w = g_writer;
    if (!w.file.IsOpen()) return false;
    w.byteCount += bytes;
    return WritePieces(static_cast<const uint8_t*>(data), bytes, false);
}

RasterFault FinishRasterPage(const RasterPage& page) {
    RasterFileWriter& w = g_writer;
    w.stored = page;
    w.stored.DataSize = w.byteCount;
    // This page's header, which for an appended page is not at offset 0.
    if (!w.file.Seek(w.headerStart)) return IDS_SEEK_FAILED;
    return WriteRasterHeader(w.stored, w.format);
}

void CutRasterPage() { g_writer.file.Truncate(g_writer.headerStart); }

bool CloseRasterTarget() { return g_writer.file.Close(); }
