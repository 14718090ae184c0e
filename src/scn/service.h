// Service state behind the exported entry points.
#pragma once
#include <windows.h>
#include <cstdint>

int32_t LastError();
void SetLastErrorCode(int32_t code);
HWND HostWindow();
HMODULE DriverModule();

// Reloads the settings, configures the log, binds the driver and lets it load
// its own settings; 1, or 0 with LastError set.
int PrepareScanServices();

// Word of the InitialParameters copy, 0 when there is none.
uint32_t InitialParameterWord(int word);
// Text a word of the copy points to, or null.
const char* InitialParameterText(int word);
void ReleaseInitialParameters();

extern "C" {
int32_t WINAPI SCN_OpenScanServices(HWND host, const char* iniFileName, const char* caption);
int32_t WINAPI SCN_CloseScanServices(void);
int32_t WINAPI SCN_OnScan(void* result, HMODULE driver, HWND window);
int32_t WINAPI SCN_GetCurrentScanVersion(char* text);
int32_t WINAPI SCN_SetInitialParamaters(uint32_t* block);
uint32_t* WINAPI SCN_GetInitialParamaters(void);
int32_t WINAPI SCN_Yield(HWND window);
}
