// Status of a page request: the result of the driver's prepare entry when it is
// not kStatusPage, else of its scan entry (ordinals 20 and 11).
#pragma once
#include "contract.h"

ABI_CONSTANT(int32_t, kStatusPage, 0)             // a page was delivered
ABI_CONSTANT(int32_t, kStatusNoPage, 1)           // no page, for example an empty feeder
ABI_CONSTANT(int32_t, kStatusStopped, 2)          // no page: the scan was stopped
ABI_CONSTANT(int32_t, kStatusFailed, 3)           // so are 6, all above 7 and all below 0
ABI_CONSTANT(int32_t, kStatusBlock, 4)            // one block delivered, more follow (scan entry only)
ABI_CONSTANT(int32_t, kStatusSettingsChanged, 5)  // a page, and the scan settings changed under it
ABI_CONSTANT(int32_t, kStatusEndOfDocument, 7)    // the multipage document ends here
