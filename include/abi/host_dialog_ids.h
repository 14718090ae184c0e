// Dialog identifiers the module gives the host (COM_SetDialogId) while its
// dialogs are up; the scan dialog's and Scan Options' go by the fourth
// character of ScannerType.
#pragma once
#include "contract.h"

ABI_CONSTANT(int, kScanDialogHostId, 1179)     // any other fourth character; Scan Options too
ABI_CONSTANT(int, kScanDialogHostId86S, 1186)  // '8', '6', 'S' or 's'; Scan Options 1187
ABI_CONSTANT(int, kScanDialogHostId5, 1188)    // '5'; Scan Options 1189
ABI_CONSTANT(int, kBrowseHostId, 1190)         // the directory browse dialog
