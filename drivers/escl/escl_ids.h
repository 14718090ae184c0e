// Control identifiers of the eSCL driver's dialog templates. Plain defines
// only: the resource compiler reads this file too.
#pragma once

#include "abi/module_control_ids.h"
#include "abi/scanner_control_ids.h"

// Scan dialog: opens Setup Options.
#define IDC_SETUP              2120

// Setup Options controls, all the driver's.
#define IDC_URL                2201
#define IDC_CONNECT            2202
#define IDC_DEVICE_STATE       2203
#define IDC_SETUP_SOURCE       2204
#define IDC_SETUP_MODE         2205
#define IDC_SETUP_RESOLUTION   2206
#define IDC_SETUP_AREA         2207
#define IDC_THRESHOLD_VALUE    2208
#define IDC_CONNECT_TIMEOUT    2209
#define IDC_READ_TIMEOUT       2210
#define IDC_PAGE_TIMEOUT       2211
#define IDC_ACCEPT_UNTRUSTED   2212
