// Cross-reference without windows: the branch a case takes, the classifier
// text with its items, the cases listed for a leaf or a rule, the clicks,
// the export, and starting on real files (the file choice and the
// hold-out part of a sampled run).
#include "ui/xref_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <sstream>

#include "rules/ruleset_text.h"
#include "run/job.h"
#include "run/tree_text.h"
#include "support/input_support.h"
#include "support/test_support.h"
#include "tree/classify.h"

namespace trevik {
namespace {

// Attributes: 1 id (label), 2 temp, 3 outlook (1 N/A, 2 sunny, 3 overcast,
// 4 rain), 4 colour (1 N/A, 2 .. 10; value 10 is long enough to cut the
// tree below it off as a subtree), 5 note (ignored). Classes 1 yes, 2 no,
// 3 maybe.
const char* const NamesFile =
    "yes, no, maybe.\n"
    "id: label.\n"
    "temp: continuous.\n"
    "outlook: sunny, overcast, rain.\n"
    "colour: crimson_red_shade, forest_green_shade, navy_blue_shade, jet_black_shade, snow_white_shade,\n"
    "  bright_orange_shade, deep_purple_shade, lemon_yellow_shade,\n"
    "  chestnut_brown_shade_that_is_long_enough_to_cut.\n"
    "note: ignore.\n";
// These numbers follow the order of the lines in kNames, counted from 1. An attribute inserted
// there shifts the numbers of those after it.
enum { Id = 1, Temp = 2, Outlook = 3, Colour = 4, Note = 5 };
enum { Sunny = 2, Overcast = 3, Rain = 4 };
enum { Yes = 1, No = 2, Maybe = 3 };

// Builds a leaf whose errors belong to a second class: No for a Yes leaf, and Yes for the others.
// Leaf(No, 4, 1) gives 3 to No and 1 to Yes. Index 0 of the frequencies stays unused because
// classes count from 1.
Tree Leaf(int cls, float weight, float errors = 0) {
  std::vector<float> freq(4, 0.0f);
  freq[cls] = weight - errors;
  if (errors > 0) freq[cls == Yes ? No : Yes] = errors;
  return NewLeaf(freq, cls, weight, errors);
}

// Joins finished subtrees under a new test node and derives the node's weight, class frequencies
// and class from them. Branches are numbered from 1, so element i of the vector becomes branch i +
// 1. AddBranches has to come first, since the loop stores into the slots it creates. Each subtree
// is read before it is moved away.
Tree Test(uint8_t type, int att, std::vector<Tree> branches) {
  Tree node = std::make_unique<TreeNode>();
  node->type = type;
  node->att = att;
  node->freq.assign(4, 0.0f);
  AddBranches(*node, static_cast<int>(branches.size()));
  for (size_t i = 0; i < branches.size(); ++i) {
    node->case_weight += branches[i]->case_weight;
    for (int c = 1; c <= 3; ++c) node->freq[c] += branches[i]->freq[c];
    node->branches[i + 1] = std::move(branches[i]);
  }
  // The search skips the unused index 0, but the distance is taken from the start of the vector
  // and so is the class number itself. On a tie the lowest class wins. The outlook node in
  // MakeSoftTree has Yes 4, No 6 and Maybe 1, so its class is No.
  node->node_class =
      static_cast<int>(std::max_element(node->freq.begin() + 1, node->freq.end()) - node->freq.begin());
  return node;
}

// The trees have a single owner and can only be moved. A braced list would have to copy them,
// hence the separate push_back calls.
std::vector<Tree> Branches(Tree a, Tree b, Tree c) {
  std::vector<Tree> v;
  v.push_back(std::move(a));
  v.push_back(std::move(b));
  v.push_back(std::move(c));
  return v;
}

// Branch 1 N/A, 2 "<=" (low side), 3 the high side; crisp when low = high.
Tree Threshold(int att, float low, float mid, float high, Tree na, Tree lo, Tree hi) {
  Tree node = Test(ThresholdTest, att, Branches(std::move(na), std::move(lo), std::move(hi)));
  node->low = low;
  node->mid = mid;
  node->high = high;
  // A crisp test passes the same number three times, so low, mid, high and cut agree. The soft one
  // in MakeSoftTree has 15, 20 and 25, and its cut is 20.
  node->cut = mid;
  return node;
}

// The order of the parameters matters: branch numbers equal the value numbers of outlook, 1 for
// N/A up to 4 for rain.
Tree ValueNode(int att, Tree na, Tree sunny, Tree overcast, Tree rain) {
  std::vector<Tree> v = Branches(std::move(na), std::move(sunny), std::move(overcast));
  v.push_back(std::move(rain));
  return Test(ValueTest, att, std::move(v));
}

// Bit v stands for value number v, with room for the ten values of colour.
ValueSet Set(const std::vector<int>& values) {
  ValueSet set = MakeValueSet(10);
  for (int v : values) SetBit(set, v);
  return set;
}

// colour in {N/A} / {2 .. 8} / {9, 10}.
Tree ColourSubset(Tree na, Tree middle, Tree last) {
  Tree node = Test(SubsetTest, Colour, Branches(std::move(na), std::move(middle), std::move(last)));
  // The sets are indexed by branch number, so the empty one at index 0 is only a filler. Value 1,
  // N/A, has a branch of its own.
  node->elts = {ValueSet{}, Set({1}), Set({2, 3, 4, 5, 6, 7, 8}), Set({9, 10})};
  return node;
}

// A job with the fixture names, outside a job (no report), and `cases` read
// with every ignored text kept.
std::unique_ptr<JobState> FixtureJob(const std::string& cases) {
  std::unique_ptr<JobState> job = testing::ReadNamesText<JobState>(NamesFile);
  job->problem.keep_ignored_texts = true;
  EXPECT_TRUE(testing::ReadCasesText(*job, cases, true, true));
  job->file_stem = "t";
  return job;
}

// The main tree: a soft threshold on temp; above it outlook, whose sunny
// branch is the colour subset test (cut off as subtree S1; its middle value
// list wraps over three lines, its last one, the last branch, over two).
struct SoftTree {
  // The three pointers below do not own their nodes. They stay valid when `tree` is moved, since
  // only the owner changes and the nodes stay where they are, and they end with the tree.
  Tree tree;
  const TreeNode* low_leaf;
  const TreeNode* sunny_middle_leaf;
  const TreeNode* rain_leaf;
};
SoftTree MakeSoftTree() {
  SoftTree t;
  Tree low = Leaf(Yes, 5);
  Tree middle = Leaf(No, 3);
  Tree rain = Leaf(No, 4, 1);
  // The addresses are taken before the leaves are moved into their parents, after which the local
  // variables are empty.
  t.low_leaf = low.get();
  t.sunny_middle_leaf = middle.get();
  t.rain_leaf = rain.get();
  Tree sunny = ColourSubset(Leaf(Yes, 0), std::move(middle), Leaf(Maybe, 2, 1));
  Tree outlook = ValueNode(Outlook, Leaf(Yes, 0), std::move(sunny), Leaf(Yes, 2), std::move(rain));
  t.tree = Threshold(Temp, 15, 20, 25, Leaf(Yes, 0), std::move(low), std::move(outlook));
  return t;
}

// The report's text of a tree after its title line.
std::string ReportTreeText(JobState& job, TreeNode& tree) {
  // The tree is written to a report kept in memory, and its text is copied out before the report
  // is closed. The title "T" and the line feeds around it are then cut off, leaving the bare tree.
  job.report.OpenInMemory();
  WriteTree(job, tree, "T");
  std::string text = job.report.memory();
  job.report.Close();
  return text.substr(std::string("\nT\n").size());
}

// The classifier part of the export (before the rule of dashes).
std::string ExportedClassifier(const XRefModel& model) {
  std::string text = model.ExportText();
  // The search text begins with the line feed of the empty line before the dashes, so the last
  // classifier line keeps its own line feed and the result can be compared directly with the
  // report.
  return text.substr(0, text.find("\n----------------------------------\n\n"));
}

int LineOf(const XRefModel& model, const TreeNode* leaf) {
  const auto& lines = model.class_lines();
  for (size_t i = 0; i < lines.size(); ++i) {
    // Compares addresses, not contents, so two leaves with equal classes and weights are told
    // apart. The result is -1 when the leaf is not printed.
    if (lines[i].item.leaf == leaf) return static_cast<int>(i);
  }
  return -1;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::vector<std::string> Labels(const XRefModel& model) {
  std::vector<std::string> labels;
  for (int c : model.case_list()) labels.push_back(model.problem().CaseLabel(c));
  return labels;
}

// --- CaseBranch -------------------------------------------------------------------

TEST(CaseBranch, EachTestKind) {
  std::unique_ptr<JobState> job = FixtureJob("");
  const Problem& problem = job->problem;
  Tree soft = Threshold(Temp, 15, 20, 25, Leaf(Yes, 1), Leaf(Yes, 1), Leaf(No, 1));
  Tree crisp = Threshold(Temp, 20, 20, 20, Leaf(Yes, 1), Leaf(Yes, 1), Leaf(No, 1));
  Tree value = ValueNode(Outlook, Leaf(Yes, 1), Leaf(Yes, 1), Leaf(No, 1), Leaf(No, 1));
  Tree subset = ColourSubset(Leaf(Yes, 1), Leaf(No, 1), Leaf(Maybe, 1));
  // Takes value 10 out of the last set, so that one colour belongs to no branch at all.
  subset->elts[3] = Set({9});  // colour 10 in no branch
  struct Row {
    const char* what;
    const TreeNode* node;
    int att;
    AttValue value;
    int branch;
  };
  // A result of 0 means that no single branch is taken: the value is unknown, it lies strictly
  // inside the soft zone, or the node is a leaf. Both ends of the zone are decided, 15 for branch
  // 2 and 25 for branch 3. A value that no branch covers gives a number past the last one, such as
  // 4 for a subset test with three branches.
  const Row rows[] = {
      {"soft, below low", soft.get(), Temp, ContinuousAttValue(10), 2},
      {"soft, at low", soft.get(), Temp, ContinuousAttValue(15), 2},
      {"soft, inside the zone", soft.get(), Temp, ContinuousAttValue(20), 0},
      {"soft, at high", soft.get(), Temp, ContinuousAttValue(25), 3},
      {"soft, unknown", soft.get(), Temp, UnknownValue(), 0},
      {"soft, N/A", soft.get(), Temp, NotApplicableValue(), 1},
      {"crisp, at the cut", crisp.get(), Temp, ContinuousAttValue(20), 2},
      {"crisp, above the cut", crisp.get(), Temp, ContinuousAttValue(20.5f), 3},
      {"value test", value.get(), Outlook, DiscreteAttValue(Rain), Rain},
      {"value test, N/A", value.get(), Outlook, NotApplicableValue(), 1},
      {"value test, unknown", value.get(), Outlook, UnknownValue(), 0},
      {"value test, <other>", value.get(), Outlook, DiscreteAttValue(5), 5},
      {"subset, second set", subset.get(), Colour, DiscreteAttValue(4), 2},
      {"subset, third set", subset.get(), Colour, DiscreteAttValue(9), 3},
      {"subset, in no set", subset.get(), Colour, DiscreteAttValue(10), 4},
      {"subset, unknown", subset.get(), Colour, UnknownValue(), 0},
      {"leaf", soft->branches[2].get(), Temp, ContinuousAttValue(10), 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The pointer handed over starts at the second element, so index -1 of the case exists as
    // well. That is why attribute `att` is stored at 1 + att.
    std::vector<AttValue> c(7, DiscreteAttValue(0));
    c[1 + row.att] = row.value;
    EXPECT_EQ(CaseBranch(problem, *row.node, c.data() + 1), row.branch);
  }
}

// --- The classifier text --------------------------------------------------------------

TEST(ClassLines, TreeIsTheReportLayoutWithItemsAndTheFirstContinuationUnit) {
  std::unique_ptr<JobState> job = FixtureJob("1,20,sunny,navy_blue_shade,x,yes\n");
  SoftTree t = MakeSoftTree();
  // The report text has to be made now, because the tree moves into the job on the next line and
  // the job then moves into the model.
  const std::string report = ReportTreeText(*job, *t.tree);
  job->classifiers.pruned.push_back(std::move(t.tree));
  XRefModel model(std::move(job));

  // Apart from the pane's own unit the lines are the report's, line for line.
  EXPECT_EQ(ExportedClassifier(model), report);
  ASSERT_NE(report.find("SubTree [S1]"), std::string::npos);

  const auto& lines = model.class_lines();
  int first_units = 0, later_units = 0, leaf_lines = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i].text);
    const IndentedLine indented = SplitIndentation(lines[i].text);
    const bool first =
        std::count(indented.units.begin(), indented.units.end(), IndentUnit::FirstContinuation);
    // A line ending in a comma is a value list that goes on below. `opens` narrows this to the
    // line right after the one with " in {", which is the first continuation line of that list.
    const bool continues = i > 0 && EndsWith(lines[i - 1].text, ",");
    const bool opens = continues && lines[i - 1].text.find(" in {") != std::string::npos;
    // ":1  " marks exactly the first continuation line of a value list,
    // except where the list ends the last branch in a leaf (four blanks).
    EXPECT_EQ(first, opens && lines[i].text.rfind("    ", 0) != 0);
    first_units += first;
    later_units += continues && !opens;
    // A leaf's text ends the line that holds it as its item, and only there.
    if (lines[i].item.leaf != nullptr) {
      const TreeNode& leaf = *lines[i].item.leaf;
      EXPECT_TRUE(leaf.IsLeaf());
      EXPECT_NE(lines[i].text.find(" " + model.problem().ClassName(leaf.node_class) + " ("),
                std::string::npos);
      EXPECT_TRUE(EndsWith(lines[i].text, ")"));
      ++leaf_lines;
    } else {
      EXPECT_FALSE(EndsWith(lines[i].text, ")"));
    }
  }
  // The middle list covers three lines and supplies one first unit and one later unit. The last
  // list covers two, but its continuation starts with four blanks and so adds no first unit.
  EXPECT_EQ(first_units, 1);
  EXPECT_GE(later_units, 1);
  // Printed leaves: low, overcast, rain, and the subset's two non-empty ones.
  EXPECT_EQ(leaf_lines, 5);
}

TEST(ClassLines, FilterCaseEndsUntakenBranchesAndExpandsBothSidesOfASoftZone) {
  // Cases: 1 below the zone, 2 inside it and rain, 3 above it and rain,
  // 4 unknown temperature, 5 above it, sunny, colour in the middle set.
  std::unique_ptr<JobState> job = FixtureJob(
      "1,10,rain,?,x,yes\n"
      "2,20,rain,?,x,no\n"
      "3,30,rain,?,x,no\n"
      "4,?,sunny,navy_blue_shade,x,no\n"
      "5,30,sunny,navy_blue_shade,x,no\n");
  job->classifiers.pruned.push_back(MakeSoftTree().tree);
  XRefModel model(std::move(job));
  struct Row {
    int row;
    bool low_cut, high_cut;  // the temp lines end in " ..."
    bool outlook_shown;      // the lines below the high side
    bool sunny_cut, rain_cut;
    bool subtree_shown;  // SubTree [S1] under sunny
  };
  // The zone on temp runs from 15 to 25. Case 2 with 20 lies inside it and case 4 has no
  // temperature, so both keep the two sides open. Case 1 with 10 cuts the high side and hides
  // everything below it, and cases 3 and 5 with 30 cut the low side. Below outlook, the branch the
  // case does not take is cut.
  const Row rows[] = {
      {0, false, true, false, false, false, false}, {1, false, false, true, true, false, false},
      {2, true, false, true, true, false, false},   {3, false, false, true, false, true, true},
      {4, true, false, true, false, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.row + 1);
    // No leaf is selected, so the case list is complete and a row number is at the same time a
    // case index. The next check relies on that.
    ASSERT_TRUE(model.ClickCaseRow(row.row));
    EXPECT_EQ(model.filter_case(), row.row);
    EXPECT_EQ(model.selected_line(), -1);
    // Finds the first line with the given start. The pointer refers to the model's own lines, so
    // it is fetched again for each click, which rebuilds them.
    auto line = [&](const std::string& start) -> const std::string* {
      for (const ClassLine& l : model.class_lines()) {
        if (l.text.rfind(start, 0) == 0) return &l.text;
      }
      return nullptr;
    };
    ASSERT_NE(line("temp <= 15"), nullptr);
    ASSERT_NE(line("temp >= 25"), nullptr);
    EXPECT_EQ(EndsWith(*line("temp <= 15"), " ..."), row.low_cut);
    EXPECT_EQ(EndsWith(*line("temp >= 25"), " ..."), row.high_cut);
    EXPECT_EQ(line(":...outlook") != nullptr, row.outlook_shown);
    // Without this condition the lookups below would return null for case 1, whose text has no
    // outlook lines, and the null would be dereferenced.
    if (row.outlook_shown) {
      EXPECT_EQ(EndsWith(*line("    outlook = sunny:"), " ..."), row.sunny_cut);
      EXPECT_EQ(EndsWith(*line("    outlook = rain:"), " ..."), row.rain_cut);
    }
    EXPECT_EQ(line("SubTree [S1]") != nullptr, row.subtree_shown);
    if (row.subtree_shown) {
      // Inside the subtree the case takes the middle set; the last set's
      // list ends in " ..." and is grey on both its lines.
      const auto& lines = model.class_lines();
      for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& text = lines[i].text;
        const LineColour colour = ClassLineColour(lines, static_cast<int>(i));
        if (text.rfind("colour in {lemon", 0) == 0) {
          EXPECT_EQ(colour, LineColour::Grey);
        } else if (text.rfind("colour in {crimson", 0) == 0) {
          EXPECT_EQ(colour, LineColour::Black);
        }
      }
    }
    for (const ClassLine& l : model.class_lines()) {
      // A cut branch has no leaf behind it in the text, so its line must not offer anything to
      // select.
      if (EndsWith(l.text, " ...")) {
        EXPECT_TRUE(l.item.empty()) << l.text;
      }
    }
  }
}

