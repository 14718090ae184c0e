// RMM_: the host's memory manager. Every block carries a header, so a free of
// anything else is caught and counted instead of corrupting the heap.
#include <atomic>
#include <cstdint>

#include "host_control.h"
#include "host_suite.h"
#include "rmm_memory.h"

namespace {

struct BlockHeader {
    uint32_t Magic;
    uint32_t Bytes;
    int32_t Line;
    uint32_t Reserved;  // keeps the user part 8-byte aligned like the heap's own blocks
};
static_assert(sizeof(BlockHeader) == 16, "BlockHeader keeps alignment");

constexpr uint32_t kLiveMagic = 0x4B4C4252;   // "RBLK"
constexpr uint32_t kFreedMagic = 0x45455246;  // "FREE"
// The process heap hands out 8-byte aligned blocks and the header keeps that.
constexpr uintptr_t kBlockAlignment = 8;

std::atomic<long> g_liveBlocks{0};
std::atomic<long> g_badFrees{0};
std::atomic<int> g_failNext{0};

// Takes one pending injected failure, if any.
bool TakeInjectedFailure() {
    int n = g_failNext.load();
    while (n > 0) {
        if (g_failNext.compare_exchange_weak(n, n - 1)) return true;
    }
    return false;
}

bool IsReadable(const void* address, size_t bytes) {
    MEMORY_BASIC_INFORMATION info;
    const auto* p = static_cast<const unsigned char*>(address);
    // Both ends: the header may straddle a page boundary.
    const unsigned char* probes[] = {p, p + bytes - 1};
    for (const unsigned char* probe : probes) {
        if (VirtualQuery(probe, &info, sizeof info) != sizeof info) return false;
        if (info.State != MEM_COMMIT) return false;
        if (info.Protect & (PAGE_NOACCESS | PAGE_GUARD)) return false;
        const DWORD readable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                               PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
        if (!(info.Protect & readable)) return false;
    }
    return true;
}

// At least size bytes and at least count * size: callers pass either a byte size or an array.
void* AllocateBlock(UINT count, UINT size, int line, bool zeroed) {
    uint64_t product = static_cast<uint64_t>(count) * size;
    uint64_t bytes = product > size ? product : size;
    if (bytes > UINT32_MAX - sizeof(BlockHeader)) {
        SetLastError(ERROR_ARITHMETIC_OVERFLOW);
        return nullptr;
    }
    if (TakeInjectedFailure()) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    void* raw = HeapAlloc(GetProcessHeap(), zeroed ? HEAP_ZERO_MEMORY : 0,
                          static_cast<SIZE_T>(bytes + sizeof(BlockHeader)));
    if (!raw) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto* header = static_cast<BlockHeader*>(raw);
    header->Magic = kLiveMagic;
    header->Bytes = static_cast<uint32_t>(bytes);
    header->Line = line;
    header->Reserved = 0;
    ++g_liveBlocks;
    return header + 1;
}

}  // namespace

void ResetMemoryRecords() {
    g_badFrees = 0;
    g_failNext = 0;
}

extern "C" {

void* WINAPI RMM_CallocName(UINT count, UINT size, const char* /*source*/, int line) {
    return AllocateBlock(count, size, line, true);
}

void* WINAPI RMM_AllocName(UINT count, UINT size, const char* /*source*/, int line) {
    return AllocateBlock(count, size, line, false);
}

// 0 released; -1 when the address is no live block (counted, left alone). Null is a no-op.
int WINAPI RMM_Free(void* block) {
    if (!block) return 0;
    auto address = reinterpret_cast<uintptr_t>(block);
    auto* header = static_cast<BlockHeader*>(block) - 1;
    if (address % kBlockAlignment != 0 || address < sizeof(BlockHeader) ||
        !IsReadable(header, sizeof(BlockHeader)) || header->Magic != kLiveMagic) {
        ++g_badFrees;
        SetLastError(ERROR_INVALID_ADDRESS);
        return -1;
    }
    // Cleared first, so a second free of the same address is caught.
    header->Magic = kFreedMagic;
    HeapFree(GetProcessHeap(), 0, header);
    --g_liveBlocks;
    return 0;
}

long __cdecl HST_LiveBlocks(void) { return g_liveBlocks.load(); }

void __cdecl HST_FailAllocations(int n) { g_failNext = n > 0 ? n : 0; }

long __cdecl HST_BadFrees(void) { return g_badFrees.load(); }

}  // extern "C"
