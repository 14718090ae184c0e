/*
 * Checks address ranges with VirtualQuery before they are used. AllowedBytes measures how far the
 * wanted access reaches, and the other functions compare that length with what they need. The
 * answer describes the moment of the call only, as protection can change afterwards.
 */
#include "readable_memory.h"

#include <windows.h>

#include <cstring>

namespace {
constexpr DWORD kReadable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                            PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
constexpr DWORD kWritable = PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;

// Bytes from data on, at most limit, that lie in committed memory with that access.
size_t AllowedBytes(const void* data, size_t limit, DWORD access) {
    const char* p = static_cast<const char*>(data);
    // The second test catches a range that wraps past the end of the address space.
    if (!p || p + limit < p) return 0;
    size_t n = 0;
    while (n < limit) {
        MEMORY_BASIC_INFORMATION info;
        if (VirtualQuery(p + n, &info, sizeof info) != sizeof info || info.State != MEM_COMMIT ||
            (info.Protect & (PAGE_NOACCESS | PAGE_GUARD)) || !(info.Protect & access))
            break;
        // Counts to the end of the region, so n can pass limit; the return cuts it.
        n = static_cast<size_t>(static_cast<const char*>(info.BaseAddress) + info.RegionSize - p);
    }
    return n < limit ? n : limit;
}
}  // namespace

bool ReadableRange(const void* data, size_t bytes) { return !bytes || AllowedBytes(data, bytes, kReadable) == bytes; }

bool WritableRange(void* data, size_t bytes) { return !bytes || AllowedBytes(data, bytes, kWritable) == bytes; }

bool CopyReadableText(char* out, size_t outBytes, const void* text) {
    if (!outBytes) return false;
    out[0] = '\0';
    if (!text) return false;
    size_t readable = AllowedBytes(text, outBytes, kReadable);
    size_t len = strnlen(static_cast<const char*>(text), readable);
    // With outBytes 4, "abc" is whole, while "abcd" has no NUL in reach and leaves "abc".
    bool whole = len < readable;
    if (!whole) len = readable ? readable - 1 : 0;
    memcpy(out, text, len);
    out[len] = '\0';
    return whole;
}
