#include "script_runner.h"

#include <cstring>

#include "abi/sanenet_parameter_ids.h"
#include "answer_hook.h"
#include "dialog_windows.h"
#include "report.h"
#include "scan_host.h"

namespace {
constexpr UINT kTickMs = 25;
// While a scan run lasts, its pumps dispatch the ticks between the module's pages:
// the wait for its end looks less often, so the host costs the run little.
constexpr UINT kRunWaitTickMs = 100;
// How long an expect step looks before it fails: posted clicks take a few ticks.
constexpr DWORD kExpectMs = 3000;
// Item lists have no fixed bound; the module writes as much as the list holds.
char g_parameter[65536];
// The runner the thread timer belongs to; one at a time.
ScriptRunner* g_runner;

// Compares without regard to case. The class must match by name, so a control of a class derived
// from "Edit" under another name does not count as one.
bool ClassIs(HWND window, const char* name) {
    char cls[32];
    return GetClassNameA(window, cls, sizeof cls) && _stricmp(cls, name) == 0;
}
}  // namespace

ScriptRunner::~ScriptRunner() {
    if (timer_) KillTimer(nullptr, timer_);
    // Another runner may have been started since; its claim on the timer callback is left alone.
    if (g_runner == this) g_runner = nullptr;
}

bool ScriptRunner::Start() {
    g_runner = this;
    timer_ = SetTimer(nullptr, 0, kTickMs, OnTimer);
    tickMs_ = kTickMs;
    return timer_ != 0;
}

void CALLBACK ScriptRunner::OnTimer(HWND, UINT, UINT_PTR id, DWORD) {
    // A tick already in the queue can arrive after its timer was killed. Finish sets timer_ to 0,
    // so such a tick no longer matches.
    if (!g_runner || id != g_runner->timer_) return;
    // No exception leaves a timer callback.
    try {
        g_runner->Tick();
    } catch (...) {
        Print("FAIL: unexpected failure in the script runner");
        g_runner->Finish(true);
    }
}

void ScriptRunner::Tick() {
    // A step that runs a dialog's loop gets ticks from it; they wait until it returns.
    if (finished_ || busy_) return;
    if (waitMs_) {
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // it is 32 ms.
        if (GetTickCount() - waitStarted_ < waitMs_) return;
        waitMs_ = 0;
    }
    if (next_ >= steps_.size()) {
        Print("script: ran to the end");
        // The script can still fail here: Finish looks for answers that were never used.
        Finish(false);
        return;
    }
    const Step& step = steps_[next_];
    // A repeated step is neither printed again nor given a new start time, so the limit in Retry
    // counts from its first try.
    if (!retrying_) {
        Print("[%d] %s", step.line, step.source.c_str());
        stepStarted_ = GetTickCount();
    }
    // The script's own ticks wait while the step runs, so a box it opens without an
    // answer queued could only hang: it is cancelled and the step fails.
    int cancelled = answers_.Cancelled();
    // Set before Run, as a step may pump messages and so get back into Tick. It is cleared only
    // after cancelling is switched off again, so both always cover the same stretch.
    busy_ = true;
    answers_.CancelUnanswered(true);
    Outcome outcome = Run(step);
    answers_.CancelUnanswered(false);
    busy_ = false;
    // The count before and after shows whether a box was cancelled during this step. That
    // overrides Done and Again alike; only quit keeps its own outcome.
    if (answers_.Cancelled() != cancelled && outcome != Outcome::Quit) {
        Print("  a dialog nobody expected came up during the step");
        outcome = Outcome::Failed;
    }
    // With Again next_ stays where it is, and the next tick runs the same step.
    retrying_ = outcome == Outcome::Again;
    if (outcome == Outcome::Done) {
        ++next_;
    } else if (outcome == Outcome::Failed) {
        Print("FAIL at line %d: %s", step.line, step.source.c_str());
        Finish(true);
    } else if (outcome == Outcome::Quit) {
        Print("script: quit at line %d", step.line);
        Finish(false);
    }
}

// Unused answers turn even a successful end into a failure, so they are counted before the exit
// code is chosen. The timer is stopped first, so no new ticks are produced while the quit message
// is on its way out through the loops.
void ScriptRunner::Finish(bool failed) {
    finished_ = true;
    failed_ = failed;
    if (timer_) KillTimer(nullptr, timer_);
    timer_ = 0;
    if (size_t left = answers_.Pending()) {
        Print("FAIL: %u queued answer(s) never used: no modal dialog came up for them", static_cast<unsigned>(left));
        failed_ = true;
    }
    PostQuitMessage(failed_ ? 1 : 0);
}

