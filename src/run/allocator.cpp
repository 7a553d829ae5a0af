/*
 * Pins glibc's mmap threshold, which also switches off its automatic adjustment.
 */
#include "run/allocator.h"

#include <malloc.h>

namespace trevik {

void GiveLargeBlocksBack() { mallopt(M_MMAP_THRESHOLD, MappedBlockMin); }

}  // namespace trevik
