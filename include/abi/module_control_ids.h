// Control identifiers that the module fills and reacts to in a driver's
// dialog templates. Plain defines only: the resource compiler reads this file too.
#pragma once

// Scan dialog.
#define IDC_SCAN            10000
#define IDC_END_DOCUMENT    10001
#define IDC_OPTIONS         10002
#define IDC_BROWSE          10004
#define IDC_BATCH           10005
#define IDC_FILE_NAME       10006
#define IDC_SAVE_PATH       10007
#define IDC_FILE_FORMAT     10008
#define IDC_SCANNER         10010
#define IDC_MULTIPAGE       10019
#define IDC_DESKEW          1059
#define IDC_DESPECKLE       1060
#define IDC_REVIEW          1061

// Scan Options.
#define IDC_TEMPLATE_LIST   10003
#define IDC_AUTO_NAME       10009
#define IDC_NAME_TEMPLATE   10011
#define IDC_TEMPLATE_VALUES 10012
#define IDC_ROTATE_0        10013
#define IDC_ROTATE_270      10014
#define IDC_ROTATE_180      10015
#define IDC_ROTATE_90       10016
#define IDC_MIRROR          10017
#define IDC_INVERT          10018
