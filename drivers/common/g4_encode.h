// CCITT T.6 (Group 4) coding of bilevel pages: the only form in which the
// module accepts bilevel raster data from its driver.
#pragma once
#include <cstdint>
#include <vector>

// Rows: `height` rows of `stride` bytes, the first pixel of a row in the
// highest bit, 1 black. On success `out` holds the coded page, ending with
// EOFB, as a single TIFF strip with FillOrder 1 (BitLayout 1) carries it.
// Any width up to 2^31 - 16 and any height; bits past the width are ignored.
// Returns false, with `out` empty, when the page cannot be coded: no rows, no
// width or height, a stride shorter than a row, no memory.
bool EncodeG4(const uint8_t* rows, uint32_t width, uint32_t height, uint32_t stride, std::vector<uint8_t>* out);
