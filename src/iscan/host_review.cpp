/*
 * Copies the document's name into a host-allocated block and sends it to the host's frame window.
 */
#include "host_review.h"

#include <cstring>

#include "host/host_suite.h"
#include "support/copy_text.h"

int32_t HandToReview(const char* target, int line) {
    // An 8-character target gives 8 + 1 + 256 = 265 bytes, the terminator included.
    size_t bytes = strlen(target) + 1 + 256;
    char* block = static_cast<char*>(RMM_CallocName(1, static_cast<UINT>(bytes), "iscan", line));
    if (!block) return 0;
    CopyTextN(block, bytes, target);
    // The block is the host's from here on.
    return static_cast<int32_t>(SendMessageA(COM_GetFrameWnd(), kHostReviewMessage, kHostReviewFileName, reinterpret_cast<LPARAM>(block)));
}
