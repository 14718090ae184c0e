// Records exchanged with the host.
#pragma once
#include "contract.h"

#pragma pack(push, 1)
ABI_RECORD_NAME(ScanResult)
struct ScanResult {
    char TempFileName[129];
    char TargetFileName[129];
    // Packing to 1 byte puts this right behind the two names, at 129 + 129 = 258; default
    // alignment would move it to 260, make the record 276 bytes and break the asserts below.
    int32_t RasterFormat;
    uint32_t Invert;
    uint32_t Mirror;
    int32_t Rotation;
};
#pragma pack(pop)
ABI_STATIC_ASSERT(sizeof(ScanResult) == 274, "ScanResult size");
ABI_STATIC_ASSERT(offsetof(ScanResult, TargetFileName) == 129, "ScanResult layout");
ABI_STATIC_ASSERT(offsetof(ScanResult, RasterFormat) == 258, "ScanResult layout");
ABI_STATIC_ASSERT(offsetof(ScanResult, Invert) == 262, "ScanResult layout");
ABI_STATIC_ASSERT(offsetof(ScanResult, Mirror) == 266, "ScanResult layout");
ABI_STATIC_ASSERT(offsetof(ScanResult, Rotation) == 270, "ScanResult layout");
