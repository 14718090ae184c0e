// Control identifiers of the virtual scanner's dialog templates. Plain
// defines only: the resource compiler reads this file too.
#pragma once

#include "abi/module_control_ids.h"
#include "abi/scanner_control_ids.h"

// Scan Options controls the driver runs.
#define IDC_PAGE_FOLDER     2001
#define IDC_FOLDER_COUNT    2002

// Setup Options controls, all the driver's.
#define IDC_SCANNER_LIST    2101
#define IDC_ONLINE          2102
#define IDC_DELIVERY        2103
#define IDC_BLOCK_SIZE      2104
