#include "external_save.h"

#include <cstring>

#include "settings/format_list.h"
#include "support/copy_text.h"
#include "support/log.h"
#include "support/readable_memory.h"

namespace {
const char kScannedTitle[] = "A Scanned Image";
const char kTemporaryTitle[] = "Temporary raster";

// The most pages the walk of a multipage file goes through; more means a loop.
constexpr int kMaxPages = 65535;

void Put32(void* record, size_t offset, int32_t value) {
    if (record) memcpy(static_cast<char*>(record) + offset, &value, sizeof value);
}

// To the last page header and its index. Hosts need not say "no more" with null:
// a header met again, a value that is no readable header or a chain past kMaxPages
// ends the walk as a failure, never as a page to append behind.
bool WalkToLastPage(void* header, void** last, int* lastPage) {
    void* current = header;
    int index = 0;
    for (void* next = HEL_QueryNext(header); next; next = HEL_QueryNext(next)) {
        // ReadableRange comes before the loop step hands next back to the host. A return to the
        // first or current header is caught at once, a loop further in only by the count: index
        // 65534 is the highest accepted, which makes 65535 pages.
        if (next == current || next == header || !ReadableRange(next, 1) || ++index >= kMaxPages) return false;
        current = next;
    }
    *last = current;
    *lastPage = index;
    return true;
}
}  // namespace

void MakeFileSpecification(const char* path, FileSpecification* fileSpec) {
    memset(fileSpec, 0, sizeof *fileSpec);
    char directory[kCfgDirectoryBytes + 1] = "", name[sizeof fileSpec->Name] = "";
    FLR_SplitPath(path, directory, name);
    CopyText(fileSpec->Name, name);
    CopyText(fileSpec->Directory, directory);
}

int ConvertToExternalFormat(const char* path, int32_t code, int32_t rotation, int32_t mirror, int32_t invert) {
    // Only the low 16 bits count: 65537 is taken as 1.
    int16_t shortCode = static_cast<int16_t>(code);
    if (shortCode == kFormatKeepFile) return 1;
    rotation %= 360;
    // 450 has become 90 by now; 45 and -90 match no listed turn and become 0.
    if (rotation != 90 && rotation != 180 && rotation != 270) rotation = 0;
    FileSpecification fileSpec;
    MakeFileSpecification(path, &fileSpec);
    void* layer = DOC_CreateLayer(kScannedTitle, &fileSpec, 2, 0, 1, 3, 0);
    if (!layer) return 0;
    if (DOC_LoadAllData(layer) != 0) {
        OBJ_DestroyObject(layer);
        return 0;
    }
    void* info = HEL_QueryUsefulInfo(ISL_GetProperty(layer, 0x7a));
    void* view = ISL_GetViewProperty(layer, 0x23);
    // Rotation, inversion and mirroring go into both records, at different offsets, and must
    // agree. Put32 skips a null record.
    Put32(info, 24, rotation);
    Put32(info, 84, invert);
    Put32(info, 88, mirror);
    Put32(view, 20, invert);
    Put32(view, 44, rotation);
    Put32(view, 48, mirror);
    ISL_PrepareObjectForSave(layer, &fileSpec, shortCode, kScannedTitle, rotation, 0);
    ISL_SaveObject(layer, 1, 0);
    OBJ_DestroyObject(layer);
    return 1;
}

int AppendToMultipageFile(const char* pageFile, const char* multipageFile, DocumentEnd* end) {
    FileSpecification pageSpec, docSpec;
    MakeFileSpecification(pageFile, &pageSpec);
    DocumentEnd noted = end ? *end : DocumentEnd{};
    if (end) *end = {};
    void* layer = DOC_CreateLayer(kTemporaryTitle, &pageSpec, 2, 0, 1, 3, 0);
    if (!layer) return 0;
    if (DOC_LoadAllData(layer) < 0) {
        OBJ_DestroyObject(layer);
        return 0;
    }
    MakeFileSpecification(multipageFile, &docSpec);
    int32_t file = -1, kept = 0;
    int lastPage = 0;
    void* header = nullptr;
    bool ok = true, opened = false, existed = true, trusted = false;
    // Only a result of 0 says the handle is one: a failed open may leave any value there.
    if (noted.Noted && noted.Trusted) {
        // The document the caller builds: its end is where the last append left it.
        ok = opened = FLR_OpenFile(&docSpec, 3, &file) == 0;
        lastPage = noted.LastPage;
        kept = noted.Kept;
        trusted = true;
    } else if (FLR_FileExists(&docSpec) == 1) {
        header = HEL_AllocateHeader();
        ok = header && (opened = FLR_OpenFile(&docSpec, 3, &file) == 0) && HEL_ReadHeader(header, file) == 0;
        void* last = header;
        if (ok && !WalkToLastPage(header, &last, &lastPage)) {
            WriteLogLine(kLogError, "The pages of %s have no end the walk can find; nothing is appended.", multipageFile);
            ok = false;
        }
        if (ok) {
            const char* useful = static_cast<const char*>(HEL_QueryUsefulInfo(last));
            ok = useful != nullptr;
            if (ok) memcpy(&kept, useful + 128, sizeof kept);
        }
        if (header) HEL_FreeHeader(header);
        // What the contract leaves open, found out: did the last append leave the new
        // last page's value where it was kept?
        trusted = ok && noted.Noted && noted.LastPage == lastPage && noted.Kept == kept;
    } else {
        existed = false;
        ok = opened = FLR_OpenFile(&docSpec, 2, &file) == 0;
    }
    if (!ok) {
        OBJ_DestroyObject(layer);
        if (opened) FLR_Close(file);
        return 0;
    }
    FLR_Seek(file, 0, 3);
    void* property = ISL_GetProperty(layer, 0x7a);
    const int32_t* const* kind = reinterpret_cast<const int32_t* const*>(static_cast<char*>(layer) + 692);
    int mode = *kind && **kind == 1 ? 2 : 10;
    int result = PIL_SaveRastLayer(layer, file, property, 0, 1, mode, 1, 0, 0, 0, lastPage, &kept);
    OBJ_DestroyObject(layer);
    FLR_Close(file);
    // A failed append forgets the end: the next one walks.
    if (end && result == 0) *end = {true, trusted, existed ? lastPage + 1 : 0, kept};
    return result == 0 ? 1 : 0;
}
