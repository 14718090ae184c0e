// Scan dialog controls of the shared scanner group that the driver runs; the
// host reaches them by parameter. Plain defines only: the resource compiler reads this file too.
#pragma once

#define IDC_PAPER_SOURCE    1001
#define IDC_PAGE_SIZE       1005
#define IDC_RESOLUTION      1007
#define IDC_COLOR           1009
