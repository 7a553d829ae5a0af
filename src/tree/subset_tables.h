// Tables of value-subset tests (the Subsets option): the chosen grouping of
// each discrete attribute and the working state of the grouping search.
#pragma once

#include <vector>

#include "model/value_set.h"

namespace trevik {

struct SubsetTables {
  // Per attribute [1 .. AttributeCount]: the chosen grouping of its last
  // scoring, sets [0 .. n], and the number of branches of that test. Set 0
  // holds the values that no case at the node has.
  std::vector<std::vector<ValueSet>> value_groups;
  std::vector<int> group_count;

  // Ways to split n items into k nonempty groups, [n][k] for
  // n = 1 .. max_value_count, k = 1 .. n; large entries are infinite.
  std::vector<std::vector<double>> partition_count;

  // Groups under construction. Group k's class weights and total weight sit
  // in row k of the tally and outcome_weight tables; its values here.
  std::vector<ValueSet> group_values;  // [0 .. max_value_count]
  int group_total = 0;                 // current groups 1 .. group_total
  int sizable_groups = 0;              // current groups of weight >= MinCases
  std::vector<float> group_info;       // [k] -w log2(w / W)
  std::vector<float> group_entropy;    // [k] weighted class entropy of group k
  // The same two quantities for the union of groups lo < hi, [lo][hi].
  std::vector<std::vector<float>> pair_info;
  std::vector<std::vector<float>> pair_entropy;
};

}  // namespace trevik
