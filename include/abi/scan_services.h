// The module's exports as a host calls them: stdcall (the callee removes the
// arguments), exported under decorated names, "_SCN_OnScan@12", with the
// ordinals of mivora20.def. Texts are NUL-terminated 8-bit texts.
#pragma once
#include <windows.h>

#include "contract.h"

// X(ordinal, name, argument bytes, result, parameters). Each row declares
// SCN_<name>, gives its pointer type Scn<name> and, through
// SCAN_SERVICE_EXPORT_NAME, the decorated name a host binds.
#define SCAN_SERVICE_EXPORTS(X)                                                                 \
    X(11, OpenScanServices, 12, int32_t, (HWND host, const char* iniFileName, const char* caption)) \
    X(6, CloseScanServices, 0, int32_t, (void))                                                 \
    X(10, OnScan, 12, int32_t, (void* result, HMODULE driver, HWND window))                     \
    X(7, GetCurrentScanVersion, 4, int32_t, (char* text))                                       \
    X(12, SetInitialParamaters, 4, int32_t, (uint32_t* block))                                  \
    X(8, GetInitialParamaters, 0, uint32_t*, (void))                                            \
    X(14, Yield, 4, int32_t, (HWND window))                                                     \
    X(13, SetScanParameter, 8, int32_t, (int32_t id, const char* value))                        \
    X(9, GetScanParameter, 8, int32_t, (int32_t id, char* buffer))

#define SCAN_SERVICE_EXPORT_NAME(name, bytes) "_SCN_" #name "@" #bytes

ABI_BEGIN
#define SCAN_SERVICE_DECLARE(ordinal, name, bytes, result, parameters) \
    result WINAPI SCN_##name parameters;                               \
    typedef result(WINAPI* Scn##name) parameters;
SCAN_SERVICE_EXPORTS(SCAN_SERVICE_DECLARE)
#undef SCAN_SERVICE_DECLARE
ABI_END

// The text buffer of SCN_GetCurrentScanVersion: two texts of up to 1024 bytes,
// the driver's at 0 and the scanner's at 1024.
ABI_CONSTANT(size_t, kScanVersionBytes, 2048)
