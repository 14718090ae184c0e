#include "program_launch.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "service/service_state.h"
#include "settings/settings.h"
#include "support/copy_text.h"
#include "support/log.h"
#include "support/mem_blocks.h"
#include "support/messages.h"
#include "support/module_instance.h"
#include "support/path_text.h"
#include "support/string_ids.h"

namespace {
constexpr UINT_PTR kPollTimer = 1;
constexpr UINT kPollMs = 250;
// Eleven polls in all: the countdown is checked before it is decreased.
constexpr int32_t kPollsBeforeGivingUp = 10;
// cbEnumProc reads at most 78 characters of a window's title.
constexpr int kTitleReadBytes = 79;
// What the command interpreter reads as more than text on a command line.
const char kInterpreterSpecials[] = "&|<>^%";

struct ProgramWait {
    char WindowTitle[257];
    int32_t Found;
    int32_t Countdown;
    int32_t Activated;
    HWND Window;
};

// Touched only on the host's user-interface thread, so no lock.
ProgramWait g_wait;
bool g_waitRunning;

// Marks the one wait of the module as running while it lives.
class WaitRunning {
public:
    WaitRunning() { g_waitRunning = true; }
    ~WaitRunning() { g_waitRunning = false; }
    WaitRunning(const WaitRunning&) = delete;
    WaitRunning& operator=(const WaitRunning&) = delete;
};

int32_t NotStarted(const char* commandLine, Failure& why) {
    why = MakeFailure(FailureCode::NotStarted, IDS_COULD_NOT_EXECUTE, commandLine);
    return 0;
}

// out always receives a command line to report; true only when it is safe to run:
// the program path quoted when it holds blanks, nothing cut.
bool ComposeCommandLine(char* module, size_t moduleBytes, const char* arguments, char (&out)[kCommandLineBytes]) {
    if (!arguments) arguments = "";
    bool complete = CompleteModuleName(module, moduleBytes);
    bool fits = FormatTableText(out, sizeof out, IDS_COMMAND_LINE, module, arguments);
    if (!complete || !fits) return false;
    char program[kCommandLineBytes];
    if (!QuoteCommandPath(program, sizeof program, module)) return false;
    return FormatTableText(out, sizeof out, IDS_COMMAND_LINE, program, arguments);
}

void EndWait(HWND dialog, INT_PTR result) {
    KillTimer(dialog, kPollTimer);
    EndDialog(dialog, result);
}

void PollProgramWindow(HWND dialog) {
    if (!g_wait.Found) {
        if (FindWindowByTitle(g_wait.WindowTitle)) {
            g_wait.Found = 1;
        } else if (g_wait.Countdown == 0) {
            WriteLogLine(kLogError, StringId(IDS_PROGRAM_TIMEOUT));
            EndWait(dialog, 0);
        } else {
            --g_wait.Countdown;
        }
        return;
    }
    if (!g_wait.Activated) {
        // The window belongs to another process: SetActiveWindow cannot reach it.
        SetForegroundWindow(g_wait.Window);
        g_wait.Activated = 1;
    }
    if (!FindWindowByTitle(g_wait.WindowTitle)) EndWait(dialog, 1);
}
}  // namespace

bool CompleteModuleName(char* module, size_t moduleBytes) {
    if (!strchr(module, '\\')) {
        char joined[kCommandLineBytes];
        CopyText(joined, Settings().SystemDir);
        if (!AppendText(joined, module) || strlen(joined) >= moduleBytes) return false;
        CopyTextN(module, moduleBytes, joined);
    }
    CharUpperA(module);
    return true;
}

bool QuoteCommandPath(char* out, size_t outBytes, const char* path, bool always) {
    if (!outBytes) return false;
    out[0] = '\0';
    if (!path || strchr(path, '"')) return false;
    if (!always && !strpbrk(path, " \t")) return CopyTextN(out, outBytes, path);
    // A backslash before the closing quote would make the quote part of the argument.
    size_t n = strlen(path);
    if (n && path[n - 1] == '\\') return false;
    int written = snprintf(out, outBytes, "\"%s\"", path);
    if (written < 0 || static_cast<size_t>(written) >= outBytes) {
        out[0] = '\0';
        return false;
    }
    return true;
}

