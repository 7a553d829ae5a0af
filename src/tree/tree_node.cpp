#include "tree/tree_node.h"

#include <utility>

namespace trevik {

TreeNode::~TreeNode() {
  // Detach the subtrees onto an explicit stack so that each node is freed
  // with no branches left, never recursing.
  std::vector<Tree> pending;
  for (Tree& branch : branches) {
    if (branch) pending.push_back(std::move(branch));
  }
  while (!pending.empty()) {
    Tree node = std::move(pending.back());
    pending.pop_back();
    for (Tree& branch : node->branches) {
      if (branch) pending.push_back(std::move(branch));
    }
  }
}

Tree NewLeaf(const std::vector<float>& freq, int node_class, float case_weight, float error_weight) {
  Tree leaf = std::make_unique<TreeNode>();
  leaf->freq = freq;
  leaf->node_class = node_class;
  leaf->case_weight = case_weight;
  leaf->error_weight = error_weight;
  return leaf;
}

void AddBranches(TreeNode& node, int number) {
  node.forks = number;
  node.branches.clear();
  node.branches.resize(static_cast<size_t>(number) + 1);
}

void CollapseToLeaf(TreeNode& node) {
  node.branches.clear();
  node.elts.clear();
  node.switched_off_branch = nullptr;
  node.type = LeafNode;
  node.forks = 0;
}

namespace {

// Copies the fields of one node, without its branches.
Tree CopyNode(const TreeNode& from) {
  Tree to = std::make_unique<TreeNode>();
  to->type = from.type;
  to->node_class = from.node_class;
  to->case_weight = from.case_weight;
  to->freq = from.freq;
  to->error_weight = from.error_weight;
  to->att = from.att;
  to->forks = from.forks;
  to->cut = from.cut;
  to->low = from.low;
  to->high = from.high;
  to->mid = from.mid;
  to->elts = from.elts;
  to->subtree_height = from.subtree_height;
  to->branches.resize(from.branches.size());
  return to;
}

}  // namespace

Tree CopyTree(const TreeNode& tree) {
  // Iterative, for the same reason as the destructor.
  struct Pending {
    const TreeNode* from;
    TreeNode* to;
  };
  Tree root = CopyNode(tree);
  std::vector<Pending> pending{{&tree, root.get()}};
  while (!pending.empty()) {
    Pending p = pending.back();
    pending.pop_back();
    for (size_t i = 0; i < p.from->branches.size(); ++i) {
      const TreeNode* branch = p.from->branches[i].get();
      if (branch == nullptr) continue;
      p.to->branches[i] = CopyNode(*branch);
      // The switched-off branch is one of the node's own branches: point the
      // copy at the copied branch.
      if (p.from->switched_off_branch == branch) p.to->switched_off_branch = p.to->branches[i].get();
      pending.push_back({branch, p.to->branches[i].get()});
    }
  }
  return root;
}

}  // namespace trevik
