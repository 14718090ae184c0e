// PIL_: the host's page imaging library: layers appended as pages of a multipage TIFF
// file (linked directories, see imaging_objects.h).
#include <cmath>
#include <cstring>
#include <vector>

#include "../drivers/common/g4_encode.h"
#include "deskew.h"
#include "host_control.h"
#include "host_suite.h"
#include "imaging_objects.h"
#include "suite_shared.h"

using hostsuite::CheckedObject;
using hostsuite::HostOutput;
using hostsuite::Layer;
using hostsuite::PathOfNamedFile;

namespace {
// The page modes the module asks for: Group 4 for bilevel layers, 8-bit for grayscale.
constexpr int kModeBilevel = 2;
constexpr int kModeGray = 10;
// Below this the page counts as level and is left alone.
constexpr double kLevelDegrees = 0.05;

int Deskew(Layer* layer, const char* to) {
    if (layer->Kind != hostsuite::kKindBilevel || layer->Info.Compression != 4) return ERROR_NOT_SUPPORTED;
    if (!hostsuite::LoadLayerData(layer)) return static_cast<int>(GetLastError() ? GetLastError() : ERROR_READ_FAULT);
    deskew::Bitmap page;
    if (!deskew::DecodeG4(layer->Data, layer->Info.DataBytes, layer->Info.Width, layer->Info.Height, &page))
        return ERROR_INVALID_DATA;
    double skew = deskew::EstimateSkewDegrees(page);
    if (std::fabs(skew) < kLevelDegrees) return ERROR_CANCELLED;
    deskew::Bitmap level = deskew::Rotated(page, skew);
    std::vector<uint8_t> g4;
    if (!EncodeG4(level.Rows.data(), level.Width, level.Height, level.Stride, &g4)) return ERROR_NOT_ENOUGH_MEMORY;
    auto* data = static_cast<unsigned char*>(hostsuite::AllocObject(g4.size()));
    if (!data) return ERROR_NOT_ENOUGH_MEMORY;
    memcpy(data, g4.data(), g4.size());
    hostsuite::FreeObject(layer->Data);
    layer->Data = data;
    layer->Info.DataBytes = static_cast<uint32_t>(g4.size());
    hostsuite::ByteBuffer file;
    HostOutput output = layer->Info.IfdOffset ? HostOutput::TiffG4 : HostOutput::Cals;
    if (!hostsuite::BuildSingleFile(*layer, output, layer->Info.Rotation, layer->Info.Mirror, &file) ||
        !hostsuite::ReplaceFile(to, file))
        return static_cast<int>(GetLastError() ? GetLastError() : ERROR_WRITE_FAULT);
    return 0;
}

// Where the file this library appended to last ends, so that an append behind it
// need not read the whole chain again: kept only while the file is the one written
// then and unchanged since (same file, size and time of the last write).
struct AppendedEnd {
    bool Valid = false;
    BY_HANDLE_FILE_INFORMATION File{};
    uint32_t Count = 0;
    uint32_t LinkField = 0;
};
AppendedEnd g_appendedEnd;

bool SameFileAsWritten(HANDLE file, const BY_HANDLE_FILE_INFORMATION& written) {
    BY_HANDLE_FILE_INFORMATION now;
    return GetFileInformationByHandle(file, &now) && now.dwVolumeSerialNumber == written.dwVolumeSerialNumber &&
           now.nFileIndexHigh == written.nFileIndexHigh && now.nFileIndexLow == written.nFileIndexLow &&
           now.nFileSizeHigh == written.nFileSizeHigh && now.nFileSizeLow == written.nFileSizeLow &&
           CompareFileTime(&now.ftLastWriteTime, &written.ftLastWriteTime) == 0;
}

// The file's chain; from the last append (its count and last link field only) when
// the file is unchanged since.
bool ChainOf(HANDLE file, hostsuite::TiffChain* chain) {
    const AppendedEnd& end = g_appendedEnd;
    if (end.Valid && SameFileAsWritten(file, end.File)) {
        chain->Count = end.Count;
        chain->LastLinkField = end.LinkField;
        return true;
    }
    return hostsuite::ReadTiffChain(file, chain);
}

void NoteAppendedEnd(HANDLE file, uint32_t count, uint32_t link) {
    AppendedEnd& end = g_appendedEnd;
    end.Valid = GetFileInformationByHandle(file, &end.File) != FALSE;
    end.Count = count;
    end.LinkField = link;
}

// What the host leaves in the caller's kept value after an append (HST_SetAppendKept).
void LeaveKept(int32_t* kept, uint32_t link) {
    switch (HST_AppendKept()) {
        case HST_KeptGiven: *kept = static_cast<int32_t>(link); break;
        case HST_KeptOther: *kept = static_cast<int32_t>(link ^ 0x5A5A0000u); break;
        default: break;
    }
}
}  // namespace

