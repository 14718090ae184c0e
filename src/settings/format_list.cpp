/*
 * Supplies the list of raster formats, from the host when possible and otherwise from three
 * built-in entries. ReadHostFormatText flattens the host's chain of nodes into one comma-separated
 * text, and LoadHostFormatList parses that text into a block owned here. GetRasterFormatList then
 * marks each host entry as bilevel, grayscale or neither from the code lists in the settings. Each
 * new load frees the previous host list, so pointers into it do not last.
 */
#include "format_list.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "abi/raster_types.h"
#include "host/host_suite.h"
#include "settings/settings.h"
#include "support/copy_text.h"
#include "support/mem_blocks.h"
#include "support/messages.h"
#include "support/string_ids.h"

namespace {
RasterFormatEntry g_builtIn[3];
bool g_builtInFilled;
RasterFormatEntry* g_hostList;  // count + 1 entries, the last all zero

// A chain longer than this is taken as broken (a loop, say).
constexpr int kMaxHostFormats = 4096;
// Field widths in a host node, terminator included: at most 40 characters of name and 3 of
// extension.
constexpr size_t kNodeNameBytes = 41;
constexpr size_t kNodeExtBytes = 4;
const char kKeepFileName[] = "TIFF LSB - RAW( DISK ) ";

// Copies the bytes out, so the offset need not be aligned for T.
template <typename T>
T ReadAt(const void* base, size_t offset) {
    T value;
    memcpy(&value, static_cast<const char*>(base) + offset, sizeof value);
    return value;
}

void FillBuiltIn() {
    const struct { unsigned name, ext; uint32_t type; int32_t code; } rows[3] = {
        {IDS_FMT_GRAY_NAME, IDS_FMT_GRAY_EXT, kRasterGrayscale, kFormatTiffGray},
        {IDS_FMT_CALS_NAME, IDS_FMT_CALS_EXT, kRasterBilevel, kFormatCals},
        {IDS_FMT_G4_NAME, IDS_FMT_G4_EXT, kRasterBilevel, kFormatTiffG4},
    };
    for (int i = 0; i < 3; ++i) {
        CopyText(g_builtIn[i].Name, LoadMessageString(rows[i].name));
        CopyText(g_builtIn[i].Extension, LoadMessageString(rows[i].ext));
        g_builtIn[i].RasterType = rows[i].type;
        g_builtIn[i].Code = rows[i].code;
    }
    g_builtInFilled = true;
}

bool ListHoldsCode(const char* list, int32_t code) {
    char copy[257];
    // strtok writes into its text, so it works on a copy and the settings stay whole.
    CopyText(copy, list);
    const char* seps = LoadMessageString(IDS_SEPARATORS);
    // Pieces are compared as whole numbers: code 100 is not found in a piece "1001".
    for (char* p = strtok(copy, seps); p; p = strtok(nullptr, seps))
        if (atoi(p) == code) return true;
    return false;
}

// Next comma-separated piece, or null when the text has ended.
char* NextPiece(char** cursor) {
    char* start = *cursor;
    if (!start) return nullptr;
    char* comma = strchr(start, ',');
    if (comma) {
        *comma = '\0';
        *cursor = comma + 1;
    } else {
        *cursor = nullptr;
        // Only an empty tail ends the text. An empty piece between two commas is still returned,
        // which keeps the fields after it in step.
        if (!*start) return nullptr;
    }
    return start;
}

void ReleaseHostList() {
    FreeBlock(g_hostList);
    g_hostList = nullptr;
}
}  // namespace

// Only the list for the current raster type is searched: in bilevel mode a code found just in the
// grayscale list gives 0.
int RasterTypeOfFormat(int32_t code) {
    if (code == kFormatKeepFile) return kRasterGrayscale;
    const ScanSettings& s = Settings();
    if (s.CurrentRasterType == kRasterBilevel) return ListHoldsCode(s.BilevelFormatList, code) ? kRasterBilevel : 0;
    return ListHoldsCode(s.GrayscaleFormatList, code) ? kRasterGrayscale : 0;
}

