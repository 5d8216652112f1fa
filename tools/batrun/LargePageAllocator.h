#pragma once

#include <cstddef>
#include <memory>

namespace tova {

// Memory for a block of a megabyte or more that is filled soon after it is taken (a folder's names as
// they are read, tables over them): a block of at least half a large page is mapped on its own,
// aligned to large pages and marked for them, so that filling it stops once every large page rather
// than at every 4 KB page. Where the system gives no large pages it is a plain mapping. Smaller blocks
// come from the usual allocator.
namespace LargePages {
constexpr std::size_t kLargePage = std::size_t(2) << 20;
constexpr std::size_t kSmallest = kLargePage / 2;
void* allocate(std::size_t bytes);  // throws std::bad_alloc
void deallocate(void* block, std::size_t bytes);
}  // namespace LargePages

template <class T>
struct LargePageAllocator {
    using value_type = T;
    LargePageAllocator() = default;
    template <class U>
    LargePageAllocator(const LargePageAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        if (n * sizeof(T) < LargePages::kSmallest) return std::allocator<T>().allocate(n);
        return static_cast<T*>(LargePages::allocate(n * sizeof(T)));
    }
    void deallocate(T* block, std::size_t n) noexcept {
        if (n * sizeof(T) < LargePages::kSmallest)
            std::allocator<T>().deallocate(block, n);
        else
            LargePages::deallocate(block, n * sizeof(T));
    }
    template <class U>
    bool operator==(const LargePageAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace tova
