/* mivora20 for host applications: everything a host needs to load the scan
   services module, call its exports and answer its messages. C (C11) or C++;
   32-bit Windows. docs/host-guide.md explains each piece.

   The calls, in order:
     SCN_OpenScanServices(frame, iniFile, caption)   once; 0 or kErrorSettingsLoad
     SCN_SetInitialParamaters(block)                  optional, before an opening call
     SCN_OnScan(&result, driverModule, NULL)          opens the scan dialog: 1, or a LastError code
       ... the host's message loop runs the modeless dialog; the dialog posts
           WM_COMMAND kHostCloseCommand to the frame window when it wants to close ...
     SCN_OnScan(&result, driverModule, NULL)          the closing call: fills result; 0, or 1 when handed on
     SCN_CloseScanServices()                          at the end
   Bind the exports by their decorated names (SCAN_SERVICE_EXPORT_NAME) or link them. */
#pragma once

#include "abi/host_dialog_ids.h"
#include "abi/host_memory.h"
#include "abi/host_messages.h"
#include "abi/initial_parameters.h"
#include "abi/last_error.h"
#include "abi/raster_formats.h"
#include "abi/sanenet_parameter_ids.h"
#include "abi/scan_parameter_ids.h"
#include "abi/scan_result.h"
#include "abi/scan_services.h"
