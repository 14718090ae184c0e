// DOC_: the host's document library. Raster conversion is not available yet, so
// every call reports failure and the module takes its failure path.
#include "host_suite.h"

extern "C" {

void* WINAPI DOC_CreateLayer(const char*, const FileSpecification*, int, int, int, int, int) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return nullptr;
}

int WINAPI DOC_LoadAllData(void*) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return -1;
}

}  // extern "C"
