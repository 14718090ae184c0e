// LastError: the code an entry point returns for its last failure. No other
// value is stored (1, 3 and 7 never occur) and nothing resets it to 0.
#pragma once
#include "contract.h"

ABI_CONSTANT(int32_t, kErrorSettingsLoad, 2)     // SCN_OpenScanServices could not load [Scan]
ABI_CONSTANT(int32_t, kErrorDriverBinding, 4)    // the driver lacks one of ordinals 9 to 26
ABI_CONSTANT(int32_t, kErrorDriverSettings, 5)   // the driver's settings-load entry (13) returned 0
ABI_CONSTANT(int32_t, kErrorDialogTemplate, 6)   // no scan dialog template in the driver's resources
ABI_CONSTANT(int32_t, kErrorNaming, 8)           // automatic naming of a page failed in a scan run
ABI_CONSTANT(int32_t, kErrorSave, 9)             // saving a page failed in a scan run
ABI_CONSTANT(int32_t, kErrorCustomProc, 10)      // AcceptProc or RejectProc reported failure
