// Presses the buttons a script queued in the modal dialogs and message boxes that
// come up on the user-interface thread, from a WH_CBT hook: a script never waits
// in a box nobody is there to answer.
#pragma once
#include <cstddef>

// Installs the hook for the current thread while it lives; one at a time.
// Every modal dialog (owner disabled, or none) is reported when it activates;
// with an answer queued, that button is pressed. Modeless dialogs are left alone.
class AnswerHook {
public:
    AnswerHook();
    ~AnswerHook();
    AnswerHook(const AnswerHook&) = delete;
    AnswerHook& operator=(const AnswerHook&) = delete;

    bool Installed() const;
    // The button the next modal dialog gets.
    void Queue(int button);
    size_t Pending() const;
    // While on, a modal dialog without an answer is cancelled and counted: nothing
    // else could answer it (a step is running, or the script is over).
    void CancelUnanswered(bool on);
    int Cancelled() const;
};
