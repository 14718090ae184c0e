// The one reporter of the failures found below the dialogs layer: the box, the
// log line and LastError, for a reason returned as a value (support/failure.h).
#pragma once
#include <cstdint>

#include "support/failure.h"
#include "support/messages.h"

// LastError stays as it is.
constexpr int32_t kLastErrorKept = 0;

// What the user is told of why: its text with the path and the detail in place;
// empty when it has no text.
void FormatFailure(char (&out)[kMessageBytes], const Failure& why);

// The error box of why (none when it has no text), its log line where the log
// takes one (a program that did not start), and LastError set to lastError.
void ReportFailure(const Failure& why, int32_t lastError = kLastErrorKept);
// Each of the list, in order.
void ReportFailures(const FailureList& failures);

// The failures of one scan page: told as they come, or, for a batch, the one that
// fails the page kept for the box that stops the run and tells it with where the
// run stopped. LastError is set either way.
class PageFailures {
public:
    explicit PageFailures(bool keep) : keep_(keep) {}
    void Report(const Failure& why, int32_t lastError);
    // What was kept; no failure when nothing was.
    const Failure& Kept() const { return kept_; }

private:
    bool keep_;
    Failure kept_;
};
