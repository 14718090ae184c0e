// HEL_: the host's page header library. Multipage files are not read yet, so every
// call reports failure.
#include "host_suite.h"

extern "C" {

void* WINAPI HEL_AllocateHeader(void) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return nullptr;
}

int WINAPI HEL_ReadHeader(void*, int32_t) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return -1;
}

void* WINAPI HEL_QueryNext(void*) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return nullptr;
}

void* WINAPI HEL_QueryUsefulInfo(void*) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return nullptr;
}

// No header can exist yet, so there is nothing to free.
int WINAPI HEL_FreeHeader(void*) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
}

}  // extern "C"
