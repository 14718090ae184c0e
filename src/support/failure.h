// Why an operation failed, as a value. The layers below the dialogs never ask or
// tell the user: they return a Failure, and the layer that owns the user's
// attention tells it once (ReportFailure, dialogs/failure_report.h).
#pragma once
#include <windows.h>
#include <cstdint>

#include "path_text.h"

enum class FailureCode : uint8_t {
    None,         // nothing failed
    Declined,     // the user said no to a question; nothing more to tell
    Untold,       // refused quietly, or already logged where it happened
    Refused,      // what was asked cannot be done: a format, a page record, a name
    SettingReset, // a setting out of range took its default; the load went on
    CannotOpen,   // a file, or a name too long for its field, not had for output
    CannotSeek,
    CannotWrite,  // a header or data not written whole
    CannotRead,
    NoTempName,
    KeptAside,    // a page could not take its name back and lies under another
    NotLoaded,    // a custom module or its function
    NotStarted,   // a program; its report goes to the log too
};

struct Failure {
    FailureCode code = FailureCode::None;
    unsigned text = 0;             // string id of what the user is told; 0: nothing
    char path[kPathBytes] = "";    // the path it concerns: the text's first %s
    char detail[kPathBytes] = "";  // the text's second %s
    DWORD systemError = 0;         // the thread's last error when it was found
    explicit operator bool() const { return code != FailureCode::None; }
};

// The thread's last error is taken first, as it stands where the failure was
// found; path and detail are cut to their fields, which is more than a box or a
// log line shows of them.
Failure MakeFailure(FailureCode code, unsigned text = 0, const char* path = nullptr, const char* detail = nullptr);

// why takes found; 0, what a failing step returns.
inline int FailWith(Failure& why, const Failure& found) {
    why = found;
    return 0;
}

// Failures of a step that goes on after each (a load taking defaults), in order.
struct FailureList {
    static constexpr int kMost = 4;
    Failure items[kMost];
    int count = 0;
    // false when the list is full (the failure is not kept).
    bool Add(const Failure& failure);
};
