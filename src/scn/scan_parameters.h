// Scan parameters by number, exchanged as text.
#pragma once
#include <windows.h>
#include <cstdint>

extern "C" {
int32_t WINAPI SCN_SetScanParameter(int32_t id, const char* value);
int32_t WINAPI SCN_GetScanParameter(int32_t id, char* buffer);
}
