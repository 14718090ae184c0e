// Bytes of a page that are written before they are read: not zeroed first
// (for an A4 gray page at 300 dpi that alone is 8.5 MB of writes a page).
#pragma once
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

template <typename T>
struct UninitializedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UninitializedAllocator<U>;
    };
    UninitializedAllocator() = default;
    template <typename U>
    UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

using PageBuffer = std::vector<uint8_t, UninitializedAllocator<uint8_t>>;
