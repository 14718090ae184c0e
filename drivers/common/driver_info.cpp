#include "driver_info.h"

#include <cstring>

#include "support/copy_text.h"

void FillDriverInfo(DriverInfo* info, const char* driverName, void* scannerList, uint16_t count, uint16_t current,
                    HMODULE resources) {
    memset(info, 0, sizeof *info);
    // Driver-owned bytes: the driver's name, then the number of list entries.
    CopyTextN(reinterpret_cast<char*>(info->DriverOwned), sizeof info->DriverOwned, driverName);
    memcpy(info->DriverOwned2, &count, sizeof count);
    info->ScannerList = scannerList;
    info->CurrentScanner = current;
    info->ResourceModule = resources;
}
