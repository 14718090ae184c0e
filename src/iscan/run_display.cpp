#include "run_display.h"

#include "support/copy_text.h"
#include "support/messages.h"

namespace {
// Each text keeps its own interval: at a scanner's pace the caption of one page
// and the name field of the page before are both shown as they come.
struct Showing {
    DWORD last = 0;
    bool once = false;
};

// Touched only on the host's user-interface thread, so no lock.
struct Display {
    bool running = false;
    Showing captionShown, fieldShown;
    HWND timerWindow = nullptr;  // holds kRunDisplayTimer while something waits
    HWND captionWindow = nullptr;
    char caption[kMessageBytes] = "";
    HWND field = nullptr;  // a field whose new text is not painted yet
} g;

bool MayShowNow(const Showing& s) { return !g.running || !s.once || GetTickCount() - s.last >= kShowIntervalMs; }

void Shown(Showing* s) {
    s->last = GetTickCount();
    s->once = true;
}

// Modal loops dispatch it too: what waits is shown while a box is up.
void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD) { ShowWaitingNow(); }

void WaitFor(HWND dialog, const Showing& s) {
    if (g.timerWindow) return;
    DWORD since = GetTickCount() - s.last;
    if (SetTimer(dialog, kRunDisplayTimer, since < kShowIntervalMs ? kShowIntervalMs - since : 1, OnTimer))
        g.timerWindow = dialog;
    else
        ShowWaitingNow();  // no timer: shown at once, as outside a run
}
}  // namespace

void BeginRunDisplay() { g.running = true; }

void EndRunDisplay() {
    ShowWaitingNow();
    g.running = false;
}

void ShowRunCaption(HWND dialog, const char* text) {
    if (MayShowNow(g.captionShown)) {
        g.captionWindow = nullptr;
        Shown(&g.captionShown);
        SetWindowTextA(dialog, text);
        return;
    }
    g.captionWindow = dialog;
    CopyTextN(g.caption, sizeof g.caption, text);
    WaitFor(dialog, g.captionShown);
}

void ShowFieldText(HWND field, const char* text) {
    bool now = MayShowNow(g.fieldShown);
    if (now) Shown(&g.fieldShown);
    SetWindowTextA(field, text);
    if (now) return;
    ValidateRect(field, nullptr);  // painted when the interval is over
    g.field = field;
    WaitFor(GetParent(field), g.fieldShown);
}

void ShowWaitingNow() {
    if (g.timerWindow) {
        KillTimer(g.timerWindow, kRunDisplayTimer);
        g.timerWindow = nullptr;
    }
    if (g.captionWindow) {
        HWND dialog = g.captionWindow;
        g.captionWindow = nullptr;
        Shown(&g.captionShown);
        if (IsWindow(dialog)) SetWindowTextA(dialog, g.caption);
    }
    if (g.field) {
        if (IsWindow(g.field)) InvalidateRect(g.field, nullptr, TRUE);
        g.field = nullptr;
        Shown(&g.fieldShown);
    }
}
