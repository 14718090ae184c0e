/*
 * Turns failure values into the error box, the log line and LastError; a page's first failure can
 * be held back for a later box.
 */
#include "failure_report.h"

#include "dialogs/message_boxes.h"
#include "service/service_state.h"
#include "support/log.h"

namespace {
// A program that did not start is told in a box and written to the log as well.
bool AlsoLogged(const Failure& why) { return why.code == FailureCode::NotStarted; }

void SetLastErrorTo(int32_t lastError) {
    if (lastError != kLastErrorKept) SetLastErrorCode(lastError);
}
}  // namespace

void FormatFailure(char (&out)[kMessageBytes], const Failure& why) {
    out[0] = '\0';
    if (why.text) FormatText(out, StringId(why.text), why.path, why.detail);
}

void ReportFailure(const Failure& why, int32_t lastError) {
    if (why.text) {
        ShowError(StringId(why.text), why.path, why.detail);
        if (AlsoLogged(why)) WriteLogLine(kLogError, StringId(why.text), why.path, why.detail);
    }
    // Outside the text test, so a failure without text shows no box yet still sets its code.
    SetLastErrorTo(lastError);
}

void ReportFailures(const FailureList& failures) {
    for (int i = 0; i < failures.count; ++i) ReportFailure(failures.items[i]);
}

void PageFailures::Report(const Failure& why, int32_t lastError) {
    // Only the first failure is held back, with neither box nor log line here; later ones are
    // reported at once.
    if (keep_ && !kept_) {
        kept_ = why;
        SetLastErrorTo(lastError);
        return;
    }
    ReportFailure(why, lastError);
}
