#include "scan_state.h"

namespace {
ScanRun g_run;
}

ScanRun& CurrentScanRun() { return g_run; }

void ResetScanRun() {
    ScanRun& r = g_run;
    // A run still on the stack ends before its next request.
    if (r.Run == RunPhase::Running) r.Run = RunPhase::Stopping;
    r.Step = PagePhase::None;
    r.DriverOpen = r.InView = r.CountingPages = false;
    r.FirstRequest = true;
    r.FirstSide = 1;
    // A new dialog has written no document yet.
    r.LastDocument[0] = '\0';
}

int DocumentPageCount() { return g_run.DocumentPages; }
