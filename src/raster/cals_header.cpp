/*
 * Writes the header as eleven space-padded text records, then spaces up to kCalsHeaderBytes. The
 * first failed write ends the work with 0, leaving the earlier records in the file.
 */
#include "cals_header.h"

#include <windows.h>

#include <cstring>

#include "abi/raster_page.h"

namespace {
constexpr DWORD kRecordBytes = 128;
constexpr int kRecordsWritten = 11;

// Right-aligned in width characters with leading zeros; longer values keep every digit.
const char* FixedWidth(long value, int width, char* out) {
    char format[16];
    // wsprintfA takes no width argument, so the width is first printed into the format: 6 gives
    // "%6ld", and 1728 then becomes "001728" once its spaces are replaced.
    wsprintfA(format, "%%%1dld", width);
    wsprintfA(out, format, value);
    for (int i = 0; i < width && out[i]; ++i)
        if (out[i] == ' ') out[i] = '0';
    return out;
}

// The text padded with spaces, in one write.
bool WriteRecord(RasterFile& file, const char* text) {
    char record[kRecordBytes * 2];
    size_t n = strlen(text);
    if (n > sizeof record) n = sizeof record;
    memcpy(record, text, n);
    // Text under 128 bytes is padded to a full record; longer text goes out at its own length, cut
    // at 256.
    DWORD bytes = n < kRecordBytes ? kRecordBytes : static_cast<DWORD>(n);
    memset(record + n, ' ', bytes - n);
    return file.Write(record, bytes);
}
}  // namespace

int WriteCalsHeader(RasterFile& file, const RasterPage& page, int32_t rotation) {
    static const char* const kFixed[] = {"srcdocid: NONE", "dstdocid: NONE", "txtfilid: NONE",
                                         "figid: NONE",    "srcgph: NONE",   "doccls: NONE"};
    for (const char* text : kFixed)
        if (!WriteRecord(file, text)) return 0;
    char record[kRecordBytes + 1], a[16], b[16];
    wsprintfA(record, "rtype: %1d", 1);
    if (!WriteRecord(file, record)) return 0;
    // The two numbers need separate buffers, since both results are read by the same call.
    wsprintfA(record, "rorient: %s, %s", FixedWidth(rotation, 3, a), FixedWidth(270, 3, b));
    if (!WriteRecord(file, record)) return 0;
    wsprintfA(record, "rpelcnt: %s, %s", FixedWidth(static_cast<long>(page.Width), 6, a),
              FixedWidth(static_cast<long>(page.Height), 6, b));
    if (!WriteRecord(file, record)) return 0;
    wsprintfA(record, "rdensty: %s", FixedWidth(static_cast<long>(page.Resolution), 4, a));
    if (!WriteRecord(file, record)) return 0;
    if (!WriteRecord(file, "notes: NONE")) return 0;
    // 2048 - 11 * 128 leaves 640 bytes. kRecordsWritten must match the number of WriteRecord calls
    // above, or the data would not start at byte 2048.
    char spaces[kCalsHeaderBytes - kRecordsWritten * kRecordBytes];
    memset(spaces, ' ', sizeof spaces);
    return file.Write(spaces, sizeof spaces) ? 1 : 0;
}
