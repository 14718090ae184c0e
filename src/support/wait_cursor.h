// The hourglass while file work runs; the earlier cursor back on every return.
#pragma once
#include <windows.h>

class WaitCursor {
public:
    WaitCursor() : prev_(SetCursor(Hourglass())) {}
    ~WaitCursor() { SetCursor(prev_); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    // A shared system cursor: loaded once, never destroyed.
    static HCURSOR Hourglass() {
        static const HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
        return wait;
    }
    HCURSOR prev_;
};
