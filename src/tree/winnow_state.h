// Working state of winnowing, kept where CleanupJob can reach it.
#pragma once

#include <vector>

#include "model/att_value.h"
#include "tree/tree_node.h"

namespace trevik {

struct WinnowState {
  bool active = false;
  std::vector<Case> saved_order;  // case order before winnowing
  Tree trial_tree;
  std::vector<int> marked_in_trial;   // [1 .. AttributeCount]
  std::vector<float> largest_weight;  // [1 .. AttributeCount]
  std::vector<bool> never_used;       // [1 .. AttributeCount]
};

}  // namespace trevik
