#include "scan_state.h"

namespace {
ScanState g_state;
}

ScanState& CurrentScanState() { return g_state; }
