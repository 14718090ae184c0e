// State of the scan sequence shared with the closing call.
#pragma once

struct ScanState {
    char TargetFileName[129];  // the name under which the current page is saved
    char TempFileName[129];    // SavePath with "SCAN.TMP", once a page came in blocks
};

ScanState& CurrentScanState();
