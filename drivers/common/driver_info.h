// The DriverInfo record a driver fills at ordinal 9.
#pragma once
#include <windows.h>

#include <cstdint>

#include "abi/driver_records.h"

// All of the record: the driver's name and the number of list entries in its
// own bytes, the list (which must outlive every call), the entry in use and
// the module that holds the driver's dialog templates.
void FillDriverInfo(DriverInfo* info, const char* driverName, void* scannerList, uint16_t count, uint16_t current,
                    HMODULE resources);
