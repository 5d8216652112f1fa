#include "tools/batrun/LargePageAllocator.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace tova::LargePages {
namespace {

std::size_t rounded(std::size_t bytes) { return (bytes + kLargePage - 1) & ~(kLargePage - 1); }

}  // namespace

void* allocate(std::size_t bytes) {
    const std::size_t size = rounded(bytes);
    // One large page more than needed, so that an aligned start lies inside; the rest is given back.
    void* mapped = ::mmap(nullptr, size + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    char* const first = static_cast<char*>(mapped);
    char* const start =
        reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(first) + kLargePage - 1) & ~std::uintptr_t(kLargePage - 1));
    if (start > first) ::munmap(first, std::size_t(start - first));
    char* const end = first + size + kLargePage;
    if (end > start + size) ::munmap(start + size, std::size_t(end - (start + size)));
    (void)::madvise(start, size, MADV_HUGEPAGE);  // refused where the system has no large pages
    return start;
}

void deallocate(void* block, std::size_t bytes) { ::munmap(block, rounded(bytes)); }

}  // namespace tova::LargePages
