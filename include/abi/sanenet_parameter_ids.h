// Scan parameters the network driver (sanenet.dll) answers itself at
// ordinals 25 and 26; a host reaches them through SCN_GetScanParameter and
// SCN_SetScanParameter.
#pragma once
#include "contract.h"

// Set "name=value": the device takes it now and at every later opening;
// get: the last value a device took in place of one asked for ("" when none).
ABI_CONSTANT(int32_t, kParamDeviceOption, 960)
// Set "name": the option that get reads; get: its value as the device has it.
ABI_CONSTANT(int32_t, kParamOptionValue, 961)
// Set: the password (kept protected); get gives nothing back.
ABI_CONSTANT(int32_t, kParamPassword, 962)
