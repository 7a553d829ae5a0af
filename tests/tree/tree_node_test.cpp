/*
 * Checks that tree nodes turn from leaf to test and back, and that whole trees are copied and
 * freed without shared nodes or deep recursion. Chain() builds the tall, thin trees for the copy
 * tests: NewLeaf() makes a leaf, AddBranches() gives it empty slots, and the caller fills these by
 * hand. Branches are numbered from 1, so a node with 4 forks has 5 slots and slot 0 stays null.
 */
#include "tree/tree_node.h"

#include <gtest/gtest.h>

#include "support/tree_support.h"

namespace trevik {
namespace {

// A chain of `depth` threshold tests whose branch 3 leads on; branches 1
// and 2 are leaves.
Tree Chain(int depth) {
  Tree root = NewLeaf({0, 1, 1}, 1, 2, 1);
  TreeNode* node = root.get();
  // Each pass turns the current leaf into a test and steps down to its third branch, so the loop
  // makes depth - 1 tests and ends on a leaf. Chain(4) has the cuts 1, 2 and 3; Chain(1) is a lone
  // leaf.
  for (int d = 1; d < depth; ++d) {
    AddBranches(*node, 3);
    node->type = ThresholdTest;
    node->att = 1;
    node->cut = static_cast<float>(d);
    node->branches[1] = NewLeaf({0, 0, 0}, 1, 0, 0);
    node->branches[2] = NewLeaf({0, 1, 0}, 1, 1, 0);
    node->branches[3] = NewLeaf({0, 0, 1}, 2, 1, 0);
    node = node->branches[3].get();
  }
  return root;
}

TEST(TreeNode, NodeOperations) {
  Tree leaf = NewLeaf({0, 3, 1}, 1, 4, 1);
  EXPECT_TRUE(leaf->IsLeaf());
  EXPECT_EQ(leaf->freq, (std::vector<float>{0, 3, 1}));
  EXPECT_EQ(leaf->case_weight, 4);
  EXPECT_EQ(leaf->error_weight, 1);
  EXPECT_EQ(leaf->forks, 0);

  AddBranches(*leaf, 4);
  EXPECT_EQ(leaf->forks, 4);
  ASSERT_EQ(leaf->branches.size(), 5u);
  for (const Tree& branch : leaf->branches) EXPECT_EQ(branch, nullptr);

  leaf->type = SubsetTest;
  leaf->elts.assign(5, MakeValueSet(4));
  for (int i = 1; i <= 4; ++i) leaf->branches[i] = NewLeaf({0, 1, 0}, 1, 1, 0);
  // This pointer refers to one of the node's own branches, so collapsing must clear it together
  // with them or it would dangle.
  leaf->switched_off_branch = leaf->branches[2].get();
  CollapseToLeaf(*leaf);
  EXPECT_TRUE(leaf->IsLeaf());
  EXPECT_EQ(leaf->forks, 0);
  EXPECT_TRUE(leaf->branches.empty());
  EXPECT_TRUE(leaf->elts.empty());
  EXPECT_EQ(leaf->switched_off_branch, nullptr);
  EXPECT_EQ(leaf->freq, (std::vector<float>{0, 3, 1}));
  EXPECT_EQ(leaf->case_weight, 4);
  EXPECT_EQ(leaf->error_weight, 1);
}

TEST(TreeNode, CopyIsDeepAndKeepsTheSwitchedOffBranch) {
  Tree tree = Chain(4);
  tree->switched_off_branch = tree->branches[2].get();
  tree->low = 0.5f;
  tree->high = 1.5f;
  tree->mid = 1;
  Tree copy = CopyTree(*tree);
  ASSERT_EQ(testing::TreeDepth(*copy), 4);
  EXPECT_EQ(copy->switched_off_branch, copy->branches[2].get());
  EXPECT_EQ(copy->low, 0.5f);
  EXPECT_EQ(copy->mid, 1);
  EXPECT_EQ(copy->high, 1.5f);
  const TreeNode* a = tree.get();
  const TreeNode* b = copy.get();
  while (!a->IsLeaf()) {
    ASSERT_FALSE(b->IsLeaf());
    EXPECT_NE(a, b);
    EXPECT_EQ(a->cut, b->cut);
    EXPECT_EQ(a->freq, b->freq);
    EXPECT_EQ(a->branches[2]->case_weight, b->branches[2]->case_weight);
    a = a->branches[3].get();
    b = b->branches[3].get();
  }
  // Changing the copy leaves the original alone.
  copy->branches[3]->cut = 99;
  // In Chain(4) the root's cut is 1, so its third branch holds 2.
  EXPECT_EQ(tree->branches[3]->cut, 2);
}

TEST(TreeNode, VeryDeepTreesAreCopiedAndFreedWithoutRecursion) {
  // Far deeper than a default stack would allow a recursion to go.
  Tree tree = Chain(500000);
  Tree copy = CopyTree(*tree);
  EXPECT_EQ(testing::TreeDepth(*copy), 500000);
  tree.reset();
  copy.reset();
}

}  // namespace
}  // namespace trevik
