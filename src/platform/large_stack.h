// Runs work on a thread with a very large stack: the recursions of growing,
// pruning, printing and rule forming go as deep as the tree, and a tree's
// depth can grow with the number of cases.
#pragma once

#include <functional>

namespace trevik {

// Runs `work` to completion on a new thread with a stack of `stack_bytes`
// (reserved, not committed) and waits for it. Falls back to the calling
// thread when no such thread can be made.
void RunWithLargeStack(const std::function<void()>& work, size_t stack_bytes = size_t{4} << 30);

}  // namespace trevik
