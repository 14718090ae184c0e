// Records exchanged with the scan driver, and the types of its entry points.
#pragma once
#include <windows.h>

#include "contract.h"

#pragma pack(push, 1)
// Filled by the driver at ordinal 9; the module reads only the three fields named.
ABI_RECORD_NAME(DriverInfo)
struct DriverInfo {
    uint8_t DriverOwned[512];
    void* ScannerList;        // entries of kScannerEntryBytes, display text at kScannerEntryText
    uint16_t CurrentScanner;
    uint8_t DriverOwned2[2];
    HMODULE ResourceModule;   // holds the driver's dialog templates
    uint8_t DriverOwned3[272];
};

// One entry of the parameter list handed to ordinals 20 and 11.
ABI_RECORD_NAME(DriverParameter)
struct DriverParameter {
    uint16_t Id;
    int32_t Value;
};
#pragma pack(pop)
ABI_STATIC_ASSERT(sizeof(DriverInfo) == 796, "DriverInfo size");
ABI_STATIC_ASSERT(offsetof(DriverInfo, ScannerList) == 512, "DriverInfo layout");
ABI_STATIC_ASSERT(offsetof(DriverInfo, CurrentScanner) == 516, "DriverInfo layout");
ABI_STATIC_ASSERT(offsetof(DriverInfo, ResourceModule) == 520, "DriverInfo layout");
ABI_STATIC_ASSERT(sizeof(DriverParameter) == 6, "DriverParameter size");

ABI_CONSTANT(size_t, kScannerEntryBytes, 768)
ABI_CONSTANT(size_t, kScannerEntryText, 256)
ABI_CONSTANT(int, kDriverParameterCount, 100)
ABI_CONSTANT(uint16_t, kParamPreviousValue, 2)

ABI_CONSTANT(int, kFirstDriverOrdinal, 9)
ABI_CONSTANT(int, kDriverSlots, 18)  // ordinals 9 to 26 in slots 1 to 18

// The driver's entry points, in ordinal order: X(ordinal, name, result, argument types).
// Each gives the pointer type Drv<name> and the slot <name> of ScanDriverTable;
// the drivers check their exports against the same list.
#define SCAN_DRIVER_ENTRIES(X)                                                                  \
    X(9, GetInfo, int32_t, DriverInfo*)                                                         \
    X(10, OpenScanner, int32_t, HINSTANCE, HWND /* scan dialog */, const char* /* SystemDir */) \
    X(11, ScanPage, int32_t, void* /* RasterPage */, DriverParameter*, int32_t /* first */)     \
    X(12, CloseScanner, int32_t, void)                                                          \
    X(13, LoadSettings, int32_t, void* /* ScanSettings */, const char* /* ScannerType */)       \
    X(14, SaveSettings, int32_t, void* /* ScanSettings */, const char* /* ScannerType */)       \
    X(15, Reserved15, int32_t, void)                                                            \
    X(16, Reserved16, int32_t, void)                                                            \
    X(17, ScanDialogHook, LRESULT, HWND, UINT, WPARAM, LPARAM)                                  \
    X(18, EndPage, int32_t, void)                                                               \
    X(19, AbortScan, int32_t, void)                                                             \
    X(20, PreparePage, int32_t, DriverParameter*, int32_t /* count */)                          \
    X(21, ScanOptionsHook, LRESULT, HWND, UINT, WPARAM, LPARAM)                                 \
    X(22, GetRasterType, int32_t, int32_t*)                                                     \
    X(23, SetupOptionsHook, LRESULT, HWND, UINT, WPARAM, LPARAM)                                \
    X(24, GetVersion, int32_t, char*, char* /* two texts of 1024 bytes */)                      \
    X(25, GetParameter, int32_t, int32_t /* id */, char* /* out */)                             \
    X(26, SetParameter, int32_t, int32_t /* id */, const char* /* value */)

ABI_BEGIN
#define SCAN_DRIVER_TYPE(ordinal, name, result, ...) typedef result(WINAPI* Drv##name)(__VA_ARGS__);
SCAN_DRIVER_ENTRIES(SCAN_DRIVER_TYPE)
#undef SCAN_DRIVER_TYPE
ABI_END

// 19 pointer-sized slots: slot k holds ordinal 8 + k, slot 0 is reserved. The
// option dialogs receive its address as their creation parameter.
ABI_RECORD_NAME(ScanDriverTable)
struct ScanDriverTable {
    void* Reserved;
#define SCAN_DRIVER_SLOT(ordinal, name, ...) Drv##name name;
    SCAN_DRIVER_ENTRIES(SCAN_DRIVER_SLOT)
#undef SCAN_DRIVER_SLOT
};
ABI_STATIC_ASSERT(sizeof(ScanDriverTable) == (kDriverSlots + 1) * sizeof(void*), "ScanDriverTable size");
#define SCAN_DRIVER_ORDER(ordinal, name, ...)                                                            \
    ABI_STATIC_ASSERT(offsetof(ScanDriverTable, name) == (ordinal - kFirstDriverOrdinal + 1) * sizeof(void*), \
                      "slot of ordinal " #ordinal);
SCAN_DRIVER_ENTRIES(SCAN_DRIVER_ORDER)
#undef SCAN_DRIVER_ORDER
