#include "platform/block_pool.hpp"

#include <array>
#include <new>

namespace skyrace::platform {

#if defined(__SANITIZE_ADDRESS__)
#define SKYRACE_HEAP_BLOCKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SKYRACE_HEAP_BLOCKS 1
#endif
#endif

#ifndef SKYRACE_HEAP_BLOCKS
namespace {

/// Free blocks of one thread, one list per 64-byte size class up to 4 KiB (larger blocks go to
/// the heap). A list keeps at most kMaxFree blocks; the rest go back to the heap.
class BlockPool {
  public:
    static constexpr std::size_t kGranule = 64;
    static constexpr std::size_t kClasses = 64;
    static constexpr int kMaxFree = 512;

    BlockPool() = default;
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;
    ~BlockPool() {
        for (auto& list : lists_) {
            while (list.head != nullptr) {
                Block* next = list.head->next;
                ::operator delete(list.head);
                list.head = next;
            }
        }
    }

    static std::size_t ClassOf(std::size_t size) { return (size + kGranule - 1) / kGranule; }

    void* Allocate(std::size_t size) {
        const std::size_t c = ClassOf(size);
        if (c >= kClasses) return ::operator new(size);
        List& list = lists_[c];
        if (list.head == nullptr) return ::operator new(c* kGranule);
        Block* b = list.head;
        list.head = b->next;
        --list.count;
        return b;
    }

    void Free(void* block, std::size_t size) noexcept {
        const std::size_t c = ClassOf(size);
        List& list = lists_[c < kClasses ? c : 0];
        if (c >= kClasses || list.count >= kMaxFree) {
            ::operator delete(block);
            return;
        }
        auto* b = static_cast<Block*>(block);
        b->next = list.head;
        list.head = b;
        ++list.count;
    }

  private:
    struct Block {
        Block* next;
    };
    struct List {
        Block* head = nullptr;
        int count = 0;
    };
    std::array<List, kClasses> lists_{};
};

// Set when this thread's pool has been destroyed (thread exit): blocks freed later, by objects
// that outlive the pool such as statics, go to the heap.
thread_local bool poolGone = false;

struct PoolHolder {
    BlockPool pool;
    ~PoolHolder() { poolGone = true; }
};

BlockPool* Pool() {
    if (poolGone) return nullptr;
    thread_local PoolHolder holder;
    return &holder.pool;
}

}  // namespace
#endif

void* PoolAllocate(std::size_t size) {
#ifndef SKYRACE_HEAP_BLOCKS
    if (BlockPool* pool = Pool()) return pool->Allocate(size);
#endif
    return ::operator new(size);
}

void PoolFree(void* block, std::size_t size) noexcept {
#ifndef SKYRACE_HEAP_BLOCKS
    if (BlockPool* pool = Pool()) {
        pool->Free(block, size);
        return;
    }
#endif
    (void)size;
    ::operator delete(block);
}

}  // namespace skyrace::platform
