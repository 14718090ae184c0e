#include "dialog_item.h"

#include <cstddef>

namespace {
struct Found {
    HWND dialog = nullptr;
    int id = 0;
    HWND control = nullptr;
};

// Touched only on the host's user-interface thread, so no lock. Enough room for
// every control a run touches; an older entry gives way to a newer one.
constexpr size_t kRemembered = 16;
Found g_found[kRemembered];
size_t g_next;

// A destroyed control, or a handle reused by another window, fails one of these;
// none of them is a round trip for a window of this process.
bool StillThere(const Found& f) {
    return IsWindow(f.control) && GetParent(f.control) == f.dialog && GetDlgCtrlID(f.control) == f.id;
}
}  // namespace

HWND DialogItem(HWND dialog, int id) {
    for (Found& f : g_found) {
        if (f.dialog != dialog || f.id != id || !f.control) continue;
        if (StillThere(f)) return f.control;
        f = Found{};  // gone or changed: looked up afresh below
        break;
    }
    HWND control = GetDlgItem(dialog, id);
    if (control) {
        g_found[g_next] = Found{dialog, id, control};
        g_next = (g_next + 1) % kRemembered;
    }
    return control;
}