char* ReadHostFormatText() {
    const char* defaults = static_cast<const char*>(CFG_GetDefaults(1, 0));
    if (!defaults) return nullptr;
    int32_t current = ReadAt<int32_t>(defaults, kDefaultsCurrentFormat);

    // Walk once to count, check every field and size the text from the nodes.
    int count = 0, position = 0;
    // Room for two numbers of up to 11 characters, their separators and the terminator. Each node
    // below adds its texts plus 17 for its code and separators.
    size_t bytes = 2 * 12 + 3;
    for (const char* node = ReadAt<const char*>(defaults, kDefaultsFirstNode); node;
         node = ReadAt<const char*>(node, kNodeNext)) {
        if (count == kMaxHostFormats) return nullptr;
        size_t name = strnlen(node + kNodeName, kNodeNameBytes);
        size_t ext = strnlen(node + kNodeExtension, kNodeExtBytes);
        // A length equal to the full width means no terminator was found, and the whole list is
        // refused.
        if (name == kNodeNameBytes || ext == kNodeExtBytes) return nullptr;
        // Counted from 0; it stays 0 when no node has the current code, and the last match wins.
        if (ReadAt<int32_t>(node, kNodeCode) == current) position = count;
        bytes += name + ext + 12 + 5;
        ++count;
    }
    // The block never gets smaller than this: two nodes with 8-character names and 3-character
    // extensions need 83 bytes but get 114.
    size_t classic = 51u * count + 12;
    if (bytes < classic) bytes = classic;
    char* text = static_cast<char*>(RMM_AllocName(count, static_cast<UINT>(bytes), "imgserv", 211));
    if (!text) return nullptr;

    size_t used = 0;
    int n = snprintf(text, bytes, "%d, %d,", count, position);
    used = n > 0 ? static_cast<size_t>(n) : 0;
    for (const char* node = ReadAt<const char*>(defaults, kDefaultsFirstNode); node && used < bytes;
         node = ReadAt<const char*>(node, kNodeNext)) {
        char name[kNodeNameBytes + 1] = "", ext[kNodeExtBytes + 1] = "";
        memcpy(name, node + kNodeName, strnlen(node + kNodeName, kNodeNameBytes));
        memcpy(ext, node + kNodeExtension, strnlen(node + kNodeExtension, kNodeExtBytes));
        n = snprintf(text + used, bytes - used, "%s, %s, %d,", ext, name, static_cast<int>(ReadAt<int32_t>(node, kNodeCode)));
        // A text that did not fit is dropped whole, since a cut entry would be misread by the
        // parser.
        if (n < 0 || static_cast<size_t>(n) >= bytes - used) {
            RMM_Free(text);
            return nullptr;
        }
        used += static_cast<size_t>(n);
    }
    return text;
}

RasterFormatEntry* LoadHostFormatList(int* count, int* defaultPosition) {
    char* text = ReadHostFormatText();
    if (!text) return nullptr;
    char* cursor = text;
    char* first = NextPiece(&cursor);
    char* second = first ? NextPiece(&cursor) : nullptr;
    if (!second) {
        RMM_Free(text);
        return nullptr;
    }
    int n = atoi(first), position = atoi(second);
    // From here on an earlier list is gone, even if this load fails.
    ReleaseHostList();
    if (n < 0 || n > kMaxHostFormats) {
        RMM_Free(text);
        return nullptr;
    }
    // Room for the keep-file entry, n host formats and the closing entry: n = 3 allocates 5 and
    // reports a count of 4.
    g_hostList = static_cast<RasterFormatEntry*>(AllocBlock((n + 2) * sizeof(RasterFormatEntry)));
    if (!g_hostList) {
        RMM_Free(text);
        return nullptr;
    }
    CopyText(g_hostList[0].Name, kKeepFileName);
    CopyText(g_hostList[0].Extension, LoadMessageString(IDS_FMT_G4_EXT));
    g_hostList[0].Code = kFormatKeepFile;
    for (int i = 1; i <= n; ++i) {
        char* ext = NextPiece(&cursor);
        char* name = ext ? NextPiece(&cursor) : nullptr;
        char* code = name ? NextPiece(&cursor) : nullptr;
        // Every format needs all three pieces; a short text gives null, and the block stays in
        // g_hostList until the next load frees it.
        if (!code) {
            RMM_Free(text);
            return nullptr;
        }
        CopyText(g_hostList[i].Extension, ext);
        CopyText(g_hostList[i].Name, name);
        g_hostList[i].Code = atoi(code);
    }
    RMM_Free(text);
    if (count) *count = n + 1;
    // This is the host's own index, without the keep-file entry: host format 0 sits at entry 1.
    if (defaultPosition) *defaultPosition = position;
    return g_hostList;
}

RasterFormatEntry* GetRasterFormatList(int* count) {
    int n = 0;
    if (!Settings().ImageIgnore) {
        if (RasterFormatEntry* list = LoadHostFormatList(&n, nullptr)) {
            // Worked out on each call, since the result depends on the raster type currently set.
            for (int i = 0; i < n; ++i) list[i].RasterType = static_cast<uint32_t>(RasterTypeOfFormat(list[i].Code));
            if (count) *count = n;
            return list;
        }
    }
    if (!g_builtInFilled) FillBuiltIn();
    if (count) *count = 3;
    return g_builtIn;
}

const char* ExtensionOfFormat(int32_t code) {
    int n = 0;
    // With the host list in use this lookup reloads it, so a caller must not keep entries from an
    // earlier call. The text returned lasts only until the next load.
    const RasterFormatEntry* list = GetRasterFormatList(&n);
    for (int i = 0; list && i < n; ++i)
        if (list[i].Code == code) return list[i].Extension;
    return "";
}
