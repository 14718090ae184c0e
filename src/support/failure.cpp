/*
 * Fills a Failure from its parts, where a null path or detail leaves that field empty, and appends
 * failures to a list of four.
 */
#include "failure.h"

#include "support/copy_text.h"

Failure MakeFailure(FailureCode code, unsigned text, const char* path, const char* detail) {
    Failure failure;
    failure.systemError = GetLastError();
    failure.code = code;
    failure.text = text;
    if (path) CopyText(failure.path, path);
    if (detail) CopyText(failure.detail, detail);
    return failure;
}

bool FailureList::Add(const Failure& failure) {
    if (count == kMost) return false;
    items[count++] = failure;
    return true;
}
