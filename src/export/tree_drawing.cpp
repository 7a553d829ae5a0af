/*
 * Flattens a decision tree into a list of drawable nodes that refer to each other by index.
 * DrawTree walks the tree with a stack: NodeEntry fills in what depends on the node alone, and the
 * loop adds what depends on the parent, namely depth, branch label and the link in children. A
 * parent is appended before its children are pushed, so they can carry its index. FrequencyLines
 * turns the weights of one entry into text.
 */
#include "export/tree_drawing.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "run/tree_text.h"

namespace trevik {
namespace {

// Whether the tree text prints branch v of `node`.
bool BranchShown(const Problem& problem, const TreeNode& node, int v) {
  // Reads through the branch pointer, so the caller must rule out null first, as DrawTree does.
  if (v == 1 && node.branches[1]->case_weight < 0.01) return false;
  if (node.type == SubsetTest) return !BranchTestText(problem, node, v).empty();
  return true;
}

DrawnNode NodeEntry(const Problem& problem, const TreeNode& node) {
  DrawnNode entry;
  entry.leaf = node.IsLeaf();
  if (!entry.leaf) entry.attribute = problem.attributes[node.att].name;
  entry.node_class = node.node_class;
  entry.class_name = node.node_class >= 0 && node.node_class <= problem.ClassCount
                         ? problem.ClassName(node.node_class)
                         : std::string();
  entry.cases = node.case_weight;
  // Sized by the problem, not by the node, so a class number can index it even when node.freq is
  // shorter; classes missing there keep weight 0.
  entry.freq.assign(static_cast<size_t>(problem.ClassCount) + 1, 0.0f);
  for (int c = 1; c <= problem.ClassCount && c < static_cast<int>(node.freq.size()); ++c)
    entry.freq[c] = node.freq[c];
  // The counts as a leaf shows them; a test node shows what it would
  // predict as a leaf.
  if (node.node_class >= 0 && node.node_class < static_cast<int>(node.freq.size()))
    entry.counts = LeafCounts(node);
  return entry;
}

}  // namespace

TreeDrawing DrawTree(const Problem& problem, const TreeNode& tree) {
  TreeDrawing drawing;
  drawing.class_names = problem.ClassNames();
  drawing.class_names.resize(static_cast<size_t>(problem.ClassCount) + 1);
  // An explicit stack: a tree may be deeper than the call stack allows.
  struct Pending {
    const TreeNode* node;
    const TreeNode* parent_node;
    int parent;
    int branch;
  };
  std::vector<Pending> stack{{&tree, nullptr, -1, 0}};
  while (!stack.empty()) {
    const Pending item = stack.back();
    stack.pop_back();
    const int index = static_cast<int>(drawing.nodes.size());
    drawing.nodes.push_back(NodeEntry(problem, *item.node));
    // This reference and the one to the parent stay valid because nothing is appended to nodes
    // until the next round.
    DrawnNode& entry = drawing.nodes.back();
    entry.parent = item.parent;
    entry.branch = item.branch;
    if (item.parent >= 0) {
      DrawnNode& parent = drawing.nodes[item.parent];
      entry.depth = parent.depth + 1;
      parent.children.push_back(index);
      entry.branch_label = BranchTestText(problem, *item.parent_node, item.branch);
    }
    drawing.max_depth = std::max(drawing.max_depth, entry.depth);
    const TreeNode& node = *item.node;
    if (node.IsLeaf()) continue;
    // Pushed in reverse so that branches come off the stack in order.
    for (int v = node.forks; v >= 1; --v) {
      if (v >= static_cast<int>(node.branches.size()) || node.branches[v] == nullptr) continue;
      if (!BranchShown(problem, node, v)) continue;
      stack.push_back({node.branches[v].get(), &node, index, v});
    }
  }
  return drawing;
}

std::vector<std::string> FrequencyLines(const TreeDrawing& drawing, const DrawnNode& node) {
  std::vector<int> classes;
  for (int c = 1; c < static_cast<int>(node.freq.size()); ++c) {
    if (node.freq[c] > 0) classes.push_back(c);
  }
  // The classes start in ascending order and the sort is stable, so equal weights keep the lower
  // class first: weights 3, 3, 5 for classes 1, 2, 3 give the order 3, 1, 2.
  std::stable_sort(classes.begin(), classes.end(), [&](int a, int b) { return node.freq[a] > node.freq[b]; });
  std::vector<std::string> lines;
  for (int c : classes) {
    char number[32];
    std::snprintf(number, sizeof number, "%.6g", static_cast<double>(node.freq[c]));
    const std::string& name = c < static_cast<int>(drawing.class_names.size()) ? drawing.class_names[c] : "";
    lines.push_back(name + ": " + number);
  }
  return lines;
}

}  // namespace trevik