TEST(ClassLineColour, ListsTakeTheColourOfTheirLastLine) {
  // A line ending in a comma takes its colour from the line where its list ends: "a in {x," is
  // grey because " ..." follows two lines further down. The last entry ends in a comma with
  // nothing after it, which checks that the search stops at the end of the lines and falls back to
  // black.
  const std::vector<ClassLine> lines = {
      {"Trial 0:-", {}}, {"a in {x,", {}},           {":1     y,", {}},  {":      z}: ...", {}},
      {"b in {x,", {}},  {":1     y}: yes (2)", {}}, {"c = d: ...", {}}, {"ends,", {}},
  };
  const LineColour expected[] = {LineColour::Green, LineColour::Grey,  LineColour::Grey, LineColour::Grey,
                                 LineColour::Black, LineColour::Black, LineColour::Grey, LineColour::Black};
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    SCOPED_TRACE(lines[i].text);
    EXPECT_EQ(ClassLineColour(lines, i), expected[i]);
  }
}

TEST(SplitIndentation, UnitsThenBlanksThenText) {
  using U = IndentUnit;
  struct Row {
    const char* text;
    std::vector<IndentUnit> units;
    size_t text_start;
  };
  // Fork, Bar, FirstContinuation and Blank4 are four characters wide and Blank is one. In the
  // fourth row four blanks, ":1  " and two single blanks add up to 10, where the text starts.
  const Row rows[] = {
      {"outlook = sunny:", {}, 0},
      {":...temp <= 15: yes (5)", {U::Fork}, 4},
      {":   :...a = b: no (1)", {U::Bar, U::Fork}, 8},
      {"    :1    x}: yes (1)", {U::Blank4, U::FirstContinuation, U::Blank, U::Blank}, 10},
      {"        outlook = rain", {U::Blank4, U::Blank4}, 8},
      {"", {}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const IndentedLine line = SplitIndentation(row.text);
    EXPECT_EQ(line.units, row.units);
    EXPECT_EQ(line.text_start, row.text_start);
  }
}

// --- Leaves of a boosted classifier -------------------------------------------------------

// Trial 2 tests outlook, then temp under rain; `rain_weight` is split over
// the two leaves below rain (the selected one takes 3/5 of it).
std::vector<Tree> BoostedTrees(float rain_weight, const TreeNode*& selected) {
  std::vector<Tree> trees;
  trees.push_back(Threshold(Temp, 20, 20, 20, Leaf(Yes, 0), Leaf(Yes, 3), Leaf(No, 3)));
  trees.push_back(Leaf(Yes, 6));
  // With a rain weight of 5 this leaf holds 3 and its neighbour 2. Its address is noted before it
  // moves into the tree, so a test can find the line that shows it.
  Tree low = Leaf(Yes, rain_weight * 0.6f);
  selected = low.get();
  Tree rain = Threshold(Temp, 20, 20, 20, Leaf(Yes, 0), std::move(low), Leaf(No, rain_weight * 0.4f));
  trees.push_back(ValueNode(Outlook, Leaf(Yes, 0), Leaf(Yes, 2), Leaf(Yes, 1), std::move(rain)));
  return trees;
}

TEST(RecomputeCaseList, LeafOfTheThirdBoostedTreeListsTheCasesReachingIt) {
  // Only a reaches the leaf by known values: rain, then a temperature of at most 20. b fails at
  // temp, c and f at outlook. d lacks outlook, e lacks temp and g lacks both, so for these three
  // the result depends on the weights.
  const std::string cases =
      "a,10,rain,?,x,yes\n"
      "b,30,rain,?,x,no\n"
      "c,10,sunny,?,x,yes\n"
      "d,10,?,?,x,yes\n"
      "e,?,rain,?,x,yes\n"
      "f,10,N/A,?,x,yes\n"
      "g,?,?,?,x,no\n";
  struct Row {
    float rain_weight;
    std::vector<std::string> listed;
  };
  // With enough training weight behind the path, a case with an unknown
  // value at a test on it still reaches the leaf.
  const Row rows[] = {
      {5, {"a", "d", "e", "g"}},
      {0.15f, {"a", "d"}},  // the selected leaf holds 0.09
      {0.05f, {"a"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.rain_weight);
    std::unique_ptr<JobState> job = FixtureJob(cases);
    job->options.Boost = true;
    job->options.Trials = 3;
    const TreeNode* selected = nullptr;
    job->classifiers.pruned = BoostedTrees(row.rain_weight, selected);
    job->classifiers.pruned.emplace_back();  // trial 3, never built
    XRefModel model(std::move(job));
    const int line = LineOf(model, selected);
    ASSERT_GE(line, 0);
    ASSERT_TRUE(model.ClickClassLine(line));
    EXPECT_EQ(model.selected_line(), line);
    EXPECT_EQ(model.selected_item().leaf, selected);
    // Trials count from 0, so 2 is the third tree. The path lists the branch taken at each test
    // from the root down: 4 for rain at outlook, then 2 for the low side at temp.
    EXPECT_EQ(model.selected_path().trial, 2);
    EXPECT_EQ(model.selected_path().branches, (std::vector<int>{Rain, 2}));
    EXPECT_EQ(Labels(model), row.listed);
  }
}

TEST(ClassLines, TrialsAreHeadedAndSeparated) {
  std::unique_ptr<JobState> job = FixtureJob("a,10,rain,?,x,yes\n");
  job->options.Boost = true;
  job->options.Trials = 3;
  const TreeNode* selected = nullptr;
  job->classifiers.pruned = BoostedTrees(5, selected);
  XRefModel model(std::move(job));
  std::vector<int> headings;
  const auto& lines = model.class_lines();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (EndsWith(lines[i].text, ":-")) headings.push_back(static_cast<int>(i));
  }
  ASSERT_EQ(headings.size(), 3u);
  // The first heading opens the text without an empty line before it; the later ones are separated
  // by one.
  EXPECT_EQ(headings[0], 0);
  for (int t = 0; t < 3; ++t) {
    EXPECT_EQ(lines[headings[t]].text, "Trial " + std::to_string(t) + ":-");
    EXPECT_EQ(ClassLineColour(lines, headings[t]), LineColour::Green);
    if (t > 0) {
      EXPECT_EQ(lines[headings[t] - 1].text, "");
    }
  }
  // Trial 1 is a single leaf: its line follows the heading directly.
  EXPECT_EQ(lines[headings[1] + 1].text, " yes (6)");
  EXPECT_NE(lines[headings[1] + 1].item.leaf, nullptr);
}

// --- Rulesets ---------------------------------------------------------------------------

Condition MakeCondition(int kind, int att, float cut, int outcome, ValueSet subset = {}) {
  // What the outcome means depends on the kind. For a threshold 2 is "<=" and 3 is ">"; for a
  // value test it is the value number, with -1 for unknown. The cut matters only to thresholds and
  // the set only to subset tests.
  Condition c;
  c.Kind = kind;
  c.TestAtt = att;
  c.Cut = cut;
  c.Outcome = outcome;
  c.Subset = std::move(subset);
  return c;
}

// 1: temp <= 20 -> yes; 2: temp > 20 and outlook = rain (stored in that
// order, printed by attribute) -> no; 3: colour in three values -> maybe;
// 4: outlook unknown -> maybe.
std::unique_ptr<RuleSet> FixtureRules() {
  auto rules = std::make_unique<RuleSet>();
  const std::vector<std::vector<Condition>> conditions = {
      {MakeCondition(ThresholdTest, Temp, 20, 2)},
      {MakeCondition(ThresholdTest, Temp, 20, 3), MakeCondition(ValueTest, Outlook, 0, Rain)},
      {MakeCondition(SubsetTest, Colour, 0, 1, Set({2, 3, 4}))},
      {MakeCondition(ValueTest, Outlook, 0, -1)},
  };
  const int classes[] = {Yes, No, Maybe, Maybe};
  for (size_t r = 0; r < conditions.size(); ++r) {
    Rule rule;
    // Rule numbers start at 1, and the tests later use such a number directly as an index into
    // Rules, so the numbers must follow the order of insertion.
    rule.Number = static_cast<int>(r) + 1;
    rule.ConditionCount = static_cast<int>(conditions[r].size());
    // Creates the unused slot 0, so the conditions are numbered from 1. ConditionCount does not
    // include that slot.
    rule.Conditions.resize(1);
    for (const Condition& c : conditions[r]) rule.Conditions.push_back(c);
    rule.Class = classes[r];
    rule.Cover = 5;
    rule.Correct = 4;
    rule.Prior = 0.4f;
    rule.VoteWeight = 714;
    rules->Rules.push_back(rule);
  }
  rules->RuleCount = static_cast<int>(conditions.size());
  rules->DefaultClass = Yes;
  return rules;
}

// Cases 1 .. 4 fire rules {1, 3}, {2}, {4} and none.
const char* const RuleCases =
    "1,10,sunny,navy_blue_shade,x,yes\n"
    "2,30,rain,?,x,no\n"
    "3,30,?,?,x,maybe\n"
    "4,30,sunny,jet_black_shade,x,no\n";

std::unique_ptr<XRefModel> RulesModel() {
  std::unique_ptr<JobState> job = FixtureJob(RuleCases);
  job->options.RuleSets = true;
  job->classifiers.rulesets.push_back(FixtureRules());
  return std::make_unique<XRefModel>(std::move(job));
}

// Each rule is held by its heading line alone, so every shown rule appears once and in display
// order.
std::vector<int> ShownRules(const XRefModel& model) {
  std::vector<int> numbers;
  for (const ClassLine& line : model.class_lines()) {
    if (line.item.rule != nullptr) numbers.push_back(line.item.rule->Number);
  }
  return numbers;
}

// Goes by the rule's number because a filter case can hide rules and so shift the lines. The
// result is -1 for a hidden rule.
int HeadingLine(const XRefModel& model, int rule) {
  const auto& lines = model.class_lines();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].item.rule != nullptr && lines[i].item.rule->Number == rule) return static_cast<int>(i);
  }
  return -1;
}

