// Ends the program with exit code 3 when a script run takes longer than its
// timeout: a dialog nobody answers, or a hang, must fail the run, not stall it.
#pragma once
#include <windows.h>

constexpr UINT kWatchdogExitCode = 3;

class Watchdog {
public:
    explicit Watchdog(DWORD timeoutMs);
    // Stops the watch; the program then ends on its own.
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
    bool Running() const { return thread_ != nullptr; }

private:
    static DWORD WINAPI Watch(void* self);
    DWORD timeoutMs_;
    HANDLE stop_ = nullptr;
    HANDLE thread_ = nullptr;
};
