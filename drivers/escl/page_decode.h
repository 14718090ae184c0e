// A page's image (PNG, JPEG, TIFF) decoded with the platform's imaging
// component (WIC) into rows the driver hands over.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace escl {

struct DecodedPage {
    uint32_t width = 0, height = 0;
    bool bilevel = false;  // rows of bits, first pixel in the high bit, 1 black; else a byte a pixel
    uint32_t stride = 0;
    std::vector<uint8_t> rows;
};

// False with why when the data is no image WIC reads, or when its pixels
// would take more than `maxBytes`.
bool DecodePage(const uint8_t* data, size_t size, size_t maxBytes, DecodedPage* page, std::string* why);

// A gray page as bits: a value below `threshold` is black.
void ThresholdPage(DecodedPage* page, int32_t threshold);
// A bilevel page as gray bytes (black 0, white 255).
void ExpandPage(DecodedPage* page);

}  // namespace escl
