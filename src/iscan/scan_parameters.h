// Scan parameters by number, exchanged as text: the driver's first, then the
// module's own, which act on the scan dialog's controls.
#pragma once
#include <cstdint>

// 1 while the host keeps the scan dialog out of sight; review is offered only at 0.
int32_t DialogHidden();

// 0 when the driver or the module took the value, -1 otherwise.
int32_t SetScanParameter(int32_t id, const char* value);
// 0 with the value's text in buffer, -1 for an unknown or unreadable value.
int32_t GetScanParameter(int32_t id, char* buffer);
