// Top-down tidy layout of a tree of boxes: every subtree is packed as close
// to its left neighbour as its outline allows, depth by depth, and each
// parent is centred over its first and last child. Boxes never overlap,
// children keep their order, and wide trees stay compact.
#pragma once

#include <vector>

namespace trevik {

struct LayoutInput {
  // children[i]: the nodes below node i, left to right; node 0 is the root.
  std::vector<std::vector<int>> children;
  std::vector<double> width, height;  // box size of each node
  // Nodes whose subtree is folded away: they are placed as leaves and
  // their descendants are not placed.
  std::vector<bool> collapsed;
};

struct LayoutSpacing {
  double node_gap = 16;   // least horizontal room between two boxes of one depth
  double level_gap = 36;  // vertical room between the deepest box of a depth and the next depth
};

struct LayoutBoxPlace {
  bool placed = false;  // false under a collapsed node
  double x = 0;         // left edge
  double y = 0;         // top edge
  double centre = 0;    // x of the box's centre
};

struct TreeLayout {
  std::vector<LayoutBoxPlace> places;  // per node
  std::vector<double> level_top;       // top of each depth's row
  std::vector<double> level_height;    // tallest box of each depth
  double width = 0, height = 0;        // of everything placed; the leftmost box starts at x 0
};

// Lays out the tree from node 0. Linear in the nodes times the depth.
TreeLayout LayOutTree(const LayoutInput& input, const LayoutSpacing& spacing = {});

}  // namespace trevik
