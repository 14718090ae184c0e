// Control identifiers of the virtual scanner's dialog templates. Plain
// defines only: the resource compiler reads this file too.
#pragma once

#include "module_control_ids.h"
#include "scanner_control_ids.h"

// Scan dialog controls the driver runs; the host reaches them by parameter.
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

// Scan Options controls the driver runs.
#define IDC_PAGE_FOLDER     2001
#define IDC_FOLDER_COUNT    2002

// Setup Options controls, all the driver's.
#define IDC_SCANNER_LIST    2101
#define IDC_ONLINE          2102
#define IDC_DELIVERY        2103
#define IDC_BLOCK_SIZE      2104
