// Skew of a bilevel page measured by projection profiles, and the page turned
// level: what the host's PIL_AutoDeskewFile does with a Group 4 page.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace deskew {

// Rows of `stride` bytes, the first pixel of a row in the highest bit, 1 black
// (Group 4's second colour).
struct Bitmap {
    uint32_t Width = 0, Height = 0, Stride = 0;
    std::vector<uint8_t> Rows;
    bool Black(int32_t x, int32_t y) const {
        return x >= 0 && y >= 0 && static_cast<uint32_t>(x) < Width && static_cast<uint32_t>(y) < Height &&
               (Rows[static_cast<size_t>(y) * Stride + (x >> 3)] & (0x80 >> (x & 7)));
    }
};

// CCITT T.6 data, most significant bit first; false when it does not decode to
// exactly `height` lines of `width` pixels.
bool DecodeG4(const uint8_t* data, size_t bytes, uint32_t width, uint32_t height, Bitmap* out);

// Degrees by which the text lines fall from left to right (clockwise in the
// image), searched within ±10; the angle whose row profile is sharpest.
double EstimateSkewDegrees(const Bitmap& page);

// The page turned counter-clockwise by `degrees` about its centre, same size,
// white where nothing of the page lands.
Bitmap Rotated(const Bitmap& page, double degrees);

}  // namespace deskew
