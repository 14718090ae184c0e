// Records exchanged with the scan driver, and the types of its entry points.
#pragma once
#include <windows.h>
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// Filled by the driver at ordinal 9; the module reads only the three fields named.
struct DriverInfo {
    uint8_t DriverOwned[512];
    void* ScannerList;        // entries of kScannerEntryBytes, display text at kScannerEntryText
    uint16_t CurrentScanner;
    uint8_t DriverOwned2[2];
    HMODULE ResourceModule;   // holds the driver's dialog templates
    uint8_t DriverOwned3[272];
};

// One entry of the parameter list handed to ordinals 20 and 11.
struct DriverParameter {
    uint16_t Id;
    int32_t Value;
};
#pragma pack(pop)
static_assert(sizeof(DriverInfo) == 796, "DriverInfo size");
static_assert(offsetof(DriverInfo, ScannerList) == 512, "DriverInfo layout");
static_assert(offsetof(DriverInfo, CurrentScanner) == 516, "DriverInfo layout");
static_assert(offsetof(DriverInfo, ResourceModule) == 520, "DriverInfo layout");
static_assert(sizeof(DriverParameter) == 6, "DriverParameter size");

constexpr size_t kScannerEntryBytes = 768;
constexpr size_t kScannerEntryText = 256;
constexpr int kDriverParameterCount = 100;
constexpr uint16_t kParamPreviousValue = 2;

constexpr int kFirstDriverOrdinal = 9;
constexpr int kDriverSlots = 18;  // ordinals 9 to 26 in slots 1 to 18

// Entry-point types, by ordinal.
extern "C" {
typedef int32_t(WINAPI* DrvGetInfo)(DriverInfo* info);                          // 9
typedef int32_t(WINAPI* DrvOpenScanner)(HINSTANCE inst, HWND dlg, const char* systemDir);  // 10
typedef int32_t(WINAPI* DrvScanPage)(void* page, DriverParameter* params, int32_t first);  // 11
typedef int32_t(WINAPI* DrvNoArgs)(void);                                       // 12, 15, 16, 18, 19
typedef int32_t(WINAPI* DrvSettings)(void* settings, const char* scannerType);  // 13, 14
typedef LRESULT(WINAPI* DrvDialogHook)(HWND, UINT, WPARAM, LPARAM);             // 17, 21, 23
typedef int32_t(WINAPI* DrvPreparePage)(DriverParameter* params, int32_t count);  // 20
typedef int32_t(WINAPI* DrvRasterType)(int32_t* rasterType);                    // 22
typedef int32_t(WINAPI* DrvVersion)(char* first, char* second);                 // 24
typedef int32_t(WINAPI* DrvGetParameter)(int32_t id, char* out);                // 25
typedef int32_t(WINAPI* DrvSetParameter)(int32_t id, const char* value);        // 26
}