extern "C" {

// Appends the layer to the file open behind `file` (FLR_OpenFile) as its last page.
// info: the layer's property 0x7a (or null) whose page description gives rotation and
// mirror. The file's own chain decides where the page is linked; lastPage must be the
// index of its last page (0 for an empty file) and a non-zero *kept name the same link
// field (the one HEL_QueryUsefulInfo gave for the last page), else the file changed
// meanwhile and nothing is written. *kept is then left as HST_SetAppendKept chose.
// 0 done; otherwise the Win32 error, with the file as it was.
int WINAPI PIL_SaveRastLayer(void* object, int32_t file, void* info, int, int, int mode, int, int, int, int,
                             int lastPage, int32_t* kept) {
    Layer* layer = CheckedObject<Layer>(object, hostsuite::kLayerMagic);
    if (!layer) return ERROR_INVALID_HANDLE;
    int32_t want = layer->Kind == hostsuite::kKindBilevel ? kModeBilevel : kModeGray;
    if (mode != want) return ERROR_INVALID_PARAMETER;
    const hostsuite::PageInfo* page = &layer->Info;
    if (info) {
        auto* property = CheckedObject<hostsuite::LayerProperty>(info, hostsuite::kPropertyMagic);
        if (!property) return ERROR_INVALID_PARAMETER;
        page = property->Info;
    }
    if (!hostsuite::LoadLayerData(layer)) return static_cast<int>(GetLastError() ? GetLastError() : ERROR_READ_FAULT);
    HANDLE handle = reinterpret_cast<HANDLE>(static_cast<intptr_t>(file));
    hostsuite::TiffChain chain;
    if (!ChainOf(handle, &chain)) return static_cast<int>(GetLastError());
    if (static_cast<uint32_t>(lastPage) != (chain.Count ? chain.Count - 1 : 0)) return ERROR_INVALID_DATA;
    if (kept && *kept != 0 && static_cast<uint32_t>(*kept) != chain.LastLinkField) return ERROR_INVALID_DATA;
    g_appendedEnd.Valid = false;
    uint32_t link = 0;
    if (!hostsuite::AppendTiffPage(handle, *layer, chain, page->Rotation, page->Mirror, &link))
        return static_cast<int>(GetLastError() ? GetLastError() : ERROR_WRITE_FAULT);
    NoteAppendedEnd(handle, chain.Count + 1, link);
    if (kept) LeaveKept(kept, link);
    return 0;
}

// Measures the skew of the bilevel page in `source` and writes it turned level
// into `target`, in the source's own file format. 0 written; otherwise the Win32
// error (ERROR_CANCELLED: the page is level already), `target` untouched.
int WINAPI PIL_AutoDeskewFile(const FileSpecification* source, const FileSpecification* target, int) {
    char from[MAX_PATH], to[MAX_PATH];
    if (!PathOfNamedFile(source, from) || !PathOfNamedFile(target, to)) return ERROR_INVALID_NAME;
    Layer* layer = hostsuite::OpenLayer(from, "Deskew");
    if (!layer) return static_cast<int>(GetLastError() ? GetLastError() : ERROR_READ_FAULT);
    int result = Deskew(layer, to);
    hostsuite::DestroyLayer(layer);
    return result;
}

}  // extern "C"
