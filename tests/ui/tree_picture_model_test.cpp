// The tree picture's plain logic: boxes measured from their texts, what a
// point or an area of the picture meets, folding, and loading the tree of a
// data set, with the failures and the note about a newer ruleset.
#include "ui/tree_picture_model.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "run/job.h"
#include "run/progress.h"
#include "support/test_support.h"

namespace trevik {
namespace {

// root -> (a leaf, a test -> (two leaves))
TreeDrawing SmallDrawing() {
  TreeDrawing drawing;
  // Entry 0 is a placeholder, so classes count from 1. The freq of {0, 2, 1} given to each node
  // therefore means two cases of "yes" and one of "no".
  drawing.class_names = {"?", "yes", "no"};
  // Appends one node and links it to its parent by index, since pointers would break when the
  // vector grows. A parent must be added before its children, because its depth is read here: the
  // root gets 0, node 2 gets 1 and node 3 gets 2.
  auto add = [&](int parent, bool leaf, const std::string& text, const std::string& label) {
    DrawnNode node;
    node.parent = parent;
    node.leaf = leaf;
    (leaf ? node.class_name : node.attribute) = text;
    node.branch_label = label;
    node.counts = "(3)";
    node.cases = 3;
    node.freq = {0, 2, 1};
    node.depth = parent < 0 ? 0 : drawing.nodes[parent].depth + 1;
    drawing.nodes.push_back(node);
    if (parent >= 0) drawing.nodes[parent].children.push_back(static_cast<int>(drawing.nodes.size()) - 1);
  };
  // Nodes are numbered in the order they are added: 0 outlook, 1 its leaf, 2 humidity, 3 and 4 the
  // leaves below that. The tests use these numbers.
  add(-1, false, "outlook", "");
  add(0, true, "yes", "= sunny");
  add(0, false, "humidity", "= rain");
  add(2, true, "no", "<= 75");
  add(2, true, "yes", "> 75");
  return drawing;
}

PictureMetrics Metrics() {
  PictureMetrics metrics;
  // Every character is 7 units wide, so "outlook" measures 49 and the layout can be tested without
  // a font or a window.
  metrics.text_width = [](const std::string& text) { return 7.0 * static_cast<double>(text.size()); };
  return metrics;
}

TEST(TreePictureModel, BoxesFitTheirTextsAndPointsFindThem) {
  TreePictureModel model(SmallDrawing(), Metrics());
  const PictureMetrics metrics = Metrics();
  for (int i = 0; i < model.NodeCount(); ++i) {
    SCOPED_TRACE(i);
    const PictureRect box = model.Box(i);
    for (const std::string& line : model.BoxLines(i)) EXPECT_GE(box.width, metrics.text_width(line));
    // The centre of a box must lead back to its own node, which also shows that no other box
    // covers it.
    EXPECT_EQ(model.NodeAt(box.x + box.width / 2, box.y + box.height / 2), i);
    // The label line sits right above the box, inside the node's slot.
    const PictureRect slot = model.Slot(i);
    EXPECT_GE(box.x, slot.x);
    EXPECT_LE(box.Right(), slot.Right() + 1e-9);
    EXPECT_DOUBLE_EQ(box.Bottom(), slot.Bottom());
    // The root has no branch leading to it, so it has no label line to check.
    if (i > 0) {
      EXPECT_DOUBLE_EQ(model.LabelLine(i).Bottom(), box.y);
    }
  }
  EXPECT_EQ(model.BoxLines(1), (std::vector<std::string>{"yes", "(3)"}));
  // An open test shows only its attribute; the counts line appears on leaves and on folded tests.
  EXPECT_EQ(model.BoxLines(0), (std::vector<std::string>{"outlook"}));
  // -1 means that the point meets no node.
  EXPECT_EQ(model.NodeAt(-5, -5), -1);
  EXPECT_GE(model.Width(), model.Box(3).Right());
}

TEST(TreePictureModel, AreasMeetOnlyTheNodesAndEdgesInThem) {
  TreePictureModel model(SmallDrawing(), Metrics());
  const PictureRect whole{0, 0, model.Width(), model.Height()};
  EXPECT_EQ(model.NodesIn(whole), (std::vector<int>{0, 1, 2, 3, 4}));
  // An edge is named by the node at its lower end, so the root's 0 is never in the list.
  EXPECT_EQ(model.EdgesIn(whole), (std::vector<int>{1, 2, 3, 4}));
  const PictureRect leaf = model.Box(3);
  EXPECT_EQ(model.NodesIn(PictureRect{leaf.x + 1, leaf.y + 1, 2, 2}), std::vector<int>{3});
  // Between the root and its children only their edges show.
  const PictureRect root = model.Box(0);
  // A strip 2 units high just below the root's box. It ends above the children, and edges 3 and 4
  // start lower down, at node 2, so only edges 1 and 2 cross it.
  const PictureRect gap{0, root.Bottom() + 1, model.Width(), 2};
  EXPECT_TRUE(model.NodesIn(gap).empty());
  EXPECT_EQ(model.EdgesIn(gap), (std::vector<int>{1, 2}));
}

TEST(TreePictureModel, FoldingHidesTheSubtreeAndShowsItsCounts) {
  TreePictureModel model(SmallDrawing(), Metrics());
  const double width = model.Width();
  model.ToggleCollapsed(2);
  EXPECT_TRUE(model.Collapsed(2));
  EXPECT_FALSE(model.Placed(3));
  EXPECT_FALSE(model.Placed(4));
  EXPECT_EQ(model.NodesIn(PictureRect{0, 0, model.Width(), model.Height()}), (std::vector<int>{0, 1, 2}));
  // A folded test gains a line with "+" and its counts, standing for the hidden subtree.
  EXPECT_EQ(model.BoxLines(2), (std::vector<std::string>{"humidity", "+ (3)"}));
  EXPECT_LT(model.Width(), width);
  model.ToggleCollapsed(1);  // a leaf does not fold
  EXPECT_FALSE(model.Collapsed(1));
  model.ExpandAll();
  EXPECT_TRUE(model.Placed(4));
  // Unfolding gives back the first width, so folding leaves no trace in the layout.
  EXPECT_DOUBLE_EQ(model.Width(), width);
}

// The steps share one folder and depend on their order: no files, then names and data only, then a
// ruleset, then a boosted tree beside it, and last a tree file with wrong contents.
TEST(LoadTreePicture, DrawsEveryTrialOrSaysWhyNot) {
  const std::string folder = testing::MakeTempFolder("picture");
  const std::string from = testing::DatasetFolder("zoo") + "/zoo";
  EXPECT_EQ(LoadTreePicture(folder, "zoo").file_error, FileError::NamesMissing);
  for (const char* extension : {".names", ".data"})
    testing::WriteFile(folder, std::string("zoo") + extension, testing::ReadFile(from + extension));
  // Returns nothing because ASSERT_EQ needs a void function. A failed assertion leaves only this
  // lambda, and the test goes on.
  auto build = [&](bool rules, int trials) {
    ConstructionOptions options;
    options.RuleSets = rules;
    options.Boost = trials > 1;
    options.Trials = trials;
    JobState job;
    SilentProgress progress;
    ASSERT_EQ(RunConstructionJob(job, progress, options, folder, "zoo"), JobOutcome::Completed);
  };
  build(true, 1);
  TreePictureSource rules_only = LoadTreePicture(folder, "zoo");
  // A ruleset does not count as a classifier here, since there is no tree in it to draw.
  EXPECT_EQ(rules_only.file_error, FileError::ClassifierMissing);
  EXPECT_TRUE(rules_only.trials.empty());

  build(false, 3);
  TreePictureSource boosted = LoadTreePicture(folder, "zoo");
  EXPECT_EQ(boosted.failure, "");
  EXPECT_EQ(boosted.trials.size(), 3u);
  // zoo.rules is still in the folder, but it is older than the tree, so there is nothing to note.
  EXPECT_EQ(boosted.note, "");
  // A ruleset written after the tree: the picture says which file it shows.
  std::filesystem::last_write_time(
      folder + "/zoo.rules",
      std::filesystem::last_write_time(folder + "/zoo.tree") + std::chrono::seconds(5));
  // The ruleset's time is set by hand to five seconds after the tree's, because files written in
  // quick succession could have equal times.
  EXPECT_EQ(LoadTreePicture(folder, "zoo").note,
            "zoo.rules, written last, holds a ruleset; this is the tree saved in zoo.tree");
  // A tree file that does not suit the names.
  testing::WriteFile(folder, "zoo.tree", "id=\"x\"\nentries=\"1\"\ntype=\"0\" class=\"unicorn\"\n");
  TreePictureSource bad = LoadTreePicture(folder, "zoo");
  // The file is there and can be read, so this is no file error: the trouble lies in its contents
  // and is told in the failure text, which names the unknown class.
  EXPECT_FALSE(bad.file_error.has_value());
  EXPECT_NE(bad.failure.find("unicorn"), std::string::npos) << bad.failure;
}

}  // namespace
}  // namespace trevik
