// A page handed to the module block by block (status 4 for each block but
// the last): the next block of the page's data into the record.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "abi/raster_page.h"

// The record as `whole` with Data and DataSize naming at most `block` bytes
// from `*offset`, which moves past them; true while more blocks follow.
inline bool NextPageBlock(const std::vector<uint8_t>& data, size_t* offset, size_t block, const RasterPage& whole,
                          RasterPage* page) {
    size_t left = data.size() - *offset;
    size_t n = left < block ? left : block;
    *page = whole;
    page->Data = const_cast<uint8_t*>(data.data()) + *offset;
    page->DataSize = static_cast<uint32_t>(n);
    *offset += n;
    return *offset < data.size();
}
