// The DriverInfo record a driver fills at ordinal 9.
#pragma once
#include <windows.h>

#include <cstdint>
#include <cstring>

#include "abi/driver_records.h"

// All of the record: the driver's name and the number of list entries in its
// own bytes, the list (which must outlive every call), the entry in use and
// the module that holds the driver's dialog templates.
void FillDriverInfo(DriverInfo* info, const char* driverName, void* scannerList, uint16_t count, uint16_t current,
                    HMODULE resources);

// Ordinal 9's answer: 1 when `fill` filled the record, 0 (the record zeroed,
// as the module reads it whatever the answer) when there is none or it threw.
template <typename F>
int32_t AnswerDriverInfo(DriverInfo* info, F&& fill) {
    if (!info) return 0;
    try {
        fill(info);
        return 1;
    } catch (...) {
        memset(info, 0, sizeof *info);
        return 0;
    }
}
