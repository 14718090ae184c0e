// Bounded text copies into fixed fields.
#pragma once
#include <cstddef>
#include <cstring>

// Copies at most n - 1 characters and always terminates; false when cut.
inline bool CopyTextN(char* dst, size_t n, const char* src) {
    if (n == 0) return false;
    size_t len = src ? strlen(src) : 0, k = len < n - 1 ? len : n - 1;
    if (k) memmove(dst, src, k);
    dst[k] = '\0';
    return k == len;
}

template <size_t N>
bool CopyText(char (&dst)[N], const char* src) {
    return CopyTextN(dst, N, src);
}

// Appends within the terminated buffer of n bytes; false when cut.
inline bool AppendTextN(char* dst, size_t n, const char* src) {
    size_t used = strnlen(dst, n);
    if (used >= n) return false;
    return CopyTextN(dst + used, n - used, src);
}

template <size_t N>
bool AppendText(char (&dst)[N], const char* src) {
    return AppendTextN(dst, N, src);
}