TEST(ClassLines, RulesAreTheReportTextWithBlanksForTabs) {
  std::unique_ptr<XRefModel> model = RulesModel();
  JobState& job = model->job();
  job.report.OpenInMemory();
  WriteRuleSet(job.RuleTextOf(), *job.classifiers.rulesets[0], "T");
  std::string report = job.report.memory().substr(std::string("\nT\n").size());
  job.report.Close();
  for (size_t p; (p = report.find('\t')) != std::string::npos;) report.replace(p, 1, 8, ' ');
  EXPECT_EQ(ExportedClassifier(*model), report);
  ASSERT_NE(report.find(" is unknown"), std::string::npos);
  // Only headings carry the rule; each follows an empty line.
  EXPECT_EQ(ShownRules(*model), (std::vector<int>{1, 2, 3, 4}));
  for (int r = 1; r <= 4; ++r) {
    const int h = HeadingLine(*model, r);
    EXPECT_EQ(model->class_lines()[h - 1].text, "");
    EXPECT_EQ(model->class_lines()[h].text.rfind("Rule " + std::to_string(r) + ": (", 0), 0u);
  }
}

TEST(ClassLines, FilterCaseShowsOnlyTheRulesThatFire) {
  std::unique_ptr<XRefModel> model = RulesModel();
  // Case 1 has temp 10 for rule 1 and navy, value 4, for rule 3. Case 2 has temp 30 and rain for
  // rule 2. Case 3 has no outlook, which fires rule 4 and keeps rule 2 from firing. Case 4 is
  // sunny at 30 and jet black, value 5, so nothing fires.
  const std::vector<std::vector<int>> fired = {{1, 3}, {2}, {4}, {}};
  for (int row = 0; row < 4; ++row) {
    SCOPED_TRACE(row + 1);
    ASSERT_TRUE(model->ClickCaseRow(row));
    EXPECT_EQ(ShownRules(*model), fired[row]);
    // Each rule keeps all its lines: empty, heading, conditions, class.
    size_t expected_lines = 0;
    // Three lines per rule come on top of its conditions. Case 1 fires two rules of one condition
    // each, giving 4 + 4 = 8 lines, and case 4 leaves no lines at all.
    for (int r : fired[row])
      expected_lines += 3 + model->job().classifiers.rulesets[0]->Rules[r].ConditionCount;
    EXPECT_EQ(model->class_lines().size(), expected_lines);
  }
}

