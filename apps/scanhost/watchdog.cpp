/*
 * A second thread waits on an event for the length of the timeout and ends the whole process if
 * the destructor has not set that event by then.
 */
#include "watchdog.h"

#include <cstdio>

Watchdog::Watchdog(DWORD timeoutMs) : timeoutMs_(timeoutMs) {
    stop_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // Without the event no thread is started, and Running() reports false.
    if (stop_) thread_ = CreateThread(nullptr, 0, Watch, this, 0, nullptr);
}

Watchdog::~Watchdog() {
    if (thread_) {
        SetEvent(stop_);
        // The thread uses this object and its event, so both must outlive it.
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
    }
    if (stop_) CloseHandle(stop_);
}

DWORD WINAPI Watchdog::Watch(void* self) {
    auto* dog = static_cast<Watchdog*>(self);
    // A failed wait also returns here; only a real timeout ends the process.
    if (WaitForSingleObject(dog->stop_, dog->timeoutMs_) != WAIT_TIMEOUT) return 0;
    // Straight to the handle: a hung user-interface thread may hold the stdio lock.
    char text[160];
    int n = snprintf(text, sizeof text, "scanhost: watchdog: the script did not finish within %lu s; ending\n",
                     static_cast<unsigned long>(dog->timeoutMs_ / 1000));
    DWORD written = 0;
    if (n > 0 && n < static_cast<int>(sizeof text))
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(n), &written, nullptr);
    TerminateProcess(GetCurrentProcess(), kWatchdogExitCode);
    return 0;
}
