#include "support/memory.hpp"

#include <cstdlib>  // defines __GLIBC__ with the C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace norvix::memory {

void return_big_blocks() {
#if defined(__GLIBC__)
  // A fixed bound also turns off the bound's growth.
  (void)mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
#endif
}

}  // namespace norvix::memory
