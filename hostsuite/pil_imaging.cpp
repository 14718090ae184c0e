// PIL_: the host's page imaging library. Pages are not appended or deskewed yet, so
// every call reports failure and leaves the files alone.
#include "host_suite.h"

extern "C" {

int WINAPI PIL_SaveRastLayer(void*, int32_t, void*, int, int, int, int, int, int, int, int,
                             int32_t*) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return -1;
}

int WINAPI PIL_AutoDeskewFile(const FileSpecification*, const FileSpecification*, int) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return -1;
}

}  // extern "C"
