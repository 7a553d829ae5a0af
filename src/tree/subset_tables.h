// Tables of value-subset tests (the Subsets option).
#pragma once

#include <vector>

#include "model/value_set.h"

namespace trevik {

struct SubsetTables {
  // Per attribute [1 .. AttributeCount]: the chosen grouping of its last
  // scoring, sets [0 .. n], and the number of branches of that test.
  std::vector<std::vector<ValueSet>> value_groups;
  std::vector<int> group_count;
};

}  // namespace trevik
