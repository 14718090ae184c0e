// Memory that another party handed over (a driver's page record, a host's
// headers) is looked at before it is read or written.
#pragma once
#include <cstddef>

// The whole range is committed memory the process may read (write).
bool ReadableRange(const void* data, size_t bytes);
bool WritableRange(void* data, size_t bytes);

// Copies a NUL-terminated text that must end within outBytes readable bytes; false
// (out holds the readable start, cut) when it does not.
bool CopyReadableText(char* out, size_t outBytes, const void* text);
template <size_t N>
bool CopyReadableText(char (&out)[N], const void* text) {
    return CopyReadableText(out, N, text);
}
