/*
 * Hands out global memory by its locked address and recovers the handle from that address when
 * needed, so callers never keep a handle. A live block carries one lock, taken on allocation,
 * dropped before freeing or resizing and taken again afterwards.
 */
#include "mem_blocks.h"

#include <windows.h>

#include <cstring>

namespace {
HGLOBAL HandleOf(const void* block) { return block ? GlobalHandle(block) : nullptr; }
}

void* AllocBlock(size_t bytes) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    if (!h) return nullptr;
    void* p = GlobalLock(h);
    if (!p) GlobalFree(h);
    return p;
}

void* FreeBlock(void* block) {
    HGLOBAL h = HandleOf(block);
    if (!h) return block;
    GlobalUnlock(h);
    return GlobalFree(h) ? block : nullptr;
}

void* ResizeBlock(void* block, size_t bytes) {
    HGLOBAL h = HandleOf(block);
    if (!h) return nullptr;
    GlobalUnlock(h);
    HGLOBAL resized = GlobalReAlloc(h, bytes, GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (!resized) {
        // A failed resize leaves the old block allocated, so its lock is restored and the caller
        // still owns it.
        GlobalLock(h);
        return nullptr;
    }
    // The address may differ from the one passed in, which must no longer be used.
    return GlobalLock(resized);
}

size_t BlockSize(const void* block) {
    HGLOBAL h = HandleOf(block);
    return h ? GlobalSize(h) : 0;
}

void* GrowBlock(void* block, size_t extra) {
    if (!block) return AllocBlock(extra);
    size_t size = BlockSize(block);
    if (!size) return nullptr;
    char* grown = static_cast<char*>(ResizeBlock(block, size + extra));
    if (grown) memset(grown + size, 0, extra);
    return grown;
}

// Compares at most n characters: "SCAN" and "SCAB" with n = 3 give 0. The zeroed extra byte
// terminates both copies. If memory runs out the result is 1, the same as for a greater a.
int CompareLeading(const char* a, const char* b, size_t n) {
    char* ca = static_cast<char*>(AllocBlock(n + 1));
    char* cb = static_cast<char*>(AllocBlock(n + 1));
    int result = 1;
    if (ca && cb) {
        memcpy(ca, a, strnlen(a, n));
        memcpy(cb, b, strnlen(b, n));
        result = lstrcmpA(ca, cb);
    }
    FreeBlock(ca);
    FreeBlock(cb);
    return result;
}
