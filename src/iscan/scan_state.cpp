/*
 * Holds the one scan state that callers share by reference, so a change made by one is seen by the
 * others.
 */
#include "scan_state.h"

namespace {
ScanState g_state;
}

ScanState& CurrentScanState() { return g_state; }

// The current page, its file names and DocumentPages are left as they are.
void ResetScanState() {
    ScanState& s = g_state;
    s.bScanOpen = s.bMultipageOpen = s.bCmdLine = s.bScanActive = s.bAutoScanActive = 0;
    s.bDriverOpen = s.bFileOpen = s.bInView = 0;
    s.bFirstAuto = s.bFirstPage = s.bFirstSide = 1;
    // A new dialog has written no document yet.
    s.LastDocument[0] = '\0';
}

RasterPage& LastPage() { return g_state.Page; }

int DocumentPageCount() { return g_state.DocumentPages; }
