// Handing a written document to the host for review.
#pragma once
#include <windows.h>
#include <cstdint>

#include "abi/host_messages.h"

// Sends the host message 2224 with a copy of target in a block of its own
// (the host frees it; line tags the block); the host's answer, 0 without a block.
int32_t HandToReview(const char* target, int line);
