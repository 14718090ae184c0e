// ISL_ and OBJ_: the host's imaging objects. No layer can be made yet, so every call
// reports failure.
#include "host_suite.h"

extern "C" {

void* WINAPI ISL_GetProperty(void*, int) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return nullptr;
}

void* WINAPI ISL_GetViewProperty(void*, int) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return nullptr;
}

int WINAPI ISL_PrepareObjectForSave(void*, const FileSpecification*, int, const char*, int, int) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return -1;
}

int WINAPI ISL_SaveObject(void*, int, int) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return -1;
}

// No object can exist yet, so there is nothing to destroy.
int WINAPI OBJ_DestroyObject(void*) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
}

}  // extern "C"
