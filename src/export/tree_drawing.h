// A decision tree as its pictures show it: one entry per node that the tree
// text shows, with the texts of its box and of the branch leading to it.
// The DOT export and the desktop picture both draw from it.
#pragma once

#include <string>
#include <vector>

#include "model/problem.h"
#include "tree/tree_node.h"

namespace trevik {

struct DrawnNode {
  int parent = -1;            // index in TreeDrawing::nodes; -1 at the root
  std::vector<int> children;  // in branch order
  int depth = 0;              // 0 at the root
  int branch = 0;             // branch number at the parent; 0 at the root
  std::string branch_label;   // "<= 2.45", "= N/A", "in {a, b}"; "" at the root
  bool leaf = false;
  std::string attribute;  // the tested attribute (test nodes)
  int node_class = 0;     // the class predicted (for a test node, as a leaf)
  std::string class_name;
  std::string counts;       // "(158.9/1.1)", as the tree text writes a leaf
  float cases = 0;          // weight of the training cases that reached the node
  std::vector<float> freq;  // [1 .. ClassCount] weight per class; [0] unused
};

struct TreeDrawing {
  std::vector<DrawnNode> nodes;          // in preorder; [0] is the root
  std::vector<std::string> class_names;  // [1 .. ClassCount]; [0] unused
  int max_depth = 0;
};

// The nodes the tree text prints: an N/A branch that (almost) no case
// reached and a subset branch that takes no value are left out, as there.
// Names are the problem's bytes, unconverted.
TreeDrawing DrawTree(const Problem& problem, const TreeNode& tree);

// The class frequencies of a node for a tooltip or a title: one line per
// class with weight, "class: 12.5", the largest first (lower class on
// ties); classes that no case of the node has are left out.
std::vector<std::string> FrequencyLines(const TreeDrawing& drawing, const DrawnNode& node);

}  // namespace trevik
