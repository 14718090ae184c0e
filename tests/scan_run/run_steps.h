// Steps run inside a scan run's message pump, guards for what a run reads from
// outside, and what a run left in a folder.
#pragma once
#include <windows.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "contract_numbers.h"

namespace testsupport {

inline constexpr UINT kStepMessage = WM_APP + 17;

// Runs a step inside the module's message pump: a message posted to this
// message-only window is dispatched there while the run is under way.
class InRun {
public:
    InRun() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "ScanRunStep";
        RegisterClassA(&wc);  // fails harmlessly when already registered
        window_ = CreateWindowA(wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~InRun() { DestroyWindow(window_); }
    InRun(const InRun&) = delete;
    InRun& operator=(const InRun&) = delete;

    bool Ok() const { return window_ != nullptr; }
    void Post() { PostMessageA(window_, kStepMessage, 0, 0); }
    // The step at once, from inside whatever the module is doing now.
    void RunNow() {
        ++runs_;
        if (step) step();
    }
    int Runs() const { return runs_; }
    std::function<void()> step;

private:
    static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        if (m == kStepMessage) {
            auto* self = reinterpret_cast<InRun*>(GetWindowLongPtrA(w, GWLP_USERDATA));
            if (self) {
                ++self->runs_;
                if (self->step) self->step();
            }
            return 0;
        }
        return DefWindowProcA(w, m, wp, lp);
    }
    HWND window_ = nullptr;
    int runs_ = 0;
};

// Posts one step when the frame receives the review message, i.e. between two
// documents of a batch run.
class StepAfterReview {
public:
    // atOnce: the step runs inside the review message, before the host answers it.
    StepAfterReview(HWND frame, InRun* run, bool atOnce = false) : frame_(frame) {
        g_run = run;
        g_atOnce = atOnce;
        g_previous = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Proc)));
    }
    ~StepAfterReview() {
        SetWindowLongPtrA(frame_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_previous));
        g_run = nullptr;
    }
    StepAfterReview(const StepAfterReview&) = delete;
    StepAfterReview& operator=(const StepAfterReview&) = delete;

private:
    static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        if (m == kReviewMessage && g_run) {
            if (g_atOnce) g_run->RunNow();
            else g_run->Post();
        }
        return CallWindowProcA(g_previous, w, m, wp, lp);
    }
    static inline InRun* g_run = nullptr;
    static inline bool g_atOnce = false;
    static inline WNDPROC g_previous = nullptr;
    HWND frame_;
};

// Posts one step when a top-level window with this caption activates on the
// thread, ahead of the answer the DialogAnswerer posts to it.
class StepOnActivation {
public:
    StepOnActivation(const char* caption, InRun* run) {
        g_caption = caption;
        g_run = run;
        g_hook = SetWindowsHookExA(WH_CBT, Hook, nullptr, GetCurrentThreadId());
    }
    ~StepOnActivation() {
        if (g_hook) UnhookWindowsHookEx(g_hook);
        g_hook = nullptr;
        g_run = nullptr;
    }
    StepOnActivation(const StepOnActivation&) = delete;
    StepOnActivation& operator=(const StepOnActivation&) = delete;
    bool Ok() const { return g_hook != nullptr; }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wp, LPARAM lp) {
        if (code == HCBT_ACTIVATE && g_run) {
            char text[64] = "";
            GetWindowTextA(reinterpret_cast<HWND>(wp), text, sizeof text);
            if (g_caption == text) {
                g_run->Post();
                g_run = nullptr;  // once
            }
        }
        return CallNextHookEx(g_hook, code, wp, lp);
    }
    static inline HHOOK g_hook = nullptr;
    static inline InRun* g_run = nullptr;
    static inline std::string g_caption;
};

// An environment variable set while the guard lives.
class EnvVar {
public:
    EnvVar(const char* name, const std::string& value) : name_(name) { SetEnvironmentVariableA(name, value.c_str()); }
    ~EnvVar() { SetEnvironmentVariableA(name_, nullptr); }
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

private:
    const char* name_;
};

inline std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

// Error lines of a log text, each up to its line end.
inline std::vector<std::string> ErrorLinesOf(const std::string& log) {
    std::vector<std::string> lines;
    for (const std::string& line : Split(log, '\n'))
        if (line.find(" E ") != std::string::npos) lines.push_back(line);
    return lines;
}

// Answers to the changed-settings question, for DialogAnswerer::ExpectDialog.
inline void AnswerRescan(HWND dialog, void*) { PostMessageA(dialog, WM_COMMAND, kCmdRescan, 0); }
inline void AnswerContinue(HWND dialog, void*) { PostMessageA(dialog, WM_COMMAND, kCmdContinue, 0); }

// The names in a directory, "." and ".." left out.
inline std::vector<std::string> Listing(const std::string& directory) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((directory + "\\*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        std::string name = found.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(h, &found));
    FindClose(h);
    return names;
}

inline std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return text;
}

inline std::string Joined(const std::vector<std::string>& names) {
    std::string all;
    for (const std::string& n : names) all += n + " ";
    return all;
}

}  // namespace testsupport