void ScriptRunner::TickEvery(UINT ms) {
    // The same timer, its interval changed: its identifier stays.
    if (timer_ && tickMs_ != ms && SetTimer(nullptr, timer_, ms, OnTimer)) tickMs_ = ms;
}

ScriptRunner::Outcome ScriptRunner::Retry(const char* why) {
    // At one try per 25 ms tick, 3000 ms allow about 120 tries, fewer when the thread is busy.
    if (GetTickCount() - stepStarted_ < kExpectMs) return Outcome::Again;
    Print("  %s (after %lu ms)", why, static_cast<unsigned long>(kExpectMs));
    return Outcome::Failed;
}

ScriptRunner::Outcome ScriptRunner::Run(const Step& step) {
    const ScanServices& scn = host_.Services();
    switch (step.verb) {
        case Verb::Open:
            if (host_.OpenScan()) return Outcome::Done;
            Print("  the scan dialog did not open");
            return Outcome::Failed;
        case Verb::Close: {
            HWND dialog = host_.ScanDialog();
            if (!dialog) {
                Print("  no scan dialog is open");
                return Outcome::Failed;
            }
            return Click(step, dialog);
        }
        case Verb::Click: {
            HWND dialog = FrontDialog(host_.ScanDialog());
            if (!dialog) {
                Print("  no dialog is up");
                return Outcome::Failed;
            }
            return Click(step, dialog);
        }
        case Verb::Set:
            return SetText(step);
        case Verb::Check:
            return Check(step);
        case Verb::Select:
            return Select(step);
        case Verb::ParamSet: {
            int32_t r = scn.SetScanParameter(step.id, step.text.c_str());
            // A password is never printed.
            const char* shown = step.id == kParamPassword ? "***" : step.text.c_str();
            Print("  SCN_SetScanParameter(%d, \"%s\") = %ld", step.id, shown, static_cast<long>(r));
            return r == 0 ? Outcome::Done : Outcome::Failed;
        }
        case Verb::ParamGet:
            return ParamGet(step);
        case Verb::Version:
            return Version();
        case Verb::Answer:
            answers_.Queue(step.id);
            Print("  button %d queued for the next modal dialog", step.id);
            return Outcome::Done;
        case Verb::Wait:
            waitMs_ = step.ms;
            waitStarted_ = GetTickCount();
            return Outcome::Done;
        case Verb::WaitFile:
            // No deadline of its own: the watchdog ends a handshake that never comes.
            if (GetFileAttributesA(step.text.c_str()) == INVALID_FILE_ATTRIBUTES) return Outcome::Again;
            Print("  \"%s\" is there", step.text.c_str());
            return Outcome::Done;
        case Verb::WaitIdle: {
            // Steps run from the module's own message pumps too: wait for the run to end.
            char text[32] = "";
            HWND dialog = host_.ScanDialog();
            if (dialog) GetDlgItemTextA(dialog, 10000, text, sizeof text);
            if (!dialog || strcmp(text, "&Scan") != 0) {
                TickEvery(kRunWaitTickMs);
                return Outcome::Again;
            }
            TickEvery(kTickMs);
            Print("  the scan run has ended");
            return Outcome::Done;
        }
        case Verb::Hold:
            holdAfterClick_ = true;
            Print("  the next click is followed by a hold");
            return Outcome::Done;
        case Verb::Release:
            if (!host_.Holding()) return Retry("nothing is held");
            host_.Release();
            Print("  the hold ends");
            return Outcome::Done;
        case Verb::ExpectWindow:
            return ExpectWindow(step, false);
        case Verb::ExpectModal:
            return ExpectWindow(step, true);
        case Verb::ExpectClosed:
            return ExpectClosed();
        case Verb::Echo:
            Print("%s", step.text.c_str());
            return Outcome::Done;
        case Verb::Quit:
            return Outcome::Quit;
    }
    return Outcome::Failed;
}

// Looks up the dialog and the control for set, check and select. *dialog is filled in even when
// the control is refused, and is null only when no dialog is up.
HWND ScriptRunner::UsableControl(int id, HWND* dialog) {
    *dialog = FrontDialog(host_.ScanDialog());
    if (!*dialog) {
        Print("  no dialog is up");
        return nullptr;
    }
    char caption[256];
    WindowCaption(*dialog, caption, sizeof caption);
    HWND control = GetDlgItem(*dialog, id);
    if (!control) {
        Print("  \"%s\" has no control %d", caption, id);
        return nullptr;
    }
    // A person can use only what is in sight and enabled.
    if (!IsWindowVisible(control) || !IsWindowEnabled(control)) {
        Print("  control %d of \"%s\" is %s", id, caption, IsWindowVisible(control) ? "disabled" : "hidden");
        return nullptr;
    }
    return control;
}

