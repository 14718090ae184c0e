/*
 * Dialogs are recognised by window class and found by walking the top-level windows of the calling
 * thread, so a search made from another thread would not see them. Each search hands a Search on
 * its stack to the callback through LPARAM, which works because EnumThreadWindows returns only
 * after the walk.
 */
#include "dialog_windows.h"

#include <cstring>

namespace {
struct Search {
    HWND owner;
    HWND scanDialog;
    HWND active;
    HWND found;
    HWND other;      // a candidate that is not the scan dialog
    bool anyVisible;
};

BOOL CALLBACK MatchOwned(HWND window, LPARAM lp) {
    auto* s = reinterpret_cast<Search*>(lp);
    if (IsDialogWindow(window) && GetWindow(window, GW_OWNER) == s->owner) {
        s->found = window;
        return FALSE;
    }
    return TRUE;
}

// Keeps walking after a match, since the active dialog may come late. A disabled dialog, such as
// one behind a nested box, still counts for anyVisible but is no candidate for the front.
BOOL CALLBACK MatchFront(HWND window, LPARAM lp) {
    auto* s = reinterpret_cast<Search*>(lp);
    if (!IsDialogWindow(window) || !IsWindowVisible(window)) return TRUE;
    s->anyVisible = true;
    if (!IsWindowEnabled(window)) return TRUE;
    if (window == s->active) s->found = window;
    else if (window != s->scanDialog && !s->other) s->other = window;
    else if (window == s->scanDialog && !s->found && !s->other) s->found = window;
    return TRUE;
}
}  // namespace

bool IsDialogWindow(HWND window) {
    char name[16];
    // A longer class name is cut to 15 characters and so cannot equal the six of "#32770".
    return window && GetClassNameA(window, name, sizeof name) && strcmp(name, "#32770") == 0;
}

bool IsModalDialog(HWND window) {
    if (!IsDialogWindow(window)) return false;
    HWND owner = GetWindow(window, GW_OWNER);
    return !owner || !IsWindowEnabled(owner);
}

HWND FindOwnedDialog(HWND owner) {
    Search s{owner, nullptr, nullptr, nullptr, nullptr, false};
    EnumThreadWindows(GetCurrentThreadId(), MatchOwned, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

HWND FrontDialog(HWND scanDialog) {
    Search s{nullptr, scanDialog, GetActiveWindow(), nullptr, nullptr, false};
    EnumThreadWindows(GetCurrentThreadId(), MatchFront, reinterpret_cast<LPARAM>(&s));
    // With the scan dialog listed first and a message box second, found is the scan dialog and
    // other the box: the box wins unless the scan dialog is the active window.
    if (s.found && s.found == s.active) return s.found;
    return s.other ? s.other : s.found;
}

bool AnyDialogVisible() {
    Search s{nullptr, nullptr, nullptr, nullptr, nullptr, false};
    EnumThreadWindows(GetCurrentThreadId(), MatchFront, reinterpret_cast<LPARAM>(&s));
    return s.anyVisible;
}

void WindowCaption(HWND window, char* out, size_t bytes) {
    if (!bytes) return;
    out[0] = '\0';
    if (window) GetWindowTextA(window, out, static_cast<int>(bytes));
    out[bytes - 1] = '\0';
}

void MessageBoxText(HWND dialog, char* out, size_t bytes) {
    if (!bytes) return;
    out[0] = '\0';
    // Message boxes show their text in static 0xFFFF.
    if (HWND text = GetDlgItem(dialog, 0xFFFF)) GetWindowTextA(text, out, static_cast<int>(bytes));
    out[bytes - 1] = '\0';
}
