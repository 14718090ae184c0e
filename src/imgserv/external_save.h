// Conversions and multipage appends through the host imaging libraries.
#pragma once
#include <cstdint>

#include "host/host_suite.h"

// A host file record for a full path.
void MakeFileSpecification(const char* path, FileSpecification* fileSpec);
int ConvertToExternalFormat(const char* path, int32_t code, int32_t rotation, int32_t mirror, int32_t invert);
// Where a document's last page is, as the walk of its pages finds it.
struct DocumentEnd {
    bool Noted;      // LastPage and Kept hold what the last append left
    bool Trusted;    // once a walk found what an append left, the next appends skip the walk
    int LastPage;    // index of the last page
    int32_t Kept;    // the value at byte 128 of the last page's information record
};
// end (or null): the end of a document the caller builds itself, from one append to
// the next; the walk is skipped only after it once found what the host left.
int AppendToMultipageFile(const char* pageFile, const char* multipageFile, DocumentEnd* end = nullptr);
