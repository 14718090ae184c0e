#include "g4_encode.h"

// No T.6 coder yet: every bilevel page is refused, so the driver reports a
// failed page instead of handing over data that is not Group 4. The coder
// goes here: two-dimensional coding against a white reference line (pass,
// horizontal and vertical modes), no EOL codes, EOFB at the end.
bool EncodeG4(const uint8_t* rows, uint32_t width, uint32_t height, uint32_t stride, std::vector<uint8_t>* out) {
    (void)rows;
    (void)width;
    (void)height;
    (void)stride;
    if (out) out->clear();
    return false;
}
