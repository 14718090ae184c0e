// Steps run inside a scan run's message pump, and what a run left in a folder.
#pragma once
#include <windows.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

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
        wc.lpszClassName = "ScanRunFaultsStep";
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
