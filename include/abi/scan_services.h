// The module's exports as a host calls them: stdcall, exported under decorated
// names (_SCN_OnScan@12) with the ordinals of mivora20.def.
#pragma once
#include <windows.h>
#include <cstdint>

extern "C" {
int32_t WINAPI SCN_OpenScanServices(HWND host, const char* iniFileName, const char* caption);
int32_t WINAPI SCN_CloseScanServices(void);
int32_t WINAPI SCN_OnScan(void* result, HMODULE driver, HWND window);
int32_t WINAPI SCN_GetCurrentScanVersion(char* text);
int32_t WINAPI SCN_SetInitialParamaters(uint32_t* block);
uint32_t* WINAPI SCN_GetInitialParamaters(void);
int32_t WINAPI SCN_Yield(HWND window);
// Scan parameters by number, exchanged as text.
int32_t WINAPI SCN_SetScanParameter(int32_t id, const char* value);
int32_t WINAPI SCN_GetScanParameter(int32_t id, char* buffer);
}
