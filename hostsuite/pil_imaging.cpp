// PIL_: the host's page imaging library: layers appended as pages of a multipage TIFF
// file (linked directories, see imaging_objects.h).
#include "host_suite.h"
#include "imaging_objects.h"

using hostsuite::CheckedObject;
using hostsuite::Layer;

namespace {
// The page modes the module asks for: Group 4 for bilevel layers, 8-bit for grayscale.
constexpr int kModeBilevel = 2;
constexpr int kModeGray = 10;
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

// This host measures no skew, so it never deskews: 1 ("not deskewed"), files untouched.
int WINAPI PIL_AutoDeskewFile(const FileSpecification*, const FileSpecification*, int) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return 1;
}

}  // extern "C"
