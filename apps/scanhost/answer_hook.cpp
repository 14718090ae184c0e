/*
 * A WH_CBT hook on the current thread passes each window activation to OnActivate and each
 * destruction to Forget. A modal dialog not seen before is printed, then gets the oldest queued
 * answer, a cancel when that is switched on, or nothing. The state sits in globals because a hook
 * procedure receives no context pointer, and the constructor resets it before the hook goes in.
 */
#include "answer_hook.h"

#include <windows.h>

#include <deque>
#include <vector>

#include "dialog_windows.h"
#include "report.h"

namespace {
// Touched only on the user-interface thread that installed the hook, so no lock.
HHOOK g_hook;
std::deque<int> g_answers;
std::vector<HWND> g_seen;  // reported already; a dialog activates again after a nested box
bool g_cancelUnanswered;
int g_cancelled;

bool Seen(HWND window) {
    for (HWND w : g_seen)
        if (w == window) return true;
    return false;
}

// Windows can reuse a handle value. Without this a later dialog with the same handle would count
// as seen and get no answer.
void Forget(HWND window) {
    for (size_t i = 0; i < g_seen.size(); ++i) {
        if (g_seen[i] == window) {
            g_seen.erase(g_seen.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

void Press(HWND dialog, int button) {
    // Post, not send: the dialog is still activating.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
}

void OnActivate(HWND dialog) {
    if (Seen(dialog) || !IsModalDialog(dialog)) return;
    // Recorded before the button is posted, so another activation of this dialog cannot take an
    // answer meant for the next one.
    g_seen.push_back(dialog);
    char caption[256], text[1024];
    WindowCaption(dialog, caption, sizeof caption);
    MessageBoxText(dialog, text, sizeof text);
    if (!g_answers.empty()) {
        int button = g_answers.front();
        g_answers.pop_front();
        Print("dialog: \"%s\" \"%s\" -> answered with button %d", caption, text, button);
        Press(dialog, button);
    } else if (g_cancelUnanswered) {
        ++g_cancelled;
        Print("dialog: \"%s\" \"%s\" -> nobody expected it; cancelled", caption, text);
        Press(dialog, IDCANCEL);
    } else {
        Print("dialog: \"%s\" \"%s\" is up, no answer queued", caption, text);
    }
}

LRESULT CALLBACK AnswerCbt(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE || code == HCBT_DESTROYWND) {
        // No exception leaves a hook.
        try {
            HWND window = reinterpret_cast<HWND>(wParam);
            if (code == HCBT_ACTIVATE) OnActivate(window);
            else Forget(window);
        } catch (...) {
        }
    }
    // The result of the chain is returned for every code, so this hook itself vetoes no activation
    // or destruction.
    return CallNextHookEx(g_hook, code, wParam, lParam);
}
}  // namespace

AnswerHook::AnswerHook() {
    g_answers.clear();
    g_seen.clear();
    g_cancelUnanswered = false;
    g_cancelled = 0;
    if (!g_hook) g_hook = SetWindowsHookExA(WH_CBT, AnswerCbt, nullptr, GetCurrentThreadId());
}

AnswerHook::~AnswerHook() {
    if (g_hook) UnhookWindowsHookEx(g_hook);
    g_hook = nullptr;
}

bool AnswerHook::Installed() const { return g_hook != nullptr; }
void AnswerHook::Queue(int button) { g_answers.push_back(button); }
size_t AnswerHook::Pending() const { return g_answers.size(); }
void AnswerHook::CancelUnanswered(bool on) { g_cancelUnanswered = on; }
int AnswerHook::Cancelled() const { return g_cancelled; }
