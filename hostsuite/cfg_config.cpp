// CFG_: the host's configuration library, handing out records Mivora22 keeps.
#include "host_suite.h"
#include "suite_shared.h"

extern "C" {

// The record holds the directory in its first 259 bytes and the file name after them.
// The result is the host program's choice (HST_SetConfigResult), 1 unless it chose.
int WINAPI CFG_GetFileName(void** record, int32_t* second) {
    if (!record) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    *record = const_cast<void*>(HST_ConfigRecord());
    if (second) *second = 0;
    return HST_ConfigResult();
}

// Only the application defaults (1, 0) exist; null for anything else or when the host
// program has none.
void* WINAPI CFG_GetDefaults(int which, int flags) {
    if (which != 1 || flags != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return HST_DefaultsRecord();
}

}  // extern "C"
