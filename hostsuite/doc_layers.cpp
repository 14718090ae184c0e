// DOC_: the host's document library. A layer is made from a raster file named by a
// FileSpecification record: a TIFF file (its first directory) or a CALS Type I file; see
// imaging_objects.h for what this host reads.
#include "host_suite.h"
#include "imaging_objects.h"

using hostsuite::CheckedObject;
using hostsuite::Layer;

extern "C" {

// The four numbers after the file name select how the host shows the layer; this
// stand-in has no display, so they are accepted as they come. Null on failure, with
// the last error set.
void* WINAPI DOC_CreateLayer(const char* title, const FileSpecification* fileSpec, int, int, int, int, int) {
    char path[MAX_PATH];
    if (!hostsuite::PathOfNamedFile(fileSpec, path)) return nullptr;
    return hostsuite::OpenLayer(path, title ? title : "");
}

// 0 when the raster data is in memory; -1 when the file could not be read whole.
int WINAPI DOC_LoadAllData(void* object) {
    Layer* layer = CheckedObject<Layer>(object, hostsuite::kLayerMagic);
    if (!layer) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    return hostsuite::LoadLayerData(layer) ? 0 : -1;
}

}  // extern "C"
