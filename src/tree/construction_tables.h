// Working tables of tree construction, shared by the scorers, growing and
// pruning; allocated once per run by AllocateTreeTables.
#pragma once

#include <cstdint>
#include <vector>

#include "tree/subset_tables.h"

namespace trevik {

struct ConstructionTables {
  std::vector<std::vector<float>> tally;  // [0 .. max_value_count + 1][0 .. ClassCount]
  std::vector<float> outcome_weight;      // [0 .. max_value_count + 1]
  std::vector<float> node_class_weight;   // [0 .. ClassCount]
  std::vector<float> att_gain;            // [0 .. AttributeCount]
  std::vector<float> att_split_info;
  std::vector<float> att_cut;
  std::vector<float> att_unknown_share;
  std::vector<uint8_t> tested_on_path;

  bool all_weights_one = true;
  float avg_gain_weight = 0;
  float count_penalty_weight = 0;
  float leaf_ratio = 0;
  bool all_many_valued = false;
  bool attributes_winnowed = false;  // winnowing removed attributes in this run
  float prune_coeff = 0;

  SubsetTables subsets;
};

}  // namespace trevik
