// The decision tree in memory and the operations that make, cut back and
// free its nodes. A node owns its class weights, value sets and branches.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "model/value_set.h"

namespace trevik {

enum NodeType : uint8_t { LeafNode = 0, ValueTest = 1, ThresholdTest = 2, SubsetTest = 3 };

struct TreeNode {
  TreeNode() = default;
  TreeNode(TreeNode&&) = default;
  TreeNode& operator=(TreeNode&&) = default;
  // Frees the subtrees without recursion: a tree may be as deep as the
  // training set is long.
  ~TreeNode();

  uint8_t type = LeafNode;
  int node_class = 0;       // the class predicted (as a leaf, for a test node)
  float case_weight = 0;    // weight of the training cases that reached the node
  std::vector<float> freq;  // [0 .. ClassCount] weight per class; [0] belongs to no class
  float error_weight = 0;
  int att = 0;                       // tested attribute (test nodes)
  int forks = 0;                     // number of branches (test nodes)
  float cut = 0;                     // threshold; last value of branch 2 of an ordered 3-way subset test
  float low = 0, high = 0, mid = 0;  // soft-threshold bounds; low = high = cut when crisp
  std::vector<ValueSet> elts;        // [1 .. forks] value set per branch of a subset test; [0] unused
  std::vector<std::unique_ptr<TreeNode>> branches;  // [1 .. forks]; [0] always empty
  // Not owned: the branch through which the walk passes when `att` has been
  // switched off (set by winnowing); null otherwise.
  TreeNode* switched_off_branch = nullptr;
  float subtree_height = 0;  // scratch value of the tree printer
  // Scratch of pruning: the number of the estimate that last tallied `freq`
  // while changing the tree (0: none).
  uint64_t prune_pass = 0;

  bool IsLeaf() const { return type == LeafNode; }
};

using Tree = std::unique_ptr<TreeNode>;

// A new leaf; `freq` is copied (ClassCount + 1 entries).
Tree NewLeaf(const std::vector<float>& freq, int node_class, float case_weight, float error_weight);
// Gives the node `forks` = number and empty branches 1 .. number.
void AddBranches(TreeNode& node, int number);
// Frees every subtree and value set; the node becomes a leaf keeping its
// class, freq, case_weight and error_weight.
void CollapseToLeaf(TreeNode& node);
// A deep copy (nodes, freq, value sets and branches).
Tree CopyTree(const TreeNode& tree);

}  // namespace trevik