TEST(ClickClassLine, TakesTheNearestItemAboveElseBelow) {
  std::unique_ptr<XRefModel> model = RulesModel();
  const int h1 = HeadingLine(*model, 1), h2 = HeadingLine(*model, 2), h4 = HeadingLine(*model, 4);
  const int last = static_cast<int>(model->class_lines().size()) - 1;
  struct Row {
    const char* what;
    int line;
    int rule;
  };
  // An empty line belongs to the rule above it, so the one before heading 2 selects rule 1. Only
  // the first empty line has nothing above and takes the rule below. Rule 2 has two conditions,
  // which puts its class line at h2 + 3.
  const Row rows[] = {
      {"empty line above the first rule", h1 - 1, 1},
      {"heading", h2, 2},
      {"condition line", h1 + 1, 1},
      {"class line", h2 + 3, 2},
      {"empty line above a later rule", h2 - 1, 1},
      {"last line", last, 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_TRUE(model->ClickClassLine(row.line));
    EXPECT_EQ(model->selected_item().rule->Number, row.rule);
    EXPECT_EQ(model->selected_line(), HeadingLine(*model, row.rule));
  }
  // A click outside the text is refused and must leave the last selection, rule 4, as it was.
  const int before = model->selected_line();
  EXPECT_FALSE(model->ClickClassLine(last + 1));
  EXPECT_FALSE(model->ClickClassLine(-1));
  EXPECT_EQ(model->selected_line(), before);
  EXPECT_EQ(model->selected_line(), h4);
}

TEST(ClickClassLine, NothingIsSelectedWhenNoLineHasAnItem) {
  std::unique_ptr<XRefModel> model = RulesModel();
  ASSERT_TRUE(model->ClickCaseRow(3));  // fires no rule
  ASSERT_TRUE(model->class_lines().empty());
  EXPECT_FALSE(model->ClickClassLine(0));
  EXPECT_TRUE(model->selected_item().empty());
}

TEST(Selections, ItemsAndCasesCombineAndResetClearsBoth) {
  std::unique_ptr<XRefModel> model = RulesModel();
  EXPECT_EQ(model->case_list(), (std::vector<int>{0, 1, 2, 3}));

  // A rule lists the cases it fires for.
  ASSERT_TRUE(model->ClickClassLine(HeadingLine(*model, 3)));
  EXPECT_EQ(model->case_list(), (std::vector<int>{0}));
  ASSERT_TRUE(model->ClickClassLine(HeadingLine(*model, 2)));
  EXPECT_EQ(model->case_list(), (std::vector<int>{1}));
  EXPECT_EQ(model->selected_case_row(), -1);

  // Choosing a case keeps the rule and its list but drops the line.
  ASSERT_TRUE(model->ClickCaseRow(0));
  EXPECT_EQ(model->filter_case(), 1);
  EXPECT_EQ(model->selected_item().rule->Number, 2);
  EXPECT_EQ(model->case_list(), (std::vector<int>{1}));
  EXPECT_EQ(model->selected_line(), -1);
  EXPECT_EQ(ShownRules(*model), (std::vector<int>{2}));
  EXPECT_FALSE(model->ClickCaseRow(1));  // outside the list

  // Choosing an item keeps the case.
  ASSERT_TRUE(model->ClickClassLine(0));
  EXPECT_EQ(model->filter_case(), 1);
  EXPECT_EQ(model->selected_case_row(), -1);

  model->Reset();
  EXPECT_TRUE(model->selected_item().empty());
  EXPECT_EQ(model->filter_case(), -1);
  EXPECT_EQ(model->selected_line(), -1);
  EXPECT_EQ(model->selected_case_row(), -1);
  EXPECT_EQ(model->case_list(), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(ShownRules(*model), (std::vector<int>{1, 2, 3, 4}));
}

// --- The export -------------------------------------------------------------------------

TEST(ExportText, MarksTheSelectedLineAndBracketsOnlyMisclassifiedCases) {
  const std::string labelled = "yes, no, maybe.\nid: label.\noutlook: sunny, overcast, rain.\n";
  const std::string numbered = "yes, no, maybe.\noutlook: sunny, overcast, rain.\n";
  struct Row {
    std::string names;
    std::string cases;
    std::vector<std::string> labels;
    int case_width;
  };
  const Row rows[] = {
      {labelled,
       "alpha,sunny,yes\nb,sunny,no\ngamma-ray,rain,yes\nd,rain,maybe\n",
       {"alpha", "b", "gamma-ray", "d"},
       9},
      {numbered, "sunny,yes\nsunny,no\nrain,yes\nrain,maybe\n", {"#1", "#2", "#3", "#4"}, 5},
  };
  const char* const class_names[] = {"?", "yes", "no", "maybe"};
  const int classes[] = {Yes, No, Yes, Maybe};
  const int predicted[] = {Yes, Yes, Maybe, Maybe};  // the leaves' classes
  for (const Row& row : rows) {
    SCOPED_TRACE(row.labels[0]);
    std::unique_ptr<JobState> job = testing::ReadNamesText<JobState>(row.names);
    ASSERT_TRUE(testing::ReadCasesText(*job, row.cases));
    const int outlook = job->problem.LabelAttribute != 0 ? 2 : 1;
    job->classifiers.pruned.push_back(
        ValueNode(outlook, Leaf(Yes, 0), Leaf(Yes, 3, 1), Leaf(No, 1), Leaf(Maybe, 3, 1)));
    job->file_stem = "t";
    XRefModel model(std::move(job));
    ASSERT_TRUE(model.ClickClassLine(static_cast<int>(model.class_lines().size()) - 1));

    std::string expected;
    for (size_t i = 0; i < model.class_lines().size(); ++i) {
      expected += model.class_lines()[i].text;
      if (static_cast<int>(i) == model.selected_line()) expected += "  <<-";
      expected += "\n";
    }
    expected += "\n----------------------------------\n\n";
    expected += "Case" + std::string(row.case_width - 4, ' ') + "   Class   [Predicted]\n\n";
    for (int c : model.case_list()) {
      std::string label = row.labels[c], name = class_names[classes[c]];
      expected += label + std::string(row.case_width - label.size(), ' ') + "   " + name +
                  std::string(5 - name.size(), ' ');
      if (predicted[c] != classes[c]) expected += "   [" + std::string(class_names[predicted[c]]) + "]";
      expected += "\n";
    }
    EXPECT_EQ(model.ExportText(), expected);
    EXPECT_EQ(model.case_list().size(), 2u);  // the rain leaf
    EXPECT_EQ(model.ExportFileName(), "t-xref.txt");
  }
}

// --- Layout and the case window ------------------------------------------------------

TEST(LayOutXRef, CaseColumnDigitsAndCap) {
  struct Row {
    int cases;
    int digits;
  };
  // The column has room for one character more than the count has digits, but for at least five:
  // 1000 needs 4 + 1 = 5 and 10000 needs 6. For 10000 cases the pane is 48 + 96 + 40 = 184 pixels
  // wide, which leaves 616 of the 800 for the classifier.
  for (const Row& row : {Row{0, 5}, Row{999, 5}, Row{1000, 5}, Row{10000, 6}, Row{100000, 7}}) {
    SCOPED_TRACE(row.cases);
    EXPECT_EQ(CaseDigits(row.cases), row.digits);
    const XRefLayout layout = LayOutXRef(800, 600, 8, 12, false, 0, row.cases, 40);
    EXPECT_EQ(layout.case_column_width, row.digits * 8);
    EXPECT_EQ(layout.case_pane_width, row.digits * 8 + 12 * 8 + 40);
    EXPECT_EQ(layout.class_pane.width + layout.case_pane_width, 800);
  }
  // Labels and class names count at most 15 characters.
  const XRefLayout wide = LayOutXRef(800, 600, 8, 12, true, 500, 3, 500);
  EXPECT_EQ(wide.case_column_width, 15 * 8);
  EXPECT_EQ(wide.case_pane_width, 15 * 8 + 12 * 8 + 15 * 8);
  // The two buttons share the case pane's width under it.
  EXPECT_LT(wide.save.x + wide.save.width, wide.reset.x);
  EXPECT_EQ(wide.reset.x + wide.reset.width, 800 - 1);
  EXPECT_GE(wide.save.y, wide.case_pane.height);
}

TEST(CaseWindowText, ValuesAndSamples) {
  std::unique_ptr<JobState> job = testing::ReadNamesText<JobState>(
      "yes, no.\nid: label.\ntemp: continuous.\nwhen: date.\nat: time.\nkind: a, b.\nnote: ignore.\n");
  job->problem.keep_ignored_texts = true;
  ASSERT_TRUE(testing::ReadCasesText(*job, "c7,1.5,2001/02/03,?,N/A,hello,yes\nc8,?,?,12:30:00,b,?,no\n"));
  const Problem& problem = job->problem;
  struct Row {
    int c, a;
    const char* text;
    const char* sample;
  };
  const Row rows[] = {
      {0, 1, "c7", "c7"},      {0, 2, "1.5", "-123.456"},      {0, 3, "2001/02/03", "0000/00/00"},
      {0, 4, "?", "00:00:00"}, {0, 5, "N/A", "N/A"},           {0, 6, "hello", "hello"},
      {1, 2, "?", "-123.456"}, {1, 4, "12:30:00", "00:00:00"}, {1, 5, "b", "b"},
      {1, 6, "?", "?"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.c) + "/" + std::to_string(row.a));
    EXPECT_EQ(CaseValueText(problem, problem.cases[row.c], row.a), row.text);
    EXPECT_EQ(CaseValueSample(problem, problem.cases[row.c], row.a), row.sample);
  }
  EXPECT_EQ(PredictedClassText(problem, 2), "    Predicted class: no");
}

// --- Starting on real files ----------------------------------------------------------

class FakeStartUi : public XRefStartUi {
 public:
  void ShowNoFiles() override { calls.push_back("no files"); }
  void ShowLoadFailure(const LoadResult& result) override { calls.push_back("load: " + result.message); }
  void ShowWarning(const std::string& text) override { calls.push_back("warning: " + text); }
  void ShowCannotOpen(const std::string& file) override { calls.push_back("cannot open " + file); }
  int ChooseFile(const XRefAvailable& available, int file_choice) override {
    calls.push_back("dialog");
    offered = available;
    offered_choice = file_choice;
    return answer < 0 ? file_choice : answer;
  }
  void ShowReading(bool reading) override { calls.push_back(reading ? "reading" : "read"); }
  void ShowOutOfMemory() override { calls.push_back("memory"); }

  bool Called(const std::string& call) const {
    // Compares whole entries, so a load message has to match completely, including its final line
    // feed.
    return std::find(calls.begin(), calls.end(), call) != calls.end();
  }
  std::vector<std::string> calls;
  int answer = -1;  // the dialog's answer; -1 takes the file offered
  XRefAvailable offered{};
  int offered_choice = -1;
};

const char* const FileNames = "yes, no.\nid: label.\nx: continuous.\nsize: discrete 4.\n";

// Makes the same records on every call. 37 and 50 have no common factor, so each run of 50 records
// goes through x from 0 to 49 once. The class depends on x alone, with yes below 25: record 1 has
// x 37 and is no, record 2 has 74 - 50 = 24 and is yes.
std::string FileData(int records) {
  std::string data;
  const char* sizes[] = {"s", "m", "l"};
  for (int i = 0; i < records; ++i) {
    const int x = (i * 37) % 50;
    data += "r" + std::to_string(i) + "," + std::to_string(x) + "," + sizes[i % 3] + "," +
            (x < 25 ? "yes" : "no") + "\n";
  }
  return data;
}

// A data set folder t.* with a classifier built from t.data; the report.
std::string BuildDataSet(const std::string& folder, const std::string& data,
                         ConstructionOptions options = {}) {
  testing::WriteFile(folder, "t.names", FileNames);
  testing::WriteFile(folder, "t.data", data);
  JobState job;
  SilentProgress progress;
  EXPECT_EQ(RunConstructionJob(job, progress, options, folder, "t"), JobOutcome::Completed);
  return testing::ReadFile(folder + "/t.out");
}

// Only the folder and the stem are set, so whatever else the job holds after a start was read from
// the files.
std::unique_ptr<JobState> XRefJob(const std::string& folder) {
  auto job = std::make_unique<JobState>();
  job->folder = folder;
  job->file_stem = "t";
  return job;
}

// A start that fails or is cancelled has to hand back an empty job: no names, cases, trees or
// class probabilities, and the switch for ignored texts off again.
void ExpectReleased(const JobState& job) {
  EXPECT_EQ(job.problem.AttributeCount, 0);
  EXPECT_EQ(job.problem.CaseCount, 0);
  EXPECT_FALSE(job.problem.keep_ignored_texts);
  EXPECT_TRUE(job.classifiers.pruned.empty());
  EXPECT_TRUE(job.classify.class_prob.empty());
}

// FileData gives each record its own label, so comparing two label sets compares the cases
// themselves.
std::set<std::string> LabelSet(const JobState& job) {
  std::set<std::string> labels;
  for (int c = 0; c < job.problem.CaseCount; ++c) labels.insert(job.problem.CaseLabel(c));
  return labels;
}

TEST(StartCrossReference, OnlyCasesFileNeedsNoDialogAndKeepsUnknownClasses) {
  const std::string folder = testing::MakeTempFolder("xref-cases");
  BuildDataSet(folder, FileData(30));
  // The renaming takes t.data away, so that .cases is the only case file; the next line then
  // replaces its content with two more records of unknown class. The classifier built from the
  // first 30 stays as it is.
  std::filesystem::rename(folder + "/t.data", folder + "/t.cases");
  testing::WriteFile(folder, "t.cases", FileData(30) + "q1,3,m,?\nq2,40,xl,?\n");
  std::unique_ptr<JobState> job = XRefJob(folder);
  FakeStartUi ui;
  // The choice starts at a file that no longer exists, and the call has to correct it to the one
  // it used.
  int file_choice = XRefDataFile;
  ASSERT_TRUE(StartCrossReference(*job, file_choice, ui));
  EXPECT_FALSE(ui.Called("dialog"));
  EXPECT_EQ(file_choice, XRefCasesFile);
  EXPECT_EQ(job->problem.CaseCount, 32);
  EXPECT_EQ(CaseClass(job->problem.cases[30]), 0);
  EXPECT_TRUE(job->problem.keep_ignored_texts);
  // An unseen value of a collected attribute is "<other>".
  EXPECT_EQ(CaseValueText(job->problem, job->problem.cases[31], 3), "<other>");
  XRefModel model(std::move(job));
  // A class of "?" is stored as 0, which equals no predicted class, so the case counts as
  // misclassified.
  EXPECT_TRUE(model.Misclassified(30));
}

// A names file edited after the classifier was saved: a warning, before the
// file dialog, and cross-reference goes on.
TEST(StartCrossReference, ANamesFileNewerThanTheClassifierIsAWarning) {
  const std::string folder = testing::MakeTempFolder("xref-newer");
  BuildDataSet(folder, FileData(30));
  testing::WriteFile(folder, "t.test", FileData(10));
  for (const bool newer : {false, true}) {
    SCOPED_TRACE(newer);
    const auto tree_time = std::filesystem::last_write_time(folder + "/t.tree");
    std::filesystem::last_write_time(folder + "/t.names", tree_time + std::chrono::seconds(newer ? 5 : -5));
    std::unique_ptr<JobState> job = XRefJob(folder);
    FakeStartUi ui;
    int file_choice = XRefDataFile;
    ASSERT_TRUE(StartCrossReference(*job, file_choice, ui));
    const std::vector<std::string> warned = {
        "warning: t.names is newer than t.tree: the classifier may no longer match it (construct the "
        "classifier again)",
        "dialog"};
    if (newer) {
      EXPECT_EQ(std::vector<std::string>(ui.calls.begin(), ui.calls.begin() + 2), warned);
    } else {
      EXPECT_EQ(ui.calls.front(), "dialog");
    }
    ReleaseCrossReference(*job);
  }
  std::filesystem::remove_all(folder);
}

TEST(StartCrossReference, MissingFilesAndCancelReleaseEverything) {
  const std::string folder = testing::MakeTempFolder("xref-start");
  struct Row {
    const char* what;
    bool names, data, test, tree;
    int answer;
    std::string call;
  };
  const Row rows[] = {
      {"no case file", true, false, false, false, -1, "no files"},
      {"no classifier", true, true, false, false, -1, "load: Cannot find classifier for t\n"},
      {"no names file", false, true, false, true, -1, "load: Cannot find names file for t\n"},
      {"dialog cancelled", true, true, true, true, 0, "dialog"},
  };
  BuildDataSet(folder, FileData(40));
  const std::string tree = testing::ReadFile(folder + "/t.tree");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    for (const char* extension : {".names", ".data", ".test", ".tree"})
      std::filesystem::remove(folder + "/t" + extension);
    if (row.names) testing::WriteFile(folder, "t.names", FileNames);
    if (row.data) testing::WriteFile(folder, "t.data", FileData(40));
    if (row.test) testing::WriteFile(folder, "t.test", FileData(10));
    if (row.tree) testing::WriteFile(folder, "t.tree", tree);
    std::unique_ptr<JobState> job = XRefJob(folder);
    FakeStartUi ui;
    ui.answer = row.answer;
    int file_choice = XRefTestFile;
    EXPECT_FALSE(StartCrossReference(*job, file_choice, ui));
    EXPECT_TRUE(ui.Called(row.call));
    EXPECT_FALSE(ui.Called("reading"));
    ExpectReleased(*job);
    if (row.answer == 0) {
      EXPECT_EQ(file_choice, XRefNoFile);
      EXPECT_EQ(ui.offered_choice, XRefTestFile);  // remembered from before
      // The next use starts again from ".data".
      FakeStartUi again;
      ASSERT_TRUE(StartCrossReference(*job, file_choice, again));
      EXPECT_EQ(again.offered_choice, XRefDataFile);
      EXPECT_EQ((std::vector<bool>(again.offered.begin() + 1, again.offered.end())),
                (std::vector<bool>{true, true, false}));
      EXPECT_EQ(job->problem.CaseCount, 40);
    }
  }
}

