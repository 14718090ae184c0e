// Scan parameters the network driver (sanenet.dll) answers itself at
// ordinals 25 and 26; a host reaches them through SCN_GetScanParameter and
// SCN_SetScanParameter.
#pragma once
#include <cstdint>

// Set "name=value": the device takes it now and at every later opening;
// get: the last value a device took in place of one asked for ("" when none).
constexpr int32_t kParamDeviceOption = 960;
// Set "name": the option that get reads; get: its value as the device has it.
constexpr int32_t kParamOptionValue = 961;
// Set: the password (kept protected); get gives nothing back.
constexpr int32_t kParamPassword = 962;
