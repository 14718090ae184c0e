// The document a scan wrote, handed to the host at the closing call.
#pragma once

#include "abi/scan_result.h"

// Converted in place under the target name into the host's format. A run writes no
// page into TempFileName, so a file there is never taken for the scan.
void HandOverDocument(const ScanResult* result);
