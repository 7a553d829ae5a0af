// How often the final classifier of a run tests each attribute, and on how
// much of the training data.
#pragma once

#include <vector>

#include "run/run_record.h"

namespace trevik {

struct JobState;

// Entries [1 .. AttributeCount] over trials 0 .. Trials - 1: every test node
// of the pruned trees counts with the training weight that reached it, every
// condition of the rulesets with the cases its rule covers.
std::vector<AttributeUsage> FinalClassifierUsage(const JobState& job);

}  // namespace trevik
