// Records exchanged with the host.
#pragma once
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct ScanResult {
    char TempFileName[129];
    char TargetFileName[129];
    int32_t RasterFormat;
    uint32_t Invert;
    uint32_t Mirror;
    int32_t Rotation;
};
#pragma pack(pop)
static_assert(sizeof(ScanResult) == 274, "ScanResult size");
static_assert(offsetof(ScanResult, TargetFileName) == 129, "ScanResult layout");
static_assert(offsetof(ScanResult, RasterFormat) == 258, "ScanResult layout");
static_assert(offsetof(ScanResult, Invert) == 262, "ScanResult layout");
static_assert(offsetof(ScanResult, Mirror) == 266, "ScanResult layout");
static_assert(offsetof(ScanResult, Rotation) == 270, "ScanResult layout");
