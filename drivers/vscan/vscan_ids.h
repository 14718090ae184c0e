// Control identifiers of the virtual scanner's dialog templates. Plain
// defines only: the resource compiler reads this file too.
#pragma once

// Scan dialog controls the module fills and reacts to.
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

// Scan dialog controls the driver runs; the host reaches them by parameter.
#define IDC_PAPER_SOURCE    1001
#define IDC_PAGE_SIZE       1005
#define IDC_RESOLUTION      1007
#define IDC_COLOR           1009
#define IDC_BRIGHTNESS      1011
#define IDC_THRESHOLD       1014
#define IDC_CONTRAST        1017
#define IDC_AREA            1020
#define IDC_SKIP_BLANK      1023
#define IDC_HALFTONE        1024
#define IDC_MANUAL          1025
#define IDC_ADAPTIVE        1026
#define IDC_NEGATIVE        1051
#define IDC_REVERSE_ORDER   1053

// Scan Options controls the module runs.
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

// Scan Options controls the driver runs.
#define IDC_PAGE_FOLDER     2001
#define IDC_FOLDER_COUNT    2002

// Setup Options controls, all the driver's.
#define IDC_SCANNER_LIST    2101
#define IDC_ONLINE          2102
#define IDC_DELIVERY        2103
#define IDC_BLOCK_SIZE      2104
