// A blank sheet, such as the back of a one-sided page in a duplex run: one a
// driver may leave out when asked to skip blank pages.
#pragma once
#include <cstdint>

// Darker than this a gray pixel is ink.
constexpr uint8_t kInkLevel = 128;
// Fewer ink pixels than this in a thousand: the sheet is blank (dust and the
// edge of the paper stay below it, a line of text does not).
constexpr uint32_t kBlankInkPerThousand = 1;

// Rows of stride bytes, one byte a pixel.
bool IsBlankGray(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t stride);
// Rows of stride bytes, one bit a pixel, the first in the highest bit, 1 black.
bool IsBlankBilevel(const uint8_t* bits, uint32_t width, uint32_t height, uint32_t stride);
