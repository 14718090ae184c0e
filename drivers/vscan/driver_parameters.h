// Scan parameters the driver answers itself, as text values.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "abi/scan_parameter_ids.h"

// Driver-only identifiers: the one left to drivers is the current scanner by name.
constexpr int32_t kParamScannerName = kParamDriverDefined;
constexpr int32_t kParamPageFolder = 901;
constexpr int32_t kParamDelivery = 902;    // MEMORY, BLOCKS, FILE
constexpr int32_t kParamSheetsLeft = 903;  // get only; -1 for the flatbed
constexpr int32_t kParamOnline = 904;      // ON, OFF, TOGGLE

// The longest text the driver writes into the caller's buffer, terminator included.
constexpr size_t kParameterTextBytes = MAX_PATH + 1;

// While the scan dialog is open the identifiers of its controls go to the
// module, which works the controls; without it the driver answers them
// from its settings.
int32_t GetDriverParameter(int32_t id, char* out);
int32_t SetDriverParameter(int32_t id, const char* value);
