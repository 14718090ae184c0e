// Service state behind the exported entry points.
#pragma once
#include <windows.h>
#include <cstdint>

HMODULE DriverModule();

// Reloads the settings, configures the log, binds the driver and lets it load
// its own settings; 1, or 0 with LastError set.
int PrepareScanServices();

extern "C" {
int32_t WINAPI SCN_OpenScanServices(HWND host, const char* iniFileName, const char* caption);
int32_t WINAPI SCN_CloseScanServices(void);
int32_t WINAPI SCN_OnScan(void* result, HMODULE driver, HWND window);
int32_t WINAPI SCN_GetCurrentScanVersion(char* text);
int32_t WINAPI SCN_SetInitialParamaters(uint32_t* block);
uint32_t* WINAPI SCN_GetInitialParamaters(void);
int32_t WINAPI SCN_Yield(HWND window);
}
