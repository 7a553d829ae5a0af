/*
 * Passes memory requests to mallopt, madvise and sysconf; the results of the first two are
 * ignored.
 */
#include "platform/memory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace trevik {

void GiveLargeBlocksBack() { mallopt(M_MMAP_THRESHOLD, MappedBlockMin); }

void AdviseLargePages([[maybe_unused]] void* block, [[maybe_unused]] size_t bytes) {
#ifdef MADV_HUGEPAGE
  madvise(block, bytes, MADV_HUGEPAGE);
#endif
}

double PhysicalMemoryBytes() {
  const long pages = ::sysconf(_SC_PHYS_PAGES), page_size = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page_size <= 0) return 0;
  // Multiplied as doubles, so the product cannot overflow a long.
  return static_cast<double>(pages) * static_cast<double>(page_size);
}

}  // namespace trevik
