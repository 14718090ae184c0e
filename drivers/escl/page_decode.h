// A page's image (PNG, JPEG, TIFF) decoded with the platform's imaging
// component (WIC) into rows the driver hands over.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "page_buffer.h"

struct IWICImagingFactory;

namespace escl {

struct DecodedPage {
    uint32_t width = 0, height = 0;
    bool bilevel = false;  // rows of bits, first pixel in the high bit, 1 black; else a byte a pixel
    uint32_t stride = 0;
    PageBuffer rows;
};

// The platform's imaging component for a run of pages: COM for the calling
// thread and WIC's factory, kept from the first page to the scanner's close
// (starting them for every page costs as much as decoding a small one).
class PageDecoder {
public:
    PageDecoder();
    ~PageDecoder();
    PageDecoder(const PageDecoder&) = delete;
    PageDecoder& operator=(const PageDecoder&) = delete;

    // False with why when the data is no image WIC reads, or when its pixels
    // would take more than `maxBytes`.
    bool Decode(const uint8_t* data, size_t size, size_t maxBytes, DecodedPage* page, std::string* why);

private:
    HRESULT com_;
    ::IWICImagingFactory* factory_ = nullptr;
};

// A gray page as bits: a value below `threshold` is black.
void ThresholdPage(DecodedPage* page, int32_t threshold);
// A bilevel page as gray bytes (black 0, white 255).
void ExpandPage(DecodedPage* page);

}  // namespace escl
