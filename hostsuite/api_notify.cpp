// API_: the host's programming interface; the module only reports finished scans.
#include "host_suite.h"
#include "suite_shared.h"

extern "C" {

// The record is the FileSpecification of the scanned document. Recorded in
// every case; 0, or -1 when the object or the record is missing.
int WINAPI API_NotifyScanComplete(void* docWin, int32_t* record, int pages, int flag) {
    HST_NoteScanComplete(docWin, record, pages, flag);
    if (!docWin || !record) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    return 0;
}

}  // extern "C"
