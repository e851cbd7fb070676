#include "support/memory.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>  // defines __GLIBC__ with the C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace norvix::memory {

namespace {
constexpr size_t kHugePage = size_t{2} << 20;
// Blocks this big come fresh from the system (return_big_blocks).
constexpr size_t kPrefault = size_t{1} << 20;

uintptr_t page_size() {
  static const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  return page;
}
}  // namespace

void return_big_blocks() {
#if defined(__GLIBC__)
  // A fixed bound also turns off the bound's growth.
  (void)mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
#endif
}

void prefer_huge_pages(const void* data, size_t size) {
#if defined(MADV_HUGEPAGE)
  if (size < kHugePage) return;
  // From the start of the block's first page, as the system wants it.
  const size_t offset = reinterpret_cast<uintptr_t>(data) & (page_size() - 1);
  void* const begin = static_cast<char*>(const_cast<void*>(data)) - offset;
  // Only advice: where the system keeps 4 KiB pages the block works as before.
  (void)::madvise(begin, size + offset, MADV_HUGEPAGE);
#else
  (void)data;
  (void)size;
#endif
}

void reserve(std::string& s, size_t capacity) {
  if (capacity <= s.capacity()) return;
  s.reserve(capacity);
  prefer_huge_pages(s.data(), s.capacity());
#if defined(MADV_POPULATE_WRITE)
  if (capacity >= kPrefault) {
    // The pages made in one call rather than one fault each: about half the cost of faulting them
    // in one at a time on this kind of machine. Advice as well; older systems refuse it.
    const size_t offset = reinterpret_cast<uintptr_t>(s.data()) & (page_size() - 1);
    (void)::madvise(s.data() - offset, capacity + offset, MADV_POPULATE_WRITE);
  }
#endif
}

}  // namespace norvix::memory
