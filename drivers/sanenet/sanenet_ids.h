// Control identifiers of the network driver's dialog templates. Plain
// defines only: the resource compiler reads this file too.
#pragma once

#include "abi/module_control_ids.h"
#include "abi/scanner_control_ids.h"

// Scan dialog: opens Setup Options.
#define IDC_SETUP              2120

// Scan Options controls the driver runs.
#define IDC_DEVICE_OPTIONS     2001

// Setup Options controls, all the driver's.
#define IDC_SCANNER_LIST       2101
#define IDC_HOST               2105
#define IDC_PORT               2106
#define IDC_SETUP_SOURCE       2107
#define IDC_SETUP_MODE         2108
#define IDC_SETUP_RESOLUTION   2109
#define IDC_USER               2110
#define IDC_PASSWORD           2111
#define IDC_CONNECT_TIMEOUT    2112
#define IDC_READ_TIMEOUT       2113
#define IDC_REFRESH            2114
#define IDC_SERVER_STATE       2115
