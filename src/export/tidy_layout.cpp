#include "export/tidy_layout.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace trevik {
namespace {

// The outline of a placed subtree: per depth below its root (0 = the root's
// own row), the left and right edges relative to the root's centre.
struct Contour {
  std::vector<double> left, right;
};

bool Expanded(const LayoutInput& input, int node) {
  return !(node < static_cast<int>(input.collapsed.size()) && input.collapsed[node]);
}

// Children offsets relative to the parent's centre, and the parent's own
// contour, from the contours of its children (moved from).
Contour PlaceChildren(const LayoutInput& input, int node, std::vector<Contour>& contours,
                      std::vector<double>& offset, double gap) {
  const std::vector<int>& kids = input.children[node];
  Contour merged = std::move(contours[kids[0]]);
  offset[kids[0]] = 0;
  for (size_t i = 1; i < kids.size(); ++i) {
    Contour& next = contours[kids[i]];
    const size_t common = std::min(merged.right.size(), next.left.size());
    double shift = -std::numeric_limits<double>::infinity();
    for (size_t d = 0; d < common; ++d) shift = std::max(shift, merged.right[d] - next.left[d] + gap);
    offset[kids[i]] = shift;
    // Every row the new subtree reaches now ends at its right edge; rows
    // below the merged outline also start at its left edge.
    for (size_t d = 0; d < next.right.size(); ++d) {
      if (d < merged.right.size()) {
        merged.right[d] = next.right[d] + shift;
      } else {
        merged.left.push_back(next.left[d] + shift);
        merged.right.push_back(next.right[d] + shift);
      }
    }
    next = Contour{};
  }
  // The parent sits over the middle of its first and last child.
  const double centre = (offset[kids.front()] + offset[kids.back()]) / 2;
  for (int kid : kids) offset[kid] -= centre;
  Contour own;
  own.left.reserve(merged.left.size() + 1);
  own.right.reserve(merged.right.size() + 1);
  own.left.push_back(-input.width[node] / 2);
  own.right.push_back(input.width[node] / 2);
  for (size_t d = 0; d < merged.left.size(); ++d) {
    own.left.push_back(merged.left[d] - centre);
    own.right.push_back(merged.right[d] - centre);
  }
  return own;
}

}  // namespace

TreeLayout LayOutTree(const LayoutInput& input, const LayoutSpacing& spacing) {
  const int count = static_cast<int>(input.children.size());
  TreeLayout layout;
  layout.places.resize(count);
  if (count == 0) return layout;

  // Preorder of the shown nodes, with depths; explicit stacks throughout,
  // as a tree may be deeper than the call stack allows.
  std::vector<int> order, depth(count, 0);
  std::vector<int> stack{0};
  while (!stack.empty()) {
    const int node = stack.back();
    stack.pop_back();
    order.push_back(node);
    if (!Expanded(input, node)) continue;
    const std::vector<int>& kids = input.children[node];
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
      depth[*it] = depth[node] + 1;
      stack.push_back(*it);
    }
  }

  // Children before parents: reverse preorder.
  std::vector<Contour> contours(count);
  std::vector<double> offset(count, 0);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const int node = *it;
    if (!Expanded(input, node) || input.children[node].empty()) {
      contours[node].left = {-input.width[node] / 2};
      contours[node].right = {input.width[node] / 2};
    } else {
      contours[node] = PlaceChildren(input, node, contours, offset, spacing.node_gap);
    }
  }

  // Rows: each depth as tall as its tallest box.
  int deepest = 0;
  for (int node : order) deepest = std::max(deepest, depth[node]);
  layout.level_height.assign(deepest + 1, 0);
  for (int node : order)
    layout.level_height[depth[node]] = std::max(layout.level_height[depth[node]], input.height[node]);
  layout.level_top.assign(deepest + 1, 0);
  for (int d = 1; d <= deepest; ++d) {
    layout.level_top[d] = layout.level_top[d - 1] + layout.level_height[d - 1] + spacing.level_gap;
  }

  // Centres from the root down, then everything moved right so that the
  // leftmost box starts at 0.
  double leftmost = std::numeric_limits<double>::infinity();
  double rightmost = -std::numeric_limits<double>::infinity();
  std::vector<int> parent(count, -1);
  for (int node : order) {
    if (!Expanded(input, node)) continue;
    for (int kid : input.children[node]) parent[kid] = node;
  }
  for (int node : order) {
    LayoutBoxPlace& place = layout.places[node];
    place.placed = true;
    place.centre = parent[node] < 0 ? 0 : layout.places[parent[node]].centre + offset[node];
    leftmost = std::min(leftmost, place.centre - input.width[node] / 2);
    rightmost = std::max(rightmost, place.centre + input.width[node] / 2);
  }
  for (int node : order) {
    LayoutBoxPlace& place = layout.places[node];
    place.centre -= leftmost;
    place.x = place.centre - input.width[node] / 2;
    place.y = layout.level_top[depth[node]];
  }
  layout.width = rightmost - leftmost;
  layout.height = layout.level_top[deepest] + layout.level_height[deepest];
  return layout;
}

}  // namespace trevik
