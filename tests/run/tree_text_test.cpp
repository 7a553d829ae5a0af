/*
 * Checks how decision trees are laid out as text, character by character, on small trees built by
 * hand. The builders add classes and attributes to a job, then nest leaves and tests into a tree,
 * and Print returns what WriteTree puts into an in-memory report. Attribute, class, value and
 * branch numbers count from 1, and value 1 and branch 1 stand for "N/A". Further tests ask
 * TreeTextWidth for the width that decides where a subtree is cut off, and drive TreePrinter with
 * an output object of their own. The last one prints a tree too deep for recursion.
 */
#include "run/tree_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/value_text.h"
#include "run/job_state.h"

namespace trevik {
namespace {

// --- Small hand-made problems and trees -----------------------------------

std::unique_ptr<JobState> NewJob(const std::vector<std::string>& classes) {
  auto job = std::make_unique<JobState>();
  // Entry 0 is a filler that keeps class numbers starting at 1, and ClassCount leaves it out:
  // {"play", "dont"} gives three entries and a count of 2.
  job->problem.class_list = {"?"};
  for (const std::string& name : classes) job->problem.class_list.push_back(name);
  job->problem.ClassCount = static_cast<int>(classes.size());
  return job;
}

// "N/A" is value 1; `values` follow from 2.
int AddDiscrete(JobState& job, const std::string& name, const std::vector<std::string>& values,
                uint8_t status = 0) {
  Attribute att;
  att.name = name;
  att.status = status;
  // The empty text fills index 0, so value_count is one less than the size. With values {"x", "y"}
  // the list has four entries, x is value 2, y is value 3 and the count is 3.
  att.value_names = {"", "N/A"};
  att.value_names.insert(att.value_names.end(), values.begin(), values.end());
  att.value_count = static_cast<int>(att.value_names.size()) - 1;
  job.problem.attributes.push_back(std::move(att));
  // The returned number is used as an index into `attributes`, so adding the entry and raising the
  // count must stay together.
  return ++job.problem.AttributeCount;
}

int AddContinuous(JobState& job, const std::string& name, uint8_t status = 0) {
  Attribute att;
  att.name = name;
  att.status = status;
  // No value names are given to a continuous attribute. `status` alone makes its thresholds print
  // as a date or a time.
  job.problem.attributes.push_back(std::move(att));
  return ++job.problem.AttributeCount;
}

// A leaf of class `cls` (1-based) holding `cases`, of which `errors` belong
// to another class.
Tree Leaf(int cls, float cases, float errors = 0) {
  Tree leaf = std::make_unique<TreeNode>();
  // Room for classes 1 and 2, so these trees work with two-class problems only. Leaf(1, 3, 1)
  // gives freq[1] = 2, freq[2] = 1 and a weight of 3, which prints as (3/1).
  leaf->freq.assign(3, 0.0f);
  leaf->node_class = cls;
  leaf->freq[cls] = cases - errors;
  leaf->freq[cls == 1 ? 2 : 1] = errors;
  leaf->case_weight = cases;
  return leaf;
}

Tree Test(NodeType type, int att, std::vector<Tree> branches) {
  Tree node = std::make_unique<TreeNode>();
  node->type = type;
  node->att = att;
  node->node_class = 1;
  node->freq.assign(3, 0.0f);
  node->forks = static_cast<int>(branches.size());
  // One slot more than there are branches: branches[0] stays null and the first element of the
  // argument becomes branch 1.
  node->branches.resize(branches.size() + 1);
  for (size_t i = 0; i < branches.size(); ++i) {
    // The weight is read before the move on the next line, which leaves branches[i] null.
    node->case_weight += branches[i]->case_weight;
    node->branches[i + 1] = std::move(branches[i]);
  }
  return node;
}

Tree Values(int att, std::vector<Tree> branches) { return Test(ValueTest, att, std::move(branches)); }

// Branch 1 is "N/A", branch 2 the side up to the cut and branch 3 the side above it. With low, cut
// and high equal the threshold prints as a single number; tests that want a soft one change the
// bounds afterwards.
Tree Threshold(int att, float cut, Tree na, Tree low, Tree high) {
  std::vector<Tree> branches;
  branches.push_back(std::move(na));
  branches.push_back(std::move(low));
  branches.push_back(std::move(high));
  Tree node = Test(ThresholdTest, att, std::move(branches));
  node->cut = node->low = node->high = cut;
  return node;
}

Tree Subset(const Problem& problem, int att, const std::vector<std::vector<int>>& sets,
            std::vector<Tree> branches) {
  Tree node = Test(SubsetTest, att, std::move(branches));
  // elts runs parallel to the branches and counts from 1 as they do, so sets[i] must describe
  // branches[i]. The sets hold value numbers: {2, 3} means the first two named values.
  node->elts.resize(sets.size() + 1);
  for (size_t i = 0; i < sets.size(); ++i) {
    node->elts[i + 1] = MakeValueSet(problem.attributes[att].value_count);
    for (int v : sets[i]) SetBit(node->elts[i + 1], v);
  }
  return node;
}

// Trees are unique pointers, which cannot be copied out of a braced initializer list, so they are
// moved into the vector one at a time, in argument order.
template <typename... T>
std::vector<Tree> List(T... trees) {
  std::vector<Tree> list;
  (list.push_back(std::move(trees)), ...);
  return list;
}

std::string Print(JobState& job, TreeNode& tree, const std::string& title = "Decision tree:") {
  // Opened anew for each print, so that the text holds this tree alone even when a test prints
  // twice with one job.
  job.report.OpenInMemory();
  WriteTree(job, tree, title);
  return job.report.memory();
}

// Report lines joined, each followed by a line break.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The weather problem of the layout example.
struct Weather {
  // The job must stay the first member: members are initialized in the order of declaration, and
  // the attribute numbers below come from calls that add to it.
  std::unique_ptr<JobState> job = NewJob({"play", "dont"});
  int outlook = AddDiscrete(*job, "outlook", {"sunny", "overcast", "rain"});
  int humidity = AddContinuous(*job, "humidity");
  int windy = AddDiscrete(*job, "windy", {"true", "false"});