ScriptRunner::Outcome ScriptRunner::Click(const Step& step, HWND dialog) {
    int id = step.verb == Verb::Close ? IDCANCEL : step.id;
    char caption[256], text[256];
    WindowCaption(dialog, caption, sizeof caption);
    HWND control = GetDlgItem(dialog, id);
    if (!control) {
        Print("  \"%s\" has no control %d", caption, id);
        return Outcome::Failed;
    }
    if (!IsWindowVisible(control) || !IsWindowEnabled(control)) {
        Print("  control %d of \"%s\" is %s", id, caption, IsWindowVisible(control) ? "disabled" : "hidden");
        return Outcome::Failed;
    }
    WindowCaption(control, text, sizeof text);
    // Posted: a click may open a modal dialog, whose loop then runs the next steps.
    PostMessageA(control, BM_CLICK, 0, 0);
    Print("  clicked %d \"%s\" in \"%s\"", id, text, caption);
    // Posted behind the click, so the loop that handles the click does not take it:
    // the first message pump that runs inside the click's handling does.
    if (holdAfterClick_) {
        holdAfterClick_ = false;
        host_.PostHold();
    }
    return Outcome::Done;
}

ScriptRunner::Outcome ScriptRunner::SetText(const Step& step) {
    HWND dialog = nullptr;
    HWND control = UsableControl(step.id, &dialog);
    if (!control) return Outcome::Failed;
    // Setting the text does not move the focus, so an edit control would not report losing it by
    // itself.
    SetWindowTextA(control, step.text.c_str());
    // As when the focus moves on from what was typed: the dialog takes the text then.
    if (ClassIs(control, "Edit"))
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(step.id, EN_KILLFOCUS), reinterpret_cast<LPARAM>(control));
    // Read back after the dialog has had its say: it may have changed or refused the text. The
    // result is printed, not compared, so a script that depends on it must check by other means.
    char now[1024];
    WindowCaption(control, now, sizeof now);
    Print("  control %d now reads \"%s\"", step.id, now);
    return Outcome::Done;
}

ScriptRunner::Outcome ScriptRunner::Check(const Step& step) {
    HWND dialog = nullptr;
    HWND control = UsableControl(step.id, &dialog);
    if (!control) return Outcome::Failed;
    if (!ClassIs(control, "Button")) {
        Print("  control %d is no check box", step.id);
        return Outcome::Failed;
    }
    // The third state of a three-state box counts as on.
    auto on = [&] { return SendMessageA(control, BM_GETCHECK, 0, 0) != BST_UNCHECKED; };
    if (on() == step.on) {
        Print("  control %d is %s already", step.id, step.on ? "on" : "off");
        return Outcome::Done;
    }
    // Sent: the check box toggles and reports to the dialog before this returns.
    SendMessageA(control, BM_CLICK, 0, 0);
    // One click is tried, no more. A box the dialog sets straight back, or one that moves to its
    // third state instead of off, fails here.
    if (on() != step.on) {
        Print("  clicking control %d did not turn it %s", step.id, step.on ? "on" : "off");
        return Outcome::Failed;
    }
    Print("  control %d turned %s", step.id, step.on ? "on" : "off");
    return Outcome::Done;
}

