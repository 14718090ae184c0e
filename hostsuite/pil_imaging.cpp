// PIL_: the host's page imaging library: layers appended as pages of a multipage TIFF
// file (linked directories, see imaging_objects.h).
#include <cmath>
#include <cstring>
#include <vector>

#include "../drivers/common/g4_encode.h"
#include "deskew.h"
#include "host_suite.h"
#include "imaging_objects.h"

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
}  // namespace

extern "C" {

// Appends the layer to the file open behind `file` (FLR_OpenFile) as its last page.
// info: the layer's property 0x7a (or null) whose page description gives rotation and
// mirror. The file's own chain decides where the page is linked; a non-zero *kept
// must name the same link field (the one HEL_QueryUsefulInfo gave for the last page),
// else the file changed meanwhile and nothing is written. *kept then names the new
// page's link field. 0 done; otherwise the Win32 error, with the file as it was.
int WINAPI PIL_SaveRastLayer(void* object, int32_t file, void* info, int, int, int mode, int, int, int, int,
                             int, int32_t* kept) {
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
    if (!hostsuite::ReadTiffChain(handle, &chain)) return static_cast<int>(GetLastError());
    if (kept && *kept != 0 && static_cast<uint32_t>(*kept) != chain.LastLinkField) return ERROR_INVALID_DATA;
    uint32_t link = 0;
    if (!hostsuite::AppendTiffPage(handle, *layer, chain, page->Rotation, page->Mirror, &link))
        return static_cast<int>(GetLastError() ? GetLastError() : ERROR_WRITE_FAULT);
    if (kept) *kept = static_cast<int32_t>(link);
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
