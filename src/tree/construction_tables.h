// Working tables of tree construction, shared by the scorers, growing and
// pruning; allocated once per run by AllocateTreeTables.
#pragma once

#include <cstdint>
#include <vector>

#include "model/att_value.h"
#include "tree/subset_tables.h"

namespace trevik {

// One case of a range being put in value order. Sorting and scanning these
// contiguous copies is much faster than following the case pointers.
struct SortRecord {
  float value;
  float weight;
  int32_t case_class;
  int32_t position;  // where the case stood before sorting (index into sort_cases)
};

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

  // Scratch of the value sorts, indexed by case position; grown on demand.
  std::vector<SortRecord> sort_records;
  std::vector<Case> sort_cases;
};

}  // namespace trevik
