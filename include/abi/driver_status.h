// Status of a page request: the result of the driver's prepare entry when it is
// not kStatusPage, else of its scan entry (ordinals 20 and 11).
#pragma once
#include <cstdint>

constexpr int32_t kStatusPage = 0;             // a page was delivered
constexpr int32_t kStatusNoPage = 1;           // no page, for example an empty feeder
constexpr int32_t kStatusStopped = 2;          // no page: the scan was stopped
constexpr int32_t kStatusFailed = 3;           // so are 6, all above 7 and all below 0
constexpr int32_t kStatusBlock = 4;            // one block delivered, more follow (scan entry only)
constexpr int32_t kStatusSettingsChanged = 5;  // a page, and the scan settings changed under it
constexpr int32_t kStatusEndOfDocument = 7;    // the multipage document ends here
