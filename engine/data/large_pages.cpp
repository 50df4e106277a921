/*
 * Asks the kernel to back a buffer's aligned inside with large pages.
 */
#include "engine/data/large_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace eng {

void PreferLargePages(void* at, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  const auto start = reinterpret_cast<std::uintptr_t>(at);
  // Start rounds up, end down: 1..6 MiB becomes 2..6 MiB.
  const auto begin = (start + kLargePageBytes - 1) & ~(kLargePageBytes - 1);
  const auto end = (start + bytes) & ~(kLargePageBytes - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)at;
  (void)bytes;
#endif
}

}  // namespace eng
