// Dust and paper fibres come out of a bilevel scan as small black specks
// standing alone on white; removing them makes pages smaller and cleaner.
#pragma once
#include <cstdint>

// A speck fits in a square of this side; anything larger is taken for ink.
constexpr uint32_t kSpeckMaxSide = 3;

// bits: one bit a pixel, the first in the highest bit, 1 black, rows of
// stride bytes. Clears every group of touching black pixels (diagonals
// count) that fits in kSpeckMaxSide x kSpeckMaxSide; the number cleared.
uint32_t Despeckle(uint8_t* bits, uint32_t width, uint32_t height, uint32_t stride);
