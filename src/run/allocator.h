// How the process's allocator treats the construction tables' large blocks.
#pragma once

namespace trevik {

// Makes every block of MappedBlockMin bytes or more come from the system and go
// back to it when freed. Left to itself, the allocator raises that bound
// past each large block freed, and the tables a job gives back while the
// tree grows stay with the process. Call once, before any thread starts.
void GiveLargeBlocksBack();

constexpr int MappedBlockMin = 1 << 18;

}  // namespace trevik
