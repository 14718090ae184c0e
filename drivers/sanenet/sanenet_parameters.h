// Scan parameters the network driver answers itself (ordinals 25 and 26):
// device options by name.
#pragma once
#include <cstddef>
#include <cstdint>

#include "abi/scan_parameter_ids.h"

// Set "name=value": the device takes it now and at every later opening;
// get: the last value a device took in place of one asked for ("" when none).
constexpr int32_t kParamDeviceOption = 960;
// Set "name": the option that get reads; get: its value as the device has it.
constexpr int32_t kParamOptionValue = 961;
// Set: the password (kept protected); get gives nothing back.
constexpr int32_t kParamPassword = 962;

// The longest text the driver writes into the caller's buffer, terminator included.
constexpr size_t kParameterTextBytes = 260;

int32_t GetDriverParameter(int32_t id, char* out);
int32_t SetDriverParameter(int32_t id, const char* value);
