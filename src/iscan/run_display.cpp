#include "run_display.h"

#include "support/copy_text.h"
#include "support/messages.h"

namespace {
// Touched only on the host's user-interface thread, so no lock.
struct Display {
    bool running = false;
    DWORD lastShown = 0;
    bool shownOnce = false;
    HWND timerWindow = nullptr;  // holds kRunDisplayTimer while something waits
    HWND captionWindow = nullptr;
    char caption[kMessageBytes] = "";
    HWND field = nullptr;  // a field whose new text is not painted yet
} g;

bool MayShowNow() {
    return !g.running || !g.shownOnce || GetTickCount() - g.lastShown >= kShowIntervalMs;
}

void Shown() {
    g.lastShown = GetTickCount();
    g.shownOnce = true;
}

// Modal loops dispatch it too: what waits is shown while a box is up.
void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD) { ShowWaitingNow(); }

void WaitFor(HWND dialog) {
    if (g.timerWindow) return;
    DWORD since = GetTickCount() - g.lastShown;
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
    if (MayShowNow()) {
        g.captionWindow = nullptr;
        SetWindowTextA(dialog, text);
        Shown();
        return;
    }
    g.captionWindow = dialog;
    CopyTextN(g.caption, sizeof g.caption, text);
    WaitFor(dialog);
}

void ShowFieldText(HWND field, const char* text) {
    bool now = MayShowNow();
    SetWindowTextA(field, text);
    if (now) {
        Shown();
        return;
    }
    ValidateRect(field, nullptr);  // painted when the interval is over
    g.field = field;
    WaitFor(GetParent(field));
}

void ShowWaitingNow() {
    if (g.timerWindow) {
        KillTimer(g.timerWindow, kRunDisplayTimer);
        g.timerWindow = nullptr;
    }
    bool any = g.captionWindow || g.field;
    if (g.captionWindow && IsWindow(g.captionWindow)) SetWindowTextA(g.captionWindow, g.caption);
    if (g.field && IsWindow(g.field)) InvalidateRect(g.field, nullptr, TRUE);
    g.captionWindow = g.field = nullptr;
    if (any) Shown();
}
