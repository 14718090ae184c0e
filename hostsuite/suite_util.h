// Small helpers shared by the stand-in libraries' sources.
#pragma once
#include <windows.h>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace hostsuite {

// Copies at most n - 1 characters of at most srcMax and always terminates; false when cut.
inline bool CopyTextN(char* dst, size_t n, const char* src, size_t srcMax = PTRDIFF_MAX) {
    if (!dst || n == 0) return false;
    size_t len = 0;
    while (src && len < srcMax && src[len]) ++len;  // a field need not be terminated
    size_t k = len < n - 1 ? len : n - 1;
    if (k) memmove(dst, src, k);
    dst[k] = '\0';
    return k == len;
}

template <size_t N>
bool CopyText(char (&dst)[N], const char* src) {
    return CopyTextN(dst, N, src);
}

inline bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

// Joins directory and name with one backslash into out (n bytes); an empty directory
// gives the name, an empty name the directory. False (out empty) when it does not fit.
inline bool JoinPath(char* out, size_t n, const char* directory, size_t dirMax,
                     const char* name, size_t nameMax) {
    if (!out || n == 0) return false;
    out[0] = '\0';
    size_t dirLen = directory ? strnlen(directory, dirMax) : 0;
    size_t nameLen = name ? strnlen(name, nameMax) : 0;
    // The directory already ends the way a join needs, or there is nothing to join.
    bool needSeparator = dirLen > 0 && nameLen > 0 && !IsPathSeparator(directory[dirLen - 1]);
    if (dirLen > 0) {
        while (nameLen > 0 && IsPathSeparator(*name)) ++name, --nameLen;
    }
    size_t total = dirLen + (needSeparator ? 1 : 0) + nameLen;
    if (total >= n) return false;
    if (dirLen) memcpy(out, directory, dirLen);
    if (needSeparator) out[dirLen] = '\\';
    if (nameLen) memcpy(out + dirLen + (needSeparator ? 1 : 0), name, nameLen);
    out[total] = '\0';
    return true;
}

// Holds an SRW lock for its scope.
class SrwGuard {
public:
    explicit SrwGuard(SRWLOCK& lock) : lock_(lock) { AcquireSRWLockExclusive(&lock_); }
    ~SrwGuard() { ReleaseSRWLockExclusive(&lock_); }
    SrwGuard(const SrwGuard&) = delete;
    SrwGuard& operator=(const SrwGuard&) = delete;
private:
    SRWLOCK& lock_;
};

}  // namespace hostsuite