ScriptRunner::Outcome ScriptRunner::Select(const Step& step) {
    HWND dialog = nullptr;
    HWND control = UsableControl(step.id, &dialog);
    if (!control) return Outcome::Failed;
    bool combo = ClassIs(control, "ComboBox");
    if (!combo && !ClassIs(control, "ListBox")) {
        Print("  control %d is no list", step.id);
        return Outcome::Failed;
    }
    // Combo boxes and list boxes have separate message numbers for the same operations, so each
    // message is picked by class.
    const UINT findExact = combo ? CB_FINDSTRINGEXACT : LB_FINDSTRINGEXACT;
    const UINT findPrefix = combo ? CB_FINDSTRING : LB_FINDSTRING;
    const LRESULT none = combo ? CB_ERR : LB_ERR;
    auto text = reinterpret_cast<LPARAM>(step.text.c_str());
    // -1 starts the search at the top of the list. The exact search goes first because a prefix
    // search alone could stop too early: with the items "100" and "10", the text "10" must pick
    // the second, not the first. Both searches ignore case.
    LRESULT item = SendMessageA(control, findExact, static_cast<WPARAM>(-1), text);
    if (item == none) item = SendMessageA(control, findPrefix, static_cast<WPARAM>(-1), text);
    if (item == none) {
        Print("  no item of control %d reads \"%s\"", step.id, step.text.c_str());
        return Outcome::Failed;
    }
    SendMessageA(control, combo ? CB_SETCURSEL : LB_SETCURSEL, static_cast<WPARAM>(item), 0);
    // A selection made by a message is not reported; a person's would be.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(step.id, combo ? CBN_SELCHANGE : LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(control));
    char chosen[1024] = "";
    LRESULT length = SendMessageA(control, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, static_cast<WPARAM>(item), 0);
    // The length leaves out the closing zero, so 1023 characters just fit. A longer item, or an
    // error (negative), is printed as an empty text; the selection stands.
    if (length >= 0 && length < static_cast<LRESULT>(sizeof chosen))
        SendMessageA(control, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(item),
                     reinterpret_cast<LPARAM>(chosen));
    Print("  item %ld \"%s\" of control %d selected", static_cast<long>(item), chosen, step.id);
    return Outcome::Done;
}

ScriptRunner::Outcome ScriptRunner::ParamGet(const Step& step) {
    // Cleared first, so a value from an earlier call cannot be taken for this one's. The last byte
    // is set to zero after the call, which bounds the text for printing and comparing.
    memset(g_parameter, 0, sizeof g_parameter);
    int32_t r = host_.Services().GetScanParameter(step.id, g_parameter);
    g_parameter[sizeof g_parameter - 1] = '\0';
    if (r != 0) {
        Print("  SCN_GetScanParameter(%d) = %ld", step.id, static_cast<long>(r));
        return Outcome::Failed;
    }
    Print("  SCN_GetScanParameter(%d) = 0 \"%s\"", step.id, g_parameter);
    // The comparison is exact, case included.
    if (step.hasText && step.text != g_parameter) {
        Print("  expected \"%s\"", step.text.c_str());
        return Outcome::Failed;
    }
    return Outcome::Done;
}

ScriptRunner::Outcome ScriptRunner::Version() {
    // Two texts of up to 1024 bytes each, filled by the driver.
    char text[2048];
    memset(text, 0, sizeof text);
    int32_t r = host_.Services().GetCurrentScanVersion(text);
    Print("  SCN_GetCurrentScanVersion(buffer) = %ld", static_cast<long>(r));
    if (r != 0) return Outcome::Failed;
    // The precision limits how much is read, so a text that fills its 1024 bytes without a closing
    // zero does not run on into what follows.
    Print("  first text  \"%.*s\"", FieldLength(text, 1024), text);
    Print("  second text \"%.*s\"", FieldLength(text + 1024, 1024), text + 1024);
    return Outcome::Done;
}

ScriptRunner::Outcome ScriptRunner::ExpectWindow(const Step& step, bool modal) {
    HWND scan = host_.ScanDialog();
    HWND dialog = FrontDialog(scan);
    if (!dialog) return Retry("no dialog is up");
    char caption[256];
    WindowCaption(dialog, caption, sizeof caption);
    // The scan dialog counts as a dialog for expect-window but not for expect-modal, which goes on
    // waiting for another one to come to the front.
    if (modal && dialog == scan) return Retry("only the scan dialog is up");
    if (step.hasText && step.text != caption) {
        // Same limit as Retry, written out here because the message needs both captions. A wrong
        // caption is tried again, since an earlier dialog may still be on its way out.
        if (GetTickCount() - stepStarted_ < kExpectMs) return Outcome::Again;
        Print("  the dialog in front is \"%s\", not \"%s\"", caption, step.text.c_str());
        return Outcome::Failed;
    }
    RECT r;
    GetWindowRect(dialog, &r);
    // Printed as left, top, width and height: corners 100,80 and 420,280 give 100,80,320,200.
    Print("  \"%s\"%s rect=%ld,%ld,%ld,%ld", caption, dialog == scan ? " (scan dialog)" : "", r.left, r.top,
          r.right - r.left, r.bottom - r.top);
    return Outcome::Done;
}

ScriptRunner::Outcome ScriptRunner::ExpectClosed() {
    // Both must hold in the same try: the scan has ended, and no dialog, a message box for
    // instance, is still showing.
    if (host_.ScanOpen()) return Retry("the scan is still open");
    if (AnyDialogVisible()) return Retry("a dialog is still up");
    Print("  closed; %d closing call(s) made", host_.ScansClosed());
    return Outcome::Done;
}
