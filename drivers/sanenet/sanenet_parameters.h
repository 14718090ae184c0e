// Scan parameters the network driver answers itself (ordinals 25 and 26):
// device options by name; their numbers are in include/abi.
#pragma once
#include <cstddef>
#include <cstdint>

#include "abi/sanenet_parameter_ids.h"
#include "abi/scan_parameter_ids.h"

// The longest text the driver writes into the caller's buffer, terminator included.
constexpr size_t kParameterTextBytes = 260;

int32_t GetDriverParameter(int32_t id, char* out);
int32_t SetDriverParameter(int32_t id, const char* value);
