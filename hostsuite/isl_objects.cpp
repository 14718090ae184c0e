// ISL_ and OBJ_: the host's imaging objects. A layer saves itself in one of the host's
// formats (host_formats.h) by re-wrapping its data; see imaging_objects.h.
#include "host_formats.h"
#include "host_suite.h"
#include "imaging_objects.h"
#include "suite_util.h"

using hostsuite::CheckedObject;
using hostsuite::Layer;

namespace {

Layer* LayerOf(void* object) {
    Layer* layer = CheckedObject<Layer>(object, hostsuite::kLayerMagic);
    if (!layer) SetLastError(ERROR_INVALID_HANDLE);
    return layer;
}

}  // namespace

extern "C" {

// Property 0x7a: the layer's page description, which HEL_QueryUsefulInfo opens.
void* WINAPI ISL_GetProperty(void* object, int id) {
    Layer* layer = LayerOf(object);
    if (!layer) return nullptr;
    if (id != hostsuite::kInfoProperty) {
        SetLastError(ERROR_NOT_FOUND);
        return nullptr;
    }
    return &layer->Property;
}

// View property 0x23: the layer's display record.
void* WINAPI ISL_GetViewProperty(void* object, int id) {
    Layer* layer = LayerOf(object);
    if (!layer) return nullptr;
    if (id != hostsuite::kViewProperty) {
        SetLastError(ERROR_NOT_FOUND);
        return nullptr;
    }
    return &layer->View;
}

// Names the file and the host format code of the next ISL_SaveObject. 0 done; -1 for
// a code this host does not offer or one whose files cannot hold the layer's pages.
int WINAPI ISL_PrepareObjectForSave(void* object, const FileSpecification* fileSpec, int code, const char*,
                                    int rotation, int) {
    Layer* layer = LayerOf(object);
    if (!layer) return -1;
    layer->Prepared = 0;
    const hostsuite::HostFormatInfo* format = hostsuite::HostFormatOfCode(static_cast<int16_t>(code));
    if (!format) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return -1;
    }
    bool bilevelOutput = format->Output != hostsuite::HostOutput::TiffGray;
    if (bilevelOutput != (layer->Kind == hostsuite::kKindBilevel)) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return -1;
    }
    char path[MAX_PATH];
    if (!hostsuite::PathOfNamedFile(fileSpec, path)) return -1;
    hostsuite::CopyText(layer->TargetPath, path);
    layer->TargetCode = format->Code;
    layer->TargetRotation = rotation;
    layer->Prepared = 1;
    return 0;
}

// Writes the prepared file (loading the data first when needed). The rotation given to
// ISL_PrepareObjectForSave and the Mirror of the page description decide the
// Orientation. 0 done; -1 with the last error set, the old file then untouched.
int WINAPI ISL_SaveObject(void* object, int, int) {
    Layer* layer = LayerOf(object);
    if (!layer) return -1;
    if (!layer->Prepared) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return -1;
    }
    if (!hostsuite::LoadLayerData(layer)) return -1;
    const hostsuite::HostFormatInfo* format = hostsuite::HostFormatOfCode(layer->TargetCode);
    hostsuite::ByteBuffer bytes;
    if (!format || !hostsuite::BuildSingleFile(*layer, format->Output, layer->TargetRotation, layer->Info.Mirror, &bytes))
        return -1;
    return hostsuite::ReplaceFile(layer->TargetPath, bytes) ? 0 : -1;
}

// 0 destroyed; -1 for anything that is no live layer (left alone).
int WINAPI OBJ_DestroyObject(void* object) {
    Layer* layer = LayerOf(object);
    if (!layer) return -1;
    hostsuite::DestroyLayer(layer);
    return 0;
}

}  // extern "C"
