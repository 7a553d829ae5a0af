// The tidy layout of the tree picture: known positions of small trees, and
// on the trees of every repository data set no overlaps, children in branch
// order, parents centred over their children, and a compact width.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "export/export_support.h"
#include "export/tidy_layout.h"
#include "export/tree_drawing.h"
#include "run/tree_text.h"
#include "support/test_support.h"

namespace trevik {
namespace {

// Checks tree layouts in two ways. Small hand-made trees go through InputOf and LayOutTree and are
// compared with coordinates worked out by hand. Trees built from the repository data sets go
// through DrawTree, a second InputOf that estimates box sizes, and LayOutTree, and ExpectTidy then
// tests general properties, since exact positions are not known there. Two further tests leave
// layout aside and compare the drawing's texts with the printed tree and with a given frequency
// list. Nodes refer to each other by index throughout, so the parallel vectors of an input, a
// drawing and a layout must keep one order.
struct Node {
  std::vector<int> children;
  double width;
  bool collapsed = false;
};

// Spreads the nodes over parallel vectors, entry i of each belonging to node i. All boxes get one
// height, so a test that needs unequal rows replaces the height vector afterwards.
LayoutInput InputOf(const std::vector<Node>& nodes, double height = 20) {
  LayoutInput input;
  for (const Node& node : nodes) {
    input.children.push_back(node.children);
    input.width.push_back(node.width);
    input.height.push_back(height);
    input.collapsed.push_back(node.collapsed);
  }
  return input;
}

TEST(TidyLayout, SmallTreesHaveKnownPositions) {
  // Centres follow from the widths and the gap. With three leaves of widths 10, 20 and 10 the
  // boxes start at 0, 26 and 62, so their centres are 5, 36 and 67; the parent stands at (5 + 67)
  // / 2 = 36 and the picture ends at 72.
  struct Row {
    const char* shape;
    std::vector<Node> nodes;
    std::vector<double> centres;  // per node; NAN for a node not placed
    double width;
  };
  // NaN compares unequal even to itself, so the loop below has to recognise this mark with isnan
  // rather than ==.
  const double none = NAN;
  // Gaps of 16 between boxes of one depth.
  const Row rows[] = {
      {"one box", {{{}, 10}}, {5}, 10},
      {"two leaves", {{{1, 2}, 10}, {{}, 10}, {{}, 10}}, {18, 5, 31}, 36},
      {"three leaves of two widths", {{{1, 2, 3}, 10}, {{}, 10}, {{}, 20}, {{}, 10}}, {36, 5, 36, 67}, 72},
      {"two subtrees meet below their roots",
       {{{1, 4}, 10}, {{2, 3}, 10}, {{}, 10}, {{}, 10}, {{5, 6}, 10}, {{}, 10}, {{}, 10}},
       {44, 18, 5, 31, 70, 57, 83},
       88},
      {"a parent wider than its children", {{{1, 2}, 100}, {{}, 10}, {{}, 10}}, {50, 37, 63}, 100},
      {"a leaf may stand over a wider grandchild of its neighbour",
       {{{1, 2}, 10}, {{3}, 10}, {{}, 10}, {{}, 60}},
       {43, 30, 56, 30},
       61},
      {"a collapsed subtree is placed as a leaf",
       {{{1, 2}, 10}, {{3, 4}, 10, true}, {{}, 10}, {{}, 10}, {{}, 10}},
       {18, 5, 31, none, none},
       36},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.shape);
    const TreeLayout layout = LayOutTree(InputOf(row.nodes));
    for (size_t i = 0; i < row.nodes.size(); ++i) {
      SCOPED_TRACE("node " + std::to_string(i));
      // Descendants of a collapsed node keep their entry in places but are marked as not placed,
      // so only that flag is checked for them.
      if (std::isnan(row.centres[i])) {
        EXPECT_FALSE(layout.places[i].placed);
      } else {
        EXPECT_TRUE(layout.places[i].placed);
        EXPECT_DOUBLE_EQ(layout.places[i].centre, row.centres[i]);
        // x is the left edge of the box: a box of width 10 centred at 18 starts at 13.
        EXPECT_DOUBLE_EQ(layout.places[i].x, row.centres[i] - row.nodes[i].width / 2);
      }
    }
    EXPECT_DOUBLE_EQ(layout.width, row.width);
  }
}

TEST(TidyLayout, RowsStackByTheirTallestBox) {
  LayoutInput input = InputOf({{{1, 2}, 10}, {{3}, 10}, {{}, 10}, {{}, 10}});
  // Nodes 1 and 2 share the middle row, and the taller one, 50, sets its height. The bottom row
  // therefore starts at 30 + 40 + 50 + 40 = 160, although node 3 hangs below node 1, which is only
  // 20 high.
  input.height = {30, 20, 50, 10};
  const TreeLayout layout = LayOutTree(input, LayoutSpacing{16, 40});
  ASSERT_EQ(layout.level_top.size(), 3u);
  EXPECT_DOUBLE_EQ(layout.level_top[1], 30 + 40);
  EXPECT_DOUBLE_EQ(layout.level_top[2], 30 + 40 + 50 + 40);
  EXPECT_DOUBLE_EQ(layout.places[3].y, layout.level_top[2]);
  EXPECT_DOUBLE_EQ(layout.height, 30 + 40 + 50 + 40 + 10);
}

// Box sizes as a picture of the tree would measure them: a line for the
// branch label, one for the test or class, one for the counts.
LayoutInput InputOf(const TreeDrawing& drawing) {
  LayoutInput input;
  for (const DrawnNode& node : drawing.nodes) {
    input.children.push_back(node.children);
    // Lengths count bytes of the text. A longest line of 10 gives a box 7 * 10 + 12 = 82 wide.
    const size_t longest =
        std::max({node.branch_label.size(), node.leaf ? node.class_name.size() : node.attribute.size(),
                  node.counts.size()});
    input.width.push_back(7.0 * static_cast<double>(longest) + 12);
    input.height.push_back(node.leaf ? 52 : 36);
    // Nothing is collapsed, which is why ExpectTidy may demand that every node is placed.
    input.collapsed.push_back(false);
  }
  return input;
}

// Returns void because the ASSERT macros leave the function with a plain return. A failed ASSERT
// ends only this call, and the caller goes on with its next pass.
void ExpectTidy(const TreeDrawing& drawing, const LayoutInput& input, const TreeLayout& layout,
                const LayoutSpacing& spacing) {
  const int count = static_cast<int>(drawing.nodes.size());
  std::vector<std::vector<int>> rows(layout.level_top.size());
  // Summed for the width bound at the end. That bound is no law of the layout: in the table above,
  // a parent of width 100 over two leaves of 10 gives 100 against 10 + 16 + 10 = 36. It relies on
  // inner boxes not being much wider than the leaves below them.
  double leaf_widths = 0;
  int leaves = 0;
  for (int i = 0; i < count; ++i) {
    const DrawnNode& node = drawing.nodes[i];
    const LayoutBoxPlace& place = layout.places[i];
    ASSERT_TRUE(place.placed);
    // Groups the nodes by depth for the overlap check; the depth must be below the number of
    // levels the layout reports.
    rows[node.depth].push_back(i);
    EXPECT_DOUBLE_EQ(place.y, layout.level_top[node.depth]);
    EXPECT_GE(place.x, -1e-9);
    EXPECT_LE(place.x + input.width[i], layout.width + 1e-6);
    if (node.children.empty()) {
      leaf_widths += input.width[i];
      ++leaves;
      // A leaf has to stop here, as front() and back() below are undefined on an empty child list.
      continue;
    }
    // Children in branch order, left to right, and the parent over the
    // middle of its first and last child.
    for (size_t k = 1; k < node.children.size(); ++k) {
      EXPECT_LT(drawing.nodes[node.children[k - 1]].branch, drawing.nodes[node.children[k]].branch);
      EXPECT_LT(layout.places[node.children[k - 1]].centre, layout.places[node.children[k]].centre);
    }
    const double middle =
        (layout.places[node.children.front()].centre + layout.places[node.children.back()].centre) / 2;
    EXPECT_NEAR(place.centre, middle, 1e-6) << "node " << i;
  }
  // Boxes of one depth keep the gap; rows do not reach into each other.
  for (size_t d = 0; d < rows.size(); ++d) {
    std::vector<int>& row = rows[d];
    // Sorted by left edge, so comparing neighbours is enough to find an overlap anywhere in the
    // row.
    std::sort(row.begin(), row.end(), [&](int a, int b) { return layout.places[a].x < layout.places[b].x; });
    for (size_t k = 1; k < row.size(); ++k) {
      const int left = row[k - 1], right = row[k];
      EXPECT_GE(layout.places[right].x, layout.places[left].x + input.width[left] + spacing.node_gap - 1e-6)
          << "nodes " << left << " and " << right << " at depth " << d;
    }
    for (int node : row) {
      // The last row has no row below it to run into.
      if (d + 1 < rows.size()) {
        EXPECT_LT(layout.places[node].y + input.height[node], layout.level_top[d + 1]);
      }
    }
  }
  // Compact: never wider than the leaves side by side.
  EXPECT_LE(layout.width, leaf_widths + spacing.node_gap * (leaves - 1) + 1e-6);
}

class LayoutOfDataSet : public ::testing::TestWithParam<std::string> {};

TEST_P(LayoutOfDataSet, IsTidy) {
  // Both settings are tried because the options change the tree that is built, and so the shapes
  // to lay out.
  for (const bool subsets : {false, true}) {
    SCOPED_TRACE(subsets ? "subsets and soft thresholds" : "default options");
    ConstructionOptions options;
    options.Subsets = subsets;
    options.FuzzyThresholds = subsets;
    testing::SavedRun run = testing::BuildAndLoad(GetParam(), options);
    const TreeDrawing drawing = DrawTree(run.job->problem, *run.job->classifiers.pruned[0]);
    // With no nodes the loops of ExpectTidy would check nothing, so an empty drawing has to fail
    // here.
    ASSERT_FALSE(drawing.nodes.empty());
    const LayoutInput input = InputOf(drawing);
    // One spacing goes to both the layout and the check, so the gap that is tested is the gap that
    // was asked for.
    const LayoutSpacing spacing;
    ExpectTidy(drawing, input, LayOutTree(input, spacing), spacing);
  }
}

INSTANTIATE_TEST_SUITE_P(RepositoryDataSets, LayoutOfDataSet,
                         ::testing::ValuesIn(testing::RepositoryDataSets()));

// Each node's texts are those of the report's tree: the test line of every
// branch, and the leaf text that ends the line.
TEST(TreeDrawing, ShowsTheLinesOfTheTreeText) {
  for (const std::string& name : {std::string("breastcancer"), std::string("glass"), std::string("zoo")}) {
    SCOPED_TRACE(name);
    testing::SavedRun run = testing::BuildAndLoad(name, ConstructionOptions{});
    TreeNode& tree = *run.job->classifiers.pruned[0];
    const Problem& problem = run.job->problem;
    const TreeDrawing drawing = DrawTree(problem, tree);

    // The tree text, its indentation marks taken off; subtree references
    // stand for the branches printed under their own headings.
    class Lines : public TreeTextOutput {
     public:
      // Pieces collect here until NewLine; text not ended by a NewLine never reaches the lists.
      void Text(const std::string& text) override { current += text; }
      void NewLine() override {
        size_t at = 0;
        // Each match moves at by four characters that exist, so at cannot pass the end of the
        // text, where compare would throw.
        while (current.compare(at, 4, ":   ") == 0 || current.compare(at, 4, "    ") == 0 ||
               current.compare(at, 4, ":...") == 0)
          at += 4;
        const std::string line = current.substr(at);
        current.clear();
        // The last colon is taken, so a colon inside the attribute or the value stays part of the
        // test.
        const size_t colon = line.rfind(':');
        if (line.empty() || line.compare(0, 7, "SubTree") == 0 || colon == std::string::npos) return;
        tests.push_back(line.substr(0, colon));
        // A branch that points to a subtree still counts as a test, but its reference is no leaf
        // text.
        const size_t reference = line.find(" [S", colon);
        if (colon + 1 < line.size() && reference == std::string::npos)
          leaves.push_back(line.substr(colon + 1));
      }
      std::string current;
      std::vector<std::string> tests, leaves;
    } lines;
    TreePrinter printer(problem, lines);
    printer.WriteTree(tree, nullptr);

    std::vector<std::string> tests, leaves;
    for (const DrawnNode& node : drawing.nodes) {
      // The root has no branch leading to it and so no test line.
      if (node.parent < 0) continue;
      tests.push_back(drawing.nodes[node.parent].attribute + " " + node.branch_label);
      if (node.leaf) leaves.push_back(" " + node.class_name + " " + node.counts);
    }
    // Subtrees printed under their own headings change the order of lines, so both sides are
    // sorted. Repeated lines still have to occur equally often.
    std::sort(tests.begin(), tests.end());
    std::sort(lines.tests.begin(), lines.tests.end());
    std::sort(leaves.begin(), leaves.end());
    std::sort(lines.leaves.begin(), lines.leaves.end());
    EXPECT_EQ(tests, lines.tests);
    EXPECT_EQ(leaves, lines.leaves);
  }
}

TEST(TreeDrawing, FrequencyLinesListTheClassesPresentLargestFirst) {
  TreeDrawing drawing;
  drawing.class_names = {"?", "a", "b", "c", "d"};
  DrawnNode node;
  // Entry i belongs to class_names[i]. Class b has 0 and is left out; a and d tie at 2.5 and keep
  // class order.
  node.freq = {0, 2.5f, 0, 7, 2.5f};
  EXPECT_EQ(FrequencyLines(drawing, node), (std::vector<std::string>{"c: 7", "a: 2.5", "d: 2.5"}));
}

}  // namespace
}  // namespace trevik
