// Scan parameters by number, exchanged as text.
#pragma once
#include <windows.h>
#include <cstdint>

// 1 while the host keeps the scan dialog out of sight; review is offered only at 0.
int32_t DialogHidden();

extern "C" {
int32_t WINAPI SCN_SetScanParameter(int32_t id, const char* value);
int32_t WINAPI SCN_GetScanParameter(int32_t id, char* buffer);
}