int ReportedCount(const std::string& report, const std::string& heading) {
  const size_t at = report.find(heading);
  EXPECT_NE(at, std::string::npos) << heading;
  // stoi stops at the first character that is no digit, so the number right after the bracket is
  // read and the words behind it are ignored. A missing heading gives -1.
  return at == std::string::npos ? -1 : std::stoi(report.substr(at + heading.size()));
}

TEST(StartCrossReference, SampledClassifierShowsTheTrainingSampleAndTheHoldOutPart) {
  const std::string folder = testing::MakeTempFolder("xref-sample");
  ConstructionOptions options;
  options.SampleFraction = 0.25f;
  // The fixed seed repeats the same sample, so cross-reference can split t.data as the
  // construction run did.
  options.LockSample = true;
  options.SampleSeed = 7;
  const std::string report = BuildDataSet(folder, FileData(200), options);
  const int training = ReportedCount(report, "Evaluation on training data (");
  const int holdout = ReportedCount(report, "Evaluation on test data (");
  // A quarter of the 200 records.
  ASSERT_EQ(training, 50);

  // One job state used twice, as the user would open cross-reference again.
  std::unique_ptr<JobState> job = XRefJob(folder);
  // Differs from the 0.25 the classifier was built with. The case counts below must follow the
  // classifier, while this value has to be back in place after each start.
  job->options.SampleFraction = 0.5f;  // the user's own option, put back afterwards
  std::set<std::string> sets[3];
  // The hold-out part is opened twice in a row to show that an earlier start does not change which
  // cases are drawn.
  const int choices[] = {XRefDataFile, XRefTestFile, XRefTestFile};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    FakeStartUi ui;
    ui.answer = choices[k];
    int file_choice = XRefDataFile;
    ASSERT_TRUE(StartCrossReference(*job, file_choice, ui));
    // There is no t.test: ".test" stands for the hold-out part of t.data.
    EXPECT_TRUE(ui.offered[XRefTestFile]);
    EXPECT_FALSE(ui.offered[XRefCasesFile]);
    EXPECT_EQ(job->options.SampleFraction, 0.5f);
    EXPECT_EQ(job->problem.CaseCount, choices[k] == XRefDataFile ? training : holdout);
    sets[k] = LabelSet(*job);
  }
  std::vector<std::string> common;
  std::set_intersection(sets[0].begin(), sets[0].end(), sets[1].begin(), sets[1].end(),
                        std::back_inserter(common));
  // No case may be in both parts, since the hold-out part is what the sample left over.
  EXPECT_TRUE(common.empty());
  EXPECT_EQ(sets[1], sets[2]);  // the same hold-out cases each time
}

}  // namespace
}  // namespace trevik