  Tree Example() {
    // The outlook branches are "N/A", sunny, overcast and rain, in the order of the value numbers.
    // Each call builds a new tree, since its owner may change or move it.
    return Values(outlook, List(Leaf(1, 0), Threshold(humidity, 75, Leaf(1, 0), Leaf(1, 2), Leaf(2, 3)),
                                Leaf(1, 4), Values(windy, List(Leaf(1, 0), Leaf(2, 2), Leaf(1, 3, 1)))));
  }
};

// --- Layout ---------------------------------------------------------------

TEST(WriteTree, LaysOutTheWeatherExample) {
  Weather w;
  Tree tree = w.Example();
  // Overcast comes before sunny because it is a leaf and the other two lead to tests. The empty
  // "N/A" branches are left out. ":..." marks the first line below a test, and ":   " runs on
  // while the parent has branches to come: below rain, the last one, it turns into blanks.
  EXPECT_EQ(Print(*w.job, *tree),
            Lines({"", "Decision tree:", "", "outlook = overcast: play (4)",
                   "outlook = sunny:", ":...humidity <= 75: play (2)", ":   humidity > 75: dont (3)",
                   "outlook = rain:", ":...windy = true: dont (2)", "    windy = false: play (3/1)"}));
  // Printing marks branches; a second print recomputes the heights first.
  EXPECT_EQ(Print(*w.job, *tree), Print(*w.job, *tree));
}

TEST(WriteTree, LeafCounts) {
  struct Row {
    float cases, errors;
    const char* text;
  };
  // Counts show at most one decimal, and none when it would be zero: 24.5 keeps it and 3 does not.
  // The error part is judged by itself, so a leaf with cases may print without it.
  const Row rows[] = {
      {24.5f, 1.2f, " play (24.5/1.2)"},
      {3, 0, " play (3)"},
      {2, 0.04f, " play (2)"},      // errors below 0.05 are not shown
      {2, 0.25f, " play (2/0.3)"},  // 2.5 tenths round up
      {0.04f, 0.04f, " play (0)"},  // below 0.05 cases: no error count at all
      {1.25f, 0, " play (1.3)"},    // halves round up
      {0, 0, " play (0)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    auto job = NewJob({"play", "dont"});
    Tree leaf = Leaf(1, row.cases, row.errors);
    EXPECT_EQ(Print(*job, *leaf), Lines({"", "Decision tree:", row.text}));
  }
}

TEST(WriteTree, SkipsAnAlmostEmptyNotApplicableBranch) {
  struct Row {
    float na_cases;
    std::vector<std::string> lines;
  };
  // The limit applies to the unrounded weight. At 0.02 the branch is printed although its count
  // rounds to (0), and being the first one printed it takes the ":..." mark from the branch after
  // it.
  const Row rows[] = {
      {0.009f,
       {"", "T:", "", "outlook = overcast: play (4)", "outlook = sunny:", ":...humidity <= 75: play (2)",
        "    humidity > 75: dont (3)"}},
      // 0.01f is a little below 0.01.
      {0.01f,
       {"", "T:", "", "outlook = overcast: play (4)", "outlook = sunny:", ":...humidity <= 75: play (2)",
        "    humidity > 75: dont (3)"}},
      {0.02f,
       {"", "T:", "", "outlook = overcast: play (4)", "outlook = sunny:", ":...humidity = N/A: play (0)",
        "    humidity <= 75: play (2)", "    humidity > 75: dont (3)"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.na_cases);
    Weather w;
    Tree tree = Values(
        w.outlook, List(Leaf(1, 0), Threshold(w.humidity, 75, Leaf(1, row.na_cases), Leaf(1, 2), Leaf(2, 3)),
                        Leaf(1, 4)));
    EXPECT_EQ(Print(*w.job, *tree, "T:"), Lines(row.lines));
  }
}

TEST(WriteTree, PrintsEmptyLeavesFirstInDescendingOrderThenByHeight) {
  auto job = NewJob({"play", "dont"});
  int a = AddDiscrete(*job, "a", {"v2", "v3", "v4", "v5"});
  int b = AddDiscrete(*job, "b", {"x"});
  // Branch 1 is "N/A" and v2 to v5 are branches 2 to 5. The empty leaves are v2 and v4, printed
  // from the higher number down; then comes v5, a leaf with cases, and v3 last because it leads to
  // a test.
  Tree tree = Values(
      a, List(Leaf(1, 0), Leaf(1, 0), Values(b, List(Leaf(1, 0), Leaf(2, 1))), Leaf(2, 0), Leaf(1, 3)));
  EXPECT_EQ(Print(*job, *tree), Lines({"", "Decision tree:", "", "a = v4: dont (0)", "a = v2: play (0)",
                                       "a = v5: play (3)", "a = v3:", ":...b = x: dont (1)"}));
}

TEST(WriteTree, SingleLeafAfterTheTitle) {
  auto job = NewJob({"yes", "no"});
  Tree leaf = Leaf(2, 7, 2);
  // A tree that is a leaf has no test to print, so the blank line after the title is missing and
  // the class follows one space.
  EXPECT_EQ(Print(*job, *leaf), "\nDecision tree:\n no (7/2)\n");
}

TEST(WriteTree, ThresholdTexts) {
  struct Row {
    uint8_t status;
    float low, cut, mid, high;
    const char* low_line;
    const char* high_line;
  };
  const float day = static_cast<float>(ParseDate("2002-04-03"));
  // When low and high differ, each side prints its own bound with the middle value in brackets,
  // and the upper side changes from ">" to ">=". The third row has mid at 0 and still prints a
  // plain threshold, so mid plays no part there. It also shows seven significant digits: 1234567.8
  // becomes 1234568.
  const Row rows[] = {
      {0, 75, 75, 75, 75, "t <= 75: play (2)", "t > 75: dont (3)"},
      {0, 70, 75, 75, 80.5f, "t <= 70 (75): play (2)", "t >= 80.5 (75): dont (3)"},
      {0, 1234567.8f, 1234567.8f, 0, 1234567.8f, "t <= 1234568: play (2)", "t > 1234568: dont (3)"},
      {StatusDate, day, day, day, day, "t <= 2002/04/03: play (2)", "t > 2002/04/03: dont (3)"},
      {StatusTime, 3600, 3600, 3600, 3600, "t <= 01:00:00: play (2)", "t > 01:00:00: dont (3)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.low_line);
    auto job = NewJob({"play", "dont"});
    int t = AddContinuous(*job, "t", row.status);
    Tree tree = Threshold(t, row.cut, Leaf(1, 0), Leaf(1, 2), Leaf(2, 3));
    tree->low = row.low;
    // Threshold leaves mid unset, so it is filled in here along with the two bounds.
    tree->mid = row.mid;
    tree->high = row.high;
    EXPECT_EQ(Print(*job, *tree), Lines({"", "Decision tree:", "", row.low_line, row.high_line}));
  }
}

TEST(WriteTree, SubsetTexts) {
  struct Row {
    uint8_t status;
    std::vector<int> set;
    int other;  // the value of the other branch
    const char* line;
    const char* other_line;
  };
  // The values a to d are numbers 2 to 5. A set of one prints with "=", a larger one as a list in
  // braces, and for an ordered attribute as a range from its first to its last value: {3, 4, 5}
  // gives [b-d].
  const Row rows[] = {
      {0, {3}, 2, "s = b: play (2)", "s = a: dont (3)"},
      {0, {2, 4, 5}, 3, "s in {a,c,d}: play (2)", "s = b: dont (3)"},
      {StatusOrdered, {3, 4, 5}, 2, "s in [b-d]: play (2)", "s = a: dont (3)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    auto job = NewJob({"play", "dont"});
    int s = AddDiscrete(*job, "s", {"a", "b", "c", "d"}, row.status);
    Tree tree =
        Subset(job->problem, s, {{1}, row.set, {row.other}}, List(Leaf(1, 0), Leaf(1, 2), Leaf(2, 3)));
    EXPECT_EQ(Print(*job, *tree), Lines({"", "Decision tree:", "", row.line, row.other_line}));
  }
}

// A branch whose set is empty prints nothing, yet it is the first branch
// printed, so no sibling gets the ":..." mark.
TEST(WriteTree, EmptySubsetBranchPrintsNothingButCountsAsPrinted) {
  auto job = NewJob({"play", "dont"});
  int p = AddDiscrete(*job, "p", {"x", "y"});
  int s = AddDiscrete(*job, "s", {"a", "b", "c"});
  // Branch 3 has the empty set and an empty leaf, so it comes first in the order, ahead of {a,b}
  // and c. This is why both visible lines start with blanks where one would otherwise have ":...".
  Tree subset =
      Subset(job->problem, s, {{1}, {2, 3}, {}, {4}}, List(Leaf(1, 0), Leaf(1, 3), Leaf(1, 0), Leaf(2, 2)));
  Tree tree = Values(p, List(Leaf(1, 0), std::move(subset), Leaf(1, 1)));
  EXPECT_EQ(Print(*job, *tree), Lines({"", "Decision tree:", "", "p = y: play (1)",
                                       "p = x:", "    s in {a,b}: play (3)", "    s = c: dont (2)"}));
}

// --- Value lists ------------------------------------------------------------

struct Colours {
  std::unique_ptr<JobState> job = NewJob({"play", "dont"});
  int colour;
  Colours() {
    std::vector<std::string> names;
    // The zeros are chosen so that each shade name has ten characters, from shade_0001 to
    // shade_0013; the column sums in the tests below rest on this.
    for (int i = 1; i <= 13; ++i)
      names.push_back("shade_" + std::string(i < 10 ? "000" : "00") + std::to_string(i));
    names.push_back("plain");
    colour = AddDiscrete(*job, "colour", names);
  }
  static std::string Shade(int i) {
    return "shade_" + std::string(i < 10 ? "000" : "00") + std::to_string(i);
  }
  // "shade_0001,...,shade_000n" for shades first .. last, without braces.
  static std::string ShadeList(int first, int last) {
    std::string text;
    for (int i = first; i <= last; ++i) text += Shade(i) + (i < last ? "," : "");
    return text;
  }
  // Value numbers of shades 1 .. n.
  static std::vector<int> Shades(int n) {
    std::vector<int> values;
    // Value 1 is "N/A", so shade i has number i + 1: Shades(3) gives {2, 3, 4}.
    for (int i = 1; i <= n; ++i) values.push_back(i + 1);
    return values;
  }
  // The 13 shades take the numbers 2 to 14, which leaves 15 for the name added after them.
  int plain() const { return 15; }
};

TEST(WriteTree, ValueListLeavesRoomForTheLeafText) {
  // Five 10-character names end at column 66; the last one goes on only if
  // the leaf text is estimated to fit in 80 columns.
  struct Row {
    float cases, errors;
    bool wraps;
    const char* leaf_text;
  };
  // Wrapping follows an estimate, not the real length. On one line, the rows for 1000 and 1001
  // would both be 79 characters long, yet only the second wraps; the row with (3/1) wraps although
  // it would need just 78.
  const Row rows[] = {
      {3, 0, false, " play (3)"},
      {3, 1, true, " play (3/1)"},     // the error count takes room too
      {3, 0.04f, false, " play (3)"},  // errors below 0.05 take none
      {1000, 0, false, " play (1000)"},
      {1001, 0, true, " play (1001)"},  // one digit more than 1000 is estimated for 1001
  };
  for (const Row& row : rows) {
    Colours c;
    Tree tree = Subset(c.job->problem, c.colour, {{1}, c.Shades(5), {c.plain()}},
                       List(Leaf(1, 0), Leaf(1, row.cases, row.errors), Leaf(2, 2)));
    const std::string leaf_text = row.leaf_text;
    SCOPED_TRACE(leaf_text);
    std::vector<std::string> lines = {"", "Decision tree:", ""};
    if (row.wraps) {
      lines.push_back("colour in {" + Colours::ShadeList(1, 4) + ",");
      // The colon and ten blanks are as wide as "colour in {", so the continued names line up
      // under the first one.
      lines.push_back(":          shade_0005}:" + leaf_text);
    } else {
      lines.push_back("colour in {" + Colours::ShadeList(1, 5) + "}:" + leaf_text);
    }
    lines.push_back("colour = plain: dont (2)");
    EXPECT_EQ(Print(*c.job, *tree), Lines(lines));
  }
}

TEST(WriteTree, ValueListContinuationUnits) {
  struct Row {
    const char* name;
    bool list_last;  // the list is the last branch printed
    bool to_leaf;    // the list branch ends in a leaf
    std::vector<std::string> lines;
  };
  const std::string six = "colour in {" + Colours::ShadeList(1, 5) + ",";
  // A continued line starts with ":" while another branch is still to come and with a blank when
  // the list is the last one. In the third row the six names take 76 columns with the opening
  // text, and "}:" brings the line to 78, so nothing wraps.
  const Row rows[] = {
      {"not last, leaf", false, true, {six, ":          shade_0006}: play (3)", "colour = plain: dont (2)"}},
      {"last, leaf", true, true, {"colour = plain: dont (2)", six, "           shade_0006}: play (3)"}},
      // A test below the list leaves only one column for the last name.
      {"last, test",
       true,
       false,
       {"colour = plain: dont (2)", "colour in {" + Colours::ShadeList(1, 6) + "}:", ":...p = x: play (3)",
        "    p = y: dont (1)"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Colours c;
    int p = AddDiscrete(*c.job, "p", {"x", "y"});
    Tree below = row.to_leaf ? Leaf(1, 3) : Values(p, List(Leaf(1, 0), Leaf(1, 3), Leaf(2, 1)));
    std::vector<std::vector<int>> sets = {{1}, c.Shades(6), {c.plain()}};
    std::vector<Tree> branches = List(Leaf(1, 0), std::move(below), Leaf(2, 2));
    // Leaves with cases print in branch order, so the list is moved to branch 3 to come last. Set
    // and subtree are swapped together, or the labels would no longer match their branches.
    if (row.list_last) {
      std::swap(sets[1], sets[2]);
      std::swap(branches[1], branches[2]);
    }
    Tree tree = Subset(c.job->problem, c.colour, sets, std::move(branches));
    std::vector<std::string> lines = {"", "Decision tree:", ""};
    lines.insert(lines.end(), row.lines.begin(), row.lines.end());
    EXPECT_EQ(Print(*c.job, *tree), Lines(lines));
  }
}

TEST(WriteTree, ValueListWrapsAtEveryLineAndIndentsBelowTheAttribute) {
  Colours c;
  int p = AddDiscrete(*c.job, "p", {"x", "y"});
  // At depth 1 the list starts 4 columns further right.
  Tree subset = Subset(c.job->problem, c.colour, {{1}, c.Shades(13), {c.plain()}},
                       List(Leaf(1, 0), Leaf(1, 3), Leaf(2, 2)));
  // The second branch of the root is a test and not a leaf, because a leaf would print ahead of
  // the list. With p = y still to come, the outer ":" runs down beside all lines of the list.
  Tree tree =
      Values(p, List(Leaf(1, 0), std::move(subset), Values(p, List(Leaf(1, 0), Leaf(1, 1), Leaf(2, 1)))));
  EXPECT_EQ(Print(*c.job, *tree),
            Lines({"", "Decision tree:", "", "p = x:", ":...colour in {" + Colours::ShadeList(1, 5) + ",",
                   ":   :          " + Colours::ShadeList(6, 10) + ",",
                   ":   :          " + Colours::ShadeList(11, 13) + "}: play (3)",
                   ":   colour = plain: dont (2)", "p = y:", ":...p = x: play (1)", "    p = y: dont (1)"}));
}

// --- Subtrees ---------------------------------------------------------------

TEST(WriteTree, CutsOffNodesWiderThanTheLine) {
  // Width of the node below: 1 + 4 + (name + 1) + ("play" + 6) = name + 16,
  // plus 4 at depth 1.
  struct Row {
    int name_length;
    bool cut;
  };
  // A name of 60 gives 76 + 4 = 80 columns, which still fits; 61 gives 81 and the node is cut off.
  const Row rows[] = {{60, false}, {61, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name_length);
    auto job = NewJob({"play", "dont"});
    const std::string wide(row.name_length, 'w');
    int r = AddDiscrete(*job, "r", {"x", "y"});
    int w = AddDiscrete(*job, "w", {wide, "short"});
    Tree node = Values(w, List(Leaf(1, 0), Leaf(1, 2), Leaf(2, 1)));
    // Checks the width by itself, without the 4 columns of the depth, so a failure here tells a
    // wrong width from a wrong limit.
    EXPECT_EQ(TreeTextWidth(job->problem, *node), row.name_length + 16);
    Tree tree = Values(r, List(Leaf(1, 0), std::move(node), Leaf(1, 1)));
    std::vector<std::string> lines;
    if (row.cut) {
      lines = {"",
               "Decision tree:",
               "",
               "r = y: play (1)",
               "r = x: [S1]",
               "",
               "SubTree [S1]",
               "",
               "w = " + wide + ": play (2)",
               "w = short: dont (1)"};
    } else {
      lines = {"",
               "Decision tree:",
               "",
               "r = y: play (1)",
               "r = x:",
               ":...w = " + wide + ": play (2)",
               "    w = short: dont (1)"};
    }
    EXPECT_EQ(Print(*job, *tree), Lines(lines));
  }
}

TEST(WriteTree, NumbersSubtreesInTheOrderMet) {
  auto job = NewJob({"play", "dont"});
  const std::string wide(70, 'w');
  int r = AddDiscrete(*job, "r", {"x", "y"});
  int w = AddDiscrete(*job, "w", {wide, "u"});
  // With a name of 70 the node is 70 + 16 = 86 wide, over 80 at any depth. The lambda builds a new
  // node at each call, since a subtree has one owner.
  auto wide_node = [&](Tree below) { return Values(w, List(Leaf(1, 0), Leaf(1, 2), std::move(below))); };
  // The root is never cut however wide; both wide nodes below r are, and a
  // wide node met while printing S2 becomes S3, after S1 and S2.
  Tree tree =
      wide_node(Values(r, List(Leaf(1, 0), wide_node(Leaf(1, 1)),
                               wide_node(Values(r, List(Leaf(1, 0), wide_node(Leaf(2, 4)), Leaf(2, 5)))))));
  // A number is given when the branch line is printed, and the body follows after the text in
  // progress is done. S3 is met inside S2, so its body comes after that of S2. There, r = y is
  // printed ahead of r = x because it is a leaf.
  EXPECT_EQ(Print(*job, *tree), Lines({"",
                                       "Decision tree:",
                                       "",
                                       "w = " + wide + ": play (2)",
                                       "w = u:",
                                       ":...r = x: [S1]",
                                       "    r = y: [S2]",
                                       "",
                                       "SubTree [S1]",
                                       "",
                                       "w = " + wide + ": play (2)",
                                       "w = u: play (1)",
                                       "",
                                       "SubTree [S2]",
                                       "",
                                       "w = " + wide + ": play (2)",
                                       "w = u:",
                                       ":...r = y: dont (5)",
                                       "    r = x: [S3]",
                                       "",
                                       "SubTree [S3]",
                                       "",
                                       "w = " + wide + ": play (2)",
                                       "w = u: dont (4)"}));
}

TEST(TreeTextWidth, ThresholdLabelsByKind) {
  struct Row {
    uint8_t status;
    int crisp, soft;
  };
  // A soft label is the value, a space and the middle value in brackets, so it takes twice the
  // crisp width plus 3: a date has 10 characters, and 10 + 1 + 12 = 23.
  const Row rows[] = {{0, 4, 11}, {StatusDate, 10, 23}, {StatusTime, 8, 19}, {StatusTimestamp, 19, 41}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.status);
    auto job = NewJob({"play", "dont"});
    int t = AddContinuous(*job, "temp", row.status);
    // Branch 1 is an empty leaf: no leaf text counted for it. Branch 3 is a
    // test: none either. Branch 2's leaf adds "dont" + 6.
    Tree node = Threshold(t, 1, Leaf(1, 0), Leaf(2, 1), Threshold(t, 2, Leaf(1, 0), Leaf(1, 1), Leaf(1, 1)));
    // The terms are the name "temp", 4 for the operator with its spaces, the threshold label, and
    // the leaf text with 4 + 6. A plain number gives 4 + 4 + 4 + 10 = 22.
    EXPECT_EQ(TreeTextWidth(job->problem, *node), 4 + 4 + row.crisp + 10);
    // Low now differs from high, which is enough to make the same node count as soft.
    node->low = 0;
    EXPECT_EQ(TreeTextWidth(job->problem, *node), 4 + 4 + row.soft + 10);
  }
}

TEST(TreeTextWidth, CountsTheNotApplicableLeafOnlyWhenItHoldsCases) {
  auto job = NewJob({"play", "a_long_class_name"});
  int t = AddContinuous(*job, "t");
  for (float na : {0.01f, 0.02f}) {
    SCOPED_TRACE(na);
    Tree node = Threshold(t, 1, Leaf(2, na), Leaf(1, 1), Leaf(1, 1));
    // The widest branch decides. At 0.02 the "N/A" leaf counts with its 17-character class name,
    // 23 in all; at 0.01f it is left out and "play" gives 10. The node is then 32 or 19 wide.
    const int leaf = na > 0.01f ? 17 + 6 : 4 + 6;
    EXPECT_EQ(TreeTextWidth(job->problem, *node), 1 + 4 + 4 + leaf);
  }
}

// --- Output hooks -------------------------------------------------------------

// Lines as the cross-reference pane keeps them, with the leaf of each line.
class LineOutput : public TreeTextOutput {
 public:
  void Text(const std::string& text) override { lines.back() += text; }
  void NewLine() override {
    // `lines` and `leaves` grow together, so that an index means the same line in both. Each
    // starts with one entry, which lets text arrive before the first line break.
    lines.emplace_back();
    leaves.push_back(nullptr);
  }
  void LeafText(const TreeNode& leaf, const std::string& text) override {
    Text(text);
    // Keeps the address of the node itself, so the tree must outlive this object's use. A line
    // that ends in no leaf keeps its null pointer.
    leaves.back() = &leaf;
  }
  // Both units are four characters wide, so the columns stay as they are while the digit shows
  // which continued line is the first.
  std::string ContinuationUnit(bool first) override { return first ? ":1  " : ":   "; }
  // Branches are known by their node and number, so closing one does not affect the same branch
  // number elsewhere in the tree.
  bool ExpandsBranch(const TreeNode& node, int branch) override { return !collapsed.count({&node, branch}); }

  std::vector<std::string> lines{""};
  std::vector<const TreeNode*> leaves{nullptr};
  std::set<std::pair<const TreeNode*, int>> collapsed;
};

TEST(TreePrinter, HooksSeeLeavesContinuationsAndCollapsedBranches) {
  Colours c;
  int p = AddDiscrete(*c.job, "p", {"x", "y"});
  Tree subset = Subset(c.job->problem, c.colour, {{1}, c.Shades(13), {c.plain()}},
                       List(Leaf(1, 0), Leaf(1, 3), Leaf(2, 2)));
  Tree tree =
      Values(p, List(Leaf(1, 0), std::move(subset), Values(p, List(Leaf(1, 0), Leaf(1, 1), Leaf(2, 1)))));
  LineOutput out;
  // Branch 3 of the root is p = y. Its test must shrink to "..." on the branch line, with none of
  // the lines below it printed.
  out.collapsed.insert({tree.get(), 3});
  TreePrinter printer(c.job->problem, out);
  printer.WriteTree(*tree, nullptr);
  // A line break comes before each branch line and once more at the end, which gives the empty
  // first and last entries. In the wrapped list, the unit with the digit appears on the second
  // line and not on the third.
  const std::vector<std::string> expected = {"",
                                             "p = x:",
                                             ":...colour in {" + Colours::ShadeList(1, 5) + ",",
                                             ":   :1         " + Colours::ShadeList(6, 10) + ",",
                                             ":   :          " + Colours::ShadeList(11, 13) + "}: play (3)",
                                             ":   colour = plain: dont (2)",
                                             "p = y: ...",
                                             ""};
  EXPECT_EQ(out.lines, expected);
  const TreeNode& list = *tree->branches[2];
  // The leaf of the wrapped list belongs to entry 4, the line where the list ends and the leaf
  // text stands, not to the lines where it starts and goes on. The closed branch has no leaf.
  const std::vector<const TreeNode*> leaves = {
      nullptr, nullptr, nullptr, nullptr, list.branches[2].get(), list.branches[3].get(), nullptr, nullptr};
  EXPECT_EQ(out.leaves, leaves);
}

// --- Deep trees ---------------------------------------------------------------

// A chain of threshold tests each with a leaf on its low side, far deeper
// than any recursion over the whole tree would survive.
TEST(WriteTree, SurvivesAVeryDeepTree) {
  auto job = NewJob({"play", "dont"});
  int x = AddContinuous(*job, "x");
  const int depth = 200000;
  Tree tree = Leaf(2, 1);
  std::vector<TreeNode*> chain;
  for (int i = 0; i < depth; ++i) {
    // Built from the bottom up: the tree so far becomes the high branch of a new root. chain[0] is
    // therefore the deepest test and the last element is the root.
    tree = Threshold(x, static_cast<float>(i), Leaf(1, 0), Leaf(1, 1), std::move(tree));
    chain.push_back(tree.get());
  }
  const std::string text = Print(*job, *tree);
  // A node's width is 1 + 4 + 4 + ("play" + 6) = 19, so every 16th level of
  // a chain (19 + 4 x 16 > 80) starts a new subtree.
  size_t subtrees = 0;
  for (size_t at = text.find("\nSubTree ["); at != std::string::npos; at = text.find("\nSubTree [", at + 1))
    ++subtrees;
  // 15 levels down a node still fits with 19 + 60 = 79 columns, and at 16 it needs 83. For 200000
  // tests this gives 199999 / 16 = 12499 subtrees, and the check below looks for that number as
  // the last one.
  EXPECT_EQ(subtrees, static_cast<size_t>((depth - 1) / 16));
  EXPECT_NE(text.find("\nSubTree [S" + std::to_string((depth - 1) / 16) + "]\n"), std::string::npos);
  // Free from the bottom up, so that no destructor recursion runs deep.
  for (TreeNode* node : chain) node->branches[3].reset();
}

}  // namespace
}  // namespace trevik
