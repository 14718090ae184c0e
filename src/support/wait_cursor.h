// The hourglass while file work runs; the earlier cursor back on every return.
#pragma once
#include <windows.h>

class WaitCursor {
public:
    WaitCursor() : prev_(SetCursor(LoadCursorA(nullptr, IDC_WAIT))) {}
    ~WaitCursor() { SetCursor(prev_); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    HCURSOR prev_;
};
