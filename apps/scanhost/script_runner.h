// Plays a script on the user-interface thread: one step per tick of a thread timer,
// so every dialog, modal ones included, runs in its own message loop as it would
// for a person, and the next step runs inside whichever loop is current.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "script.h"

class AnswerHook;
class ScanHost;

class ScriptRunner {
public:
    ScriptRunner(ScanHost& host, AnswerHook& answers, std::vector<Step> steps)
        : host_(host), answers_(answers), steps_(std::move(steps)) {}
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    bool Start();
    bool Finished() const { return finished_; }
    bool Failed() const { return failed_; }

private:
    enum class Outcome { Done, Again, Failed, Quit };

    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD);
    void Tick();
    Outcome Run(const Step& step);
    Outcome Click(const Step& step, HWND dialog);
    Outcome SetText(const Step& step);
    Outcome Check(const Step& step);
    Outcome Select(const Step& step);
    Outcome ParamGet(const Step& step);
    Outcome Version();
    Outcome ExpectWindow(const Step& step, bool modal);
    Outcome ExpectClosed();
    // The control of the dialog in front that a person could use, or null with the reason printed.
    HWND UsableControl(int id, HWND* dialog);
    // Again until the step has tried for a while, then Failed.
    Outcome Retry(const char* why);
    void TickEvery(UINT ms);
    void Finish(bool failed);

    ScanHost& host_;
    AnswerHook& answers_;
    std::vector<Step> steps_;
    size_t next_ = 0;
    UINT_PTR timer_ = 0;
    UINT tickMs_ = 0;
    bool busy_ = false;        // a step is running; ticks from nested loops wait
    bool retrying_ = false;
    DWORD stepStarted_ = 0;
    DWORD waitMs_ = 0;
    DWORD waitStarted_ = 0;
    bool holdAfterClick_ = false;
    bool finished_ = false;
    bool failed_ = false;
};
