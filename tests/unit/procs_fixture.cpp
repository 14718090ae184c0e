/*
 * Provides the host window of the suites and records what it observes. A posted ping reaches
 * HostProc when some message loop on its thread dispatches it; the handler then enumerates that
 * thread's windows and stores its findings in one shared record, which tests read and reset
 * through Seen.
 */
#include "procs_fixture.h"

namespace procs {
namespace {
HostSeen g_seen;

BOOL CALLBACK NoteWaitDialog(HWND window, LPARAM host) {
    char name[16];
    if (GetClassNameA(window, name, sizeof name) <= 0 || strcmp(name, "#32770") != 0) return TRUE;
    // Dialogs with another owner, such as unrelated message boxes, are not counted.
    if (GetWindow(window, GW_OWNER) != reinterpret_cast<HWND>(host)) return TRUE;
    ++g_seen.waitDialogs;
    g_seen.dialogVisible = IsWindowVisible(window) != 0;
    g_seen.dialogHasChild = GetWindow(window, GW_CHILD) != nullptr;
    g_seen.dialogStyle = GetWindowLongA(window, GWL_STYLE);
    return TRUE;
}

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kPing) {
        ++g_seen.pings;
        g_seen.enabled = IsWindowEnabled(window) != 0;
        // The enumeration adds to this count, so it restarts at each ping; the other dialog fields
        // keep their last values if no dialog is found.
        g_seen.waitDialogs = 0;
        EnumThreadWindows(GetCurrentThreadId(), NoteWaitDialog, reinterpret_cast<LPARAM>(window));
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
}  // namespace

HostSeen& Seen() { return g_seen; }

HWND HostFrame() {
    static HWND frame = [] {
        WNDCLASSEXA cls{};
        cls.cbSize = sizeof cls;
        cls.lpfnWndProc = HostProc;
        cls.hInstance = GetModuleHandleA(nullptr);
        cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        cls.lpszClassName = "procs.HostFrame";
        RegisterClassExA(&cls);
        return CreateWindowExA(0, cls.lpszClassName, "Host frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300,
                               nullptr, nullptr, cls.hInstance, nullptr);
    }();
    return frame;
}

}  // namespace procs
