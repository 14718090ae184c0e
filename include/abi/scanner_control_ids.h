// Controls of the scan dialog's scanner group, which the driver's template
// holds and its hook runs; the host reaches them by parameter through the
// module. Plain defines only: the resource compiler reads this file too.
#pragma once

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
