// Path texts in the Windows form. Callers pass buffers large enough for the
// result (the module's path buffers hold 129 or 260 bytes).
#pragma once
#include <cstddef>

constexpr size_t kPathBytes = 260;

// Just after the last backslash or colon; the start when there is neither.
char* FilePartOf(char* path);
const char* FilePartOf(const char* path);
// The full stop that starts the file part's extension, or the terminating NUL.
char* ExtensionOf(char* path);
const char* ExtensionOf(const char* path);

// out receives directory, backslash, name and extension (out holds outBytes).
void JoinPath(char* out, size_t outBytes, const char* directory, const char* name, const char* extension);
template <size_t N>
void JoinPath(char (&out)[N], const char* directory, const char* name, const char* extension) {
    JoinPath(out, N, directory, name, extension);
}

// Each output (kPathBytes) is written only when given.
void SplitPath(const char* path, char* directory, char* file, char* base, char* extension);

int ChangeDirectory(const char* path);

// A bare file name, or a full path from a drive root or a share, with no "." or ".."
// folder and no slash: a name whose folder is the one it names, never one relative
// to the current directory or drive.
bool IsBareOrFullPath(const char* path);
