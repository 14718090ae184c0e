// Service state behind the exported entry points.
#pragma once
#include <windows.h>

#include "abi/scan_services.h"

HMODULE DriverModule();

// Reloads the settings, configures the log, binds the driver and lets it load
// its own settings; 1, or 0 with LastError set.
int PrepareScanServices();
