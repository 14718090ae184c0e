// The hourglass while file work runs; the earlier cursor back on every return.
#pragma once
#include <windows.h>

class WaitCursor {
public:
    // Only the outermost guard sets and restores: an inner one would only put the
    // hourglass over itself, and each SetCursor is a round trip to the Wine server.
    WaitCursor() : outer_(depth_++ == 0), prev_(outer_ ? SetCursor(Hourglass()) : nullptr) {}
    ~WaitCursor() {
        --depth_;
        if (outer_) SetCursor(prev_);
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    // A shared system cursor: loaded once, never destroyed.
    static HCURSOR Hourglass() {
        static const HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
        return wait;
    }
    // Guards live on the user-interface thread only.
    static inline int depth_ = 0;
    bool outer_;
    HCURSOR prev_;
};
