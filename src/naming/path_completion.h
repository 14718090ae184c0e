// Names completed into whole paths: SavePath before a bare name, the
// extension after one that has none.
#pragma once
#include <cstddef>

#include "support/failure.h"

// A bare name goes into SavePath; an extension is added when the name has none.
void CompleteFilePath(const char* name, char* out, size_t outBytes, const char* extension);
template <size_t N>
void CompleteFilePath(const char* name, char (&out)[N], const char* extension) {
    CompleteFilePath(name, out, N, extension);
}
// The same, for a name that must reach the disk whole: one that does not fit
// out is refused (why: message 92 naming it in full), and out is left alone.
bool CompleteWholePath(const char* name, char* out, size_t outBytes, const char* extension, Failure& why);
template <size_t N>
bool CompleteWholePath(const char* name, char (&out)[N], const char* extension, Failure& why) {
    return CompleteWholePath(name, out, N, extension, why);
}

// A FileName longer than a name field's 8 characters is refused (why: message
// 92 and the whole name); true when it fits.
bool FileNameFitsField(Failure& why);
