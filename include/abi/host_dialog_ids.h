// Dialog identifiers the module gives the host (COM_SetDialogId) while its
// dialogs are up; the scan dialog's and Scan Options' go by the fourth
// character of ScannerType.
#pragma once

constexpr int kScanDialogHostId = 1179;     // any other fourth character; Scan Options too
constexpr int kScanDialogHostId86S = 1186;  // '8', '6', 'S' or 's'; Scan Options 1187
constexpr int kScanDialogHostId5 = 1188;    // '5'; Scan Options 1189
constexpr int kBrowseHostId = 1190;         // the directory browse dialog
