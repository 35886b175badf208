#pragma once
// Per-thread free lists of small memory blocks by size class, for the many short-lived objects
// of a match (coroutine frames, scene nodes, their lifetime tokens): a block that is freed is
// reused by the next request of its class instead of going back to the heap. Sanitizer builds use
// the heap directly, so that a use after free is still reported.
#include <cstddef>
#include <memory>

namespace skyrace::platform {

/// A block of at least `size` bytes (aligned for any object of up to 16-byte alignment).
[[nodiscard]] void* PoolAllocate(std::size_t size);
/// Gives back a block of PoolAllocate with the same `size`; any thread may give it back.
void PoolFree(void* block, std::size_t size) noexcept;

/// A standard allocator on the pool (for allocate_shared and containers of pooled memory).
template <class T>
struct PoolAllocator {
    using value_type = T;
    PoolAllocator() = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) noexcept {}
    [[nodiscard]] T* allocate(std::size_t n) {
        return static_cast<T*>(PoolAllocate(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { PoolFree(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const PoolAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace skyrace::platform