bool RunsThroughInterpreter(const char* module) {
    const char* ext = ExtensionOf(module);
    return lstrcmpiA(ext, ".BAT") == 0 || lstrcmpiA(ext, ".CMD") == 0;
}

bool FormatTableText(char* out, size_t outBytes, unsigned formatId, ...) {
    if (!outBytes) return false;
    char format[kMessageBytes];
    CopyText(format, LoadMessageString(formatId));
    va_list args;
    va_start(args, formatId);
    int n = vsnprintf(out, outBytes, format, args);
    va_end(args);
    if (n < 0) {
        out[0] = '\0';
        return false;
    }
    return static_cast<size_t>(n) < outBytes;
}

int32_t RunProgram(char* module, size_t moduleBytes, const char* arguments, const char* windowTitle, Failure& why) {
    char commandLine[kCommandLineBytes];
    if (!ComposeCommandLine(module, moduleBytes, arguments, commandLine)) return NotStarted(commandLine, why);
    // The interpreter acts on these even inside quotes (%), so a name could run a command.
    if (RunsThroughInterpreter(module) && strpbrk(commandLine, kInterpreterSpecials))
        return NotStarted(commandLine, why);
    // Only one wait can run: a second would take over the first one's state.
    if (g_waitRunning) return NotStarted(commandLine, why);
    if (WinExec(commandLine, SW_SHOWNORMAL) <= 32) return NotStarted(commandLine, why);

    WaitRunning running;
    INT_PTR result = DialogBoxParamA(ModuleInstance(), MAKEINTRESOURCEA(kWaitDialogTemplate), HostWindow(),
                                     ExecWaitProc, reinterpret_cast<LPARAM>(windowTitle ? windowTitle : ""));
    // -1: the dialog could not be made, which is no success either.
    return result == 1 ? 1 : 0;
}

int32_t RefuseProgram(char* module, size_t moduleBytes, const char* arguments, Failure& why) {
    char commandLine[kCommandLineBytes];
    ComposeCommandLine(module, moduleBytes, arguments, commandLine);
    return NotStarted(commandLine, why);
}

HWND FindWindowByTitle(const char* title) {
    g_wait.Window = nullptr;
    // EnumWindows is FALSE when the callback stopped it, but also when it failed.
    if (EnumWindows(cbEnumProc, reinterpret_cast<LPARAM>(title ? title : ""))) return nullptr;
    return g_wait.Window;
}

extern "C" INT_PTR CALLBACK ExecWaitProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            g_wait.Found = 0;
            g_wait.Countdown = kPollsBeforeGivingUp;
            g_wait.Activated = 0;
            if (!SetTimer(dialog, kPollTimer, kPollMs, nullptr)) {
                WriteLogLine(kLogError, StringId(IDS_NO_TIMER));
                EndDialog(dialog, 0);
            }
            CopyText(g_wait.WindowTitle, reinterpret_cast<const char*>(lParam));
            return 0;
        case WM_WINDOWPOSCHANGING: {
            // The modal loop shows its dialog once the queue runs empty; this one stays unseen.
            auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
            pos->flags &= ~SWP_SHOWWINDOW;
            pos->flags |= SWP_NOACTIVATE;
            return 0;
        }
        case WM_TIMER:
            if (wParam != kPollTimer) return 0;
            PollProgramWindow(dialog);
            return 1;
    }
    return 0;
}

extern "C" BOOL CALLBACK cbEnumProc(HWND window, LPARAM title) {
    const char* wanted = title ? reinterpret_cast<const char*>(title) : "";
    char text[kTitleReadBytes];
    int n = GetWindowTextA(window, text, sizeof text);
    if (n <= 0) return TRUE;
    text[sizeof text - 1] = '\0';
    if (CompareLeading(text, wanted, strlen(wanted)) != 0) return TRUE;
    g_wait.Window = window;
    return FALSE;
}
