// The engine's calls on the process's memory beyond the standard library:
// how the allocator treats large blocks, a hint for large pages, and the
// size of the machine's memory.
#pragma once

#include <cstddef>

namespace trevik {

// Makes every block of MappedBlockMin bytes or more come from the system and go
// back to it when freed. Left to itself, the allocator raises that bound
// past each large block freed, and the tables a job gives back while the
// tree grows stay with the process. Call once, before any thread starts.
void GiveLargeBlocksBack();

constexpr int MappedBlockMin = 1 << 18;

// Asks for `bytes` at `block` (aligned to a large page) to be backed by large
// pages. Only a hint: without them the block works as well.
void AdviseLargePages(void* block, size_t bytes);

// The machine's physical memory in bytes; 0 when it cannot be told.
double PhysicalMemoryBytes();

}  // namespace trevik
