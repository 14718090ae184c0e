/* mivora20 for scan driver writers: the 18 entry points (ordinals 9 to 26),
   the records they exchange with the module, the status codes and the
   identifiers of the dialog templates. C (C11) or C++; 32-bit Windows.
   docs/driver-guide.md explains each piece; drivers/vscan is the full example.

   Export every entry of SCAN_DRIVER_ENTRIES under its ordinal, stdcall, with
   the pointer type Drv<name> it gives; a driver that lacks one is refused. */
#pragma once

#include "abi/driver_records.h"
#include "abi/driver_status.h"
#include "abi/module_control_ids.h"
#include "abi/raster_page.h"
#include "abi/raster_types.h"
#include "abi/scan_parameter_ids.h"
#include "abi/scan_settings.h"
#include "abi/scanner_control_ids.h"
