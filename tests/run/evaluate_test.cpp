/*
 * Checks how trees and rulesets are scored and how the results are laid out, by comparing an
 * in-memory report character for character with the expected text. The helpers build a job, its
 * cases and its classifiers directly, so nothing is read from files or learnt from data. The table
 * and rule utility tests set options and costs, put trees or rulesets in job->classifiers, and
 * call EvaluateClassifiers, which writes to job->report. Other tests call the utility bands, the
 * confusion matrix and the tree size on their own. Classes, attributes, branches and conditions
 * are numbered from 1, so the helpers keep index 0 as a filler.
 */
#include "run/evaluate.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "run/job_state.h"

namespace trevik {
namespace {

// --- A two-class problem on one continuous attribute x ----------------------

constexpr int Yes = 1, No = 2;

// The class list gets one entry more than there are classes, with "?" at index 0. The loop adds
// class3 and up, and the resize trims the list when one class is asked for: NewJob(1) keeps "?"
// and "yes". The random seed is fixed so that runs repeat.
std::unique_ptr<JobState> NewJob(int classes = 2) {
  auto job = std::make_unique<JobState>();
  Problem& problem = job->problem;
  problem.class_list = {"?", "yes", "no"};
  for (int c = 3; c <= classes; ++c) problem.class_list.push_back("class" + std::to_string(c));
  problem.class_list.resize(classes + 1);
  problem.ClassCount = classes;
  Attribute x;
  x.name = "x";
  problem.attributes.push_back(std::move(x));
  problem.AttributeCount = 1;
  problem.store.SetSlotsPerCase(1);
  job->random.ResetRandom(1);
  job->report.OpenInMemory();
  return job;
}

// The record comes from the store, so NewJob must have set the slots per case first. Slot 1 holds
// the value of x. CaseCount is set again after each push, because the tests take the last case
// index from it.
void AddCase(JobState& job, float x, int case_class) {
  Case c = job.problem.store.NewCaseRecord();
  CaseClass(c) = case_class;
  CaseWeight(c) = 1;
  c[1] = ContinuousAttValue(x);
  job.problem.cases.push_back(c);
  job.problem.CaseCount = static_cast<int>(job.problem.cases.size());
}

// The three frequencies are for index 0 and classes 1 and 2, so cls must be Yes or No. A leaf with
// cases = 0 still has a class but stands for a branch that no training case reached.
Tree Leaf(int cls, float cases) {
  Tree leaf = std::make_unique<TreeNode>();
  leaf->freq.assign(3, 0.0f);
  leaf->freq[cls] = cases;
  leaf->node_class = cls;
  leaf->case_weight = cases;
  return leaf;
}

// Takes the branches in the order N/A, x <= cut, x > cut and moves them to indexes 1 to 3, leaving
// branches[0] empty.
Tree ThresholdNode(std::vector<Tree> branches) {
  Tree node = std::make_unique<TreeNode>();
  node->type = ThresholdTest;
  node->att = 1;
  node->freq.assign(3, 0.0f);
  node->node_class = Yes;
  node->forks = static_cast<int>(branches.size());
  node->branches.resize(branches.size() + 1);
  for (size_t i = 0; i < branches.size(); ++i) {
    // The weight has to be read before the next line moves the branch away and leaves a null
    // pointer.
    node->case_weight += branches[i]->case_weight;
    node->branches[i + 1] = std::move(branches[i]);
  }
  return node;
}

// x <= cut: yes, above: no.
Tree CutTree(float cut) {
  std::vector<Tree> branches;
  branches.push_back(Leaf(Yes, 0));
  branches.push_back(Leaf(Yes, 10));
  branches.push_back(Leaf(No, 10));
  Tree tree = ThresholdNode(std::move(branches));
  // With low and high equal to the cut there is no interval around it, so a case goes wholly to
  // one side.
  tree->cut = tree->low = tree->high = cut;
  return tree;
}

// Outcome numbers match the branch numbers of a threshold node, so a pair of rules with outcomes 2
// and 3 at the same cut classifies as CutTree does. The single condition sits at index 1 behind an
// empty one. The vote weight is the same for each rule made here, so no rule counts for more than
// another.
Rule ThresholdRule(float cut, int outcome, int cls) {
  Rule rule;
  Condition condition;
  condition.Kind = ThresholdTest;
  condition.TestAtt = 1;
  condition.Cut = cut;
  condition.Outcome = outcome;  // 2: x <= cut, 3: x > cut
  rule.ConditionCount = 1;
  rule.Conditions = {Condition{}, condition};
  rule.Class = cls;
  rule.VoteWeight = 900;
  return rule;
}

// RuleCount is taken from the argument, not from the size of Rules. The default class decides for
// a case that no rule covers, such as x = 6 when the one rule is x <= 2.
std::unique_ptr<RuleSet> MakeRuleSet(const std::vector<Rule>& rules, int default_class = Yes) {
  auto ruleset = std::make_unique<RuleSet>();
  for (const Rule& rule : rules) ruleset->Rules.push_back(rule);
  ruleset->RuleCount = static_cast<int>(rules.size());
  ruleset->DefaultClass = default_class;
  return ruleset;
}

// Predicting yes for a no costs 5; no for a yes costs 1.
void SetCosts(JobState& job) { job.costs.matrix = {{0, 0, 0}, {0, 0, 5}, {0, 1, 0}}; }

// Ends each line with a newline, the last one too, and gives an empty string for no lines.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// --- Evaluation blocks --------------------------------------------------------

// Cases 1 yes, 2 yes, 7 no, 8 yes. Trial 0 cuts at 5 (x = 8 wrong); trials
// 1 and 2 cut at 7.5 (x = 7 and 8 wrong) and outvote trial 0 without costs.
// With costs the boosted vote at x = 7 (2/3 yes, 1/3 no) picks the cheaper no.
struct BlockRow {
  // Also becomes the name of the test instance, so it may hold letters, digits and underscores but
  // no spaces, and must differ from the other rows.
  const char* name;
  bool rulesets, costs, boost;
  int trials;
  bool matrix;
  std::vector<std::string> lines;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BlockRow. Without it a failing row would be printed as raw bytes.
void PrintTo(const BlockRow& row, std::ostream* os) { *os << row.name; }

class EvaluationBlock : public testing::TestWithParam<BlockRow> {};

// Trees and rulesets are both filled with the same cuts, so the RuleSets option alone decides
// which kind is reported. Trial 0 gets 1 of 4 cases wrong, 25.0%, and with costs its one mistake,
// no for a yes, gives 1 / 4 = 0.25. Trials 1 and 2 get 2 wrong, and their costs are (5 + 1) / 4 =
// 1.50.
TEST_P(EvaluationBlock, WritesTheTable) {
  const BlockRow& row = GetParam();
  auto job = NewJob();
  const std::pair<float, int> cases[] = {{1, Yes}, {2, Yes}, {7, No}, {8, Yes}};
  for (auto [x, c] : cases) AddCase(*job, x, c);
  job->options.RuleSets = row.rulesets;
  job->options.Boost = row.boost;
  job->options.Trials = row.trials;
  if (row.costs) SetCosts(*job);
  for (int t = 0; t < row.trials; ++t) {
    const float cut = t == 0 ? 5.0f : 7.5f;
    job->classifiers.pruned.push_back(CutTree(cut));
    job->classifiers.rulesets.push_back(MakeRuleSet({ThresholdRule(cut, 2, Yes), ThresholdRule(cut, 3, No)}));
  }
  // The case range includes its last index, hence CaseCount - 1.
  EvaluateClassifiers(*job, 0, job->problem.CaseCount - 1, row.matrix);
  EXPECT_EQ(job->report.memory(), Lines(row.lines));
}

// Size is 2 because the empty N/A leaf is not counted. Rows of the matrix are true classes and
// columns are predicted ones: of three yes cases, x = 8 lands under (b). A zero cell is left
// blank, as under (a) in the row for no.
const std::vector<std::string> SingleTreeWithMatrix = {"",
                                                       "\t    Decision Tree   ",
                                                       "\t  ----------------  ",
                                                       "\t  Size      Errors  ",
                                                       "",
                                                       "\t     2    1(25.0%)   <<",
                                                       "",
                                                       "",
                                                       "\t   (a)   (b)    <-classified as",
                                                       "\t  ----  ----",
                                                       "\t     2     1    (a): class yes",
                                                       "\t           1    (b): class no"};

// In the boosted rows the last line scores the combined vote and has no size. Without costs the
// vote follows trials 1 and 2 and gets 7 and 8 wrong. With costs, yes at x = 7 would be expected
// to cost 5 * 1/3 = 1.67 and no 1 * 2/3 = 0.67, so no wins, and 8 is the one error left.
INSTANTIATE_TEST_SUITE_P(
    Kinds, EvaluationBlock,
    testing::Values(
        BlockRow{"TreeWithMatrix", false, false, false, 1, true, SingleTreeWithMatrix},
        // Boosting asked for but reduced to one trial: a plain single row.
        BlockRow{"BoostReducedToOneTrial", false, false, true, 1, true, SingleTreeWithMatrix},
        BlockRow{"BoostedTreesMatrixFromTheVote",
                 false,
                 false,
                 true,
                 3,
                 true,
                 {"", "Trial\t    Decision Tree   ", "-----\t  ----------------  ", "\t  Size      Errors  ",
                  "", "   0\t     2    1(25.0%)", "   1\t     2    2(50.0%)", "   2\t     2    2(50.0%)",
                  "boost\t          2(50.0%)   <<", "", "", "\t   (a)   (b)    <-classified as",
                  "\t  ----  ----", "\t     2     1    (a): class yes", "\t     1          (b): class no"}},
        BlockRow{"TreeWithCosts",
                 false,
                 true,
                 false,
                 1,
                 false,
                 {"", "\t       Decision Tree       ", "\t  -----------------------  ",
                  "\t  Size      Errors   Cost  ", "", "\t     2    1(25.0%)   0.25   <<"}},
        BlockRow{"Rules",
                 true,
                 false,
                 false,
                 1,
                 false,
                 {"", "\t        Rules     ", "\t  ----------------", "\t    No      Errors", "",
                  "\t     2    1(25.0%)   <<"}},
        BlockRow{"BoostedRulesWithCosts",
                 true,
                 true,
                 true,
                 3,
                 false,
                 {"", "Trial\t           Rules         ", "-----\t  -----------------------",
                  "\t    No      Errors   Cost", "", "   0\t     2    1(25.0%)   0.25",
                  "   1\t     2    2(50.0%)   1.50", "   2\t     2    2(50.0%)   1.50",
                  "boost\t          1(25.0%)   0.25   <<"}}),
    [](const testing::TestParamInfo<BlockRow>& info) { return std::string(info.param.name); });

// With no cases the range runs from 0 to -1 and must be taken as empty. Dividing by one in place
// of zero gives 0.0% and 0.00 where 0 / 0 would give NaN, and the matrix keeps its headings with
// blank cells.
TEST(EvaluateClassifiers, NoCasesDividesByOne) {
  auto job = NewJob();
  SetCosts(*job);
  job->classifiers.pruned.push_back(CutTree(5));
  EvaluateClassifiers(*job, 0, job->problem.CaseCount - 1, true);
  EXPECT_EQ(job->report.memory(),
            Lines({"", "\t       Decision Tree       ", "\t  -----------------------  ",
                   "\t  Size      Errors   Cost  ", "", "\t     2    0( 0.0%)   0.00   <<", "", "",
                   "\t   (a)   (b)    <-classified as", "\t  ----  ----", "\t                (a): class yes",
                   "\t                (b): class no"}));
}

// --- Rule utility ---------------------------------------------------------------

// Rules: x <= 2 yes; x > 7.5 no; x > 5 no; default yes. Cases 1 yes, 2 yes,
// 6 no, 7 no, 8 yes. After rule 1: 6 and 7 wrong (cost 5 each); after rule
// 2: 6, 7 and 8 wrong (8 costs 1); all three rules: only 8 wrong.
TEST(EvaluateClassifiers, RuleUtilitySummary) {
  // A summary row shows the result of the rules up to the end of a band, the default class
  // deciding the rest. The last band is left out, since its result is that of the whole ruleset in
  // the table above. Two bands for three rules end at 1.5, rounded to 2, hence the lone 1-2 row.
  // With costs, rule 1 alone gives (5 + 5) / 5 = 2.0 and rules 1 and 2 give 11 / 5 = 2.2.
  struct Row {
    int bands;
    bool costs, cross_validate;
    std::vector<std::string> summary;
  };
  const Row rows[] = {
      {2, false, false, {"\t1-2\t    3(60.0%)"}},
      {3, false, false, {"\t1\t    2(40.0%)", "\t1-2\t    3(60.0%)"}},
      {5, false, false, {"\t1\t    2(40.0%)", "\t1-2\t    3(60.0%)"}},  // one band per rule
      {3, true, false, {"\t1\t    2(40.0%)    2.0", "\t1-2\t    3(60.0%)    2.2"}},
      {3, false, true, {}},  // no summary while cross-validating
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.bands << " bands" << (row.costs ? ", costs" : "")
                                    << (row.cross_validate ? ", cross-validating" : ""));
    auto job = NewJob();
    const std::pair<float, int> cases[] = {{1, Yes}, {2, Yes}, {6, No}, {7, No}, {8, Yes}};
    for (auto [x, c] : cases) AddCase(*job, x, c);
    if (row.costs) SetCosts(*job);
    job->options.RuleSets = true;
    job->options.UtilityBands = row.bands;
    job->options.CrossValidate = row.cross_validate;
    job->classifiers.rulesets.push_back(
        MakeRuleSet({ThresholdRule(2, 2, Yes), ThresholdRule(7.5f, 3, No), ThresholdRule(5, 3, No)}));
    EvaluateClassifiers(*job, 0, job->problem.CaseCount - 1, false);

    std::vector<std::string> lines = {
        "", "\t        Rules     ",     "\t  ----------------", "\t    No      Errors",
        "", "\t     3    1(20.0%)   <<"};
    if (row.costs) {
      lines = {
          "", "\t           Rules         ",     "\t  -----------------------", "\t    No      Errors   Cost",
          "", "\t     3    1(20.0%)   0.20   <<"};
    }
    // Cross-validation drops the heading of the summary as well as its rows.
    if (!row.cross_validate) {
      lines.insert(lines.end(), {"", "Rule utility summary:", "",
                                 std::string("\tRules\t      Errors") + (row.costs ? "   Cost" : ""),
                                 std::string("\t-----\t      ------") + (row.costs ? "   ----" : "")});
      lines.insert(lines.end(), row.summary.begin(), row.summary.end());
    }
    EXPECT_EQ(job->report.memory(), Lines(lines));
    // Five bands are cut to three for this ruleset, but the option must keep the value asked for,
    // as later rulesets may be larger.
    EXPECT_EQ(job->options.UtilityBands, row.bands);
    // The tally pointer must be null after the run, whether a summary was written or not.
    EXPECT_EQ(job->rule_classify.bands, nullptr);
  }
}

TEST(MakeUtilityBands, BandEndsRoundHalfAwayFromZero) {
  struct Row {
    // band_count is the number of bands really used: the smaller of the bands asked for and the
    // rules, so 0 when there are no rules.
    int bands, rules, band_count;
    std::vector<int> ends;  // band_rules[1 .. band_count - 1]
  };
  const Row rows[] = {
      {4, 10, 4, {3, 5, 8}},  // 2.5, 5 and 7.5 rules
      {3, 10, 3, {3, 7}},     // 3.33 and 6.67
      {5, 3, 3, {1, 2}},      // fewer rules than bands
      {1, 6, 1, {}},         {4, 0, 0, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.rules << " rules in " << row.bands << " bands");
    // Band b ends at b * rules / bands. For 10 rules in 4 bands, 2.5 becomes 3; rounding halves to
    // even would give 2.
    const UtilityBandTally tally = MakeUtilityBands(row.bands, row.rules);
    EXPECT_EQ(tally.band_count, row.band_count);
    std::vector<int> ends;
    // The end of the last band is not checked here, and with one band or none the loop does not
    // run.
    for (int b = 1; b < tally.band_count; ++b) ends.push_back(tally.band_rules[b]);
    EXPECT_EQ(ends, row.ends);
    for (int b = 1; b < tally.band_count; ++b) {
      // The counts have to start at zero because errors and costs are added up in them.
      EXPECT_EQ(tally.band_errors[b], 0);
      EXPECT_EQ(tally.band_cost[b], 0);
    }
  }
}

// --- Confusion matrix -------------------------------------------------------------

TEST(WriteConfusionMatrix, ColumnsWidenWithTheLargestCount) {
  struct Row {
    int count;
    std::vector<std::string> lines;
  };
  const Row rows[] = {
      {99899, {"", "", "\t   (a)    <-classified as", "\t  ----", "\t 99899    (a): class yes"}},
      {99900, {"", "", "\t    (a)    <-classified as", "\t  -----", "\t  99900    (a): class yes"}},
      {999900, {"", "", "\t     (a)    <-classified as", "\t  ------", "\t  999900    (a): class yes"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.count);
    auto job = NewJob(1);
    // With one class the matrix is 2 by 2, stored flat, and the count of class 1 is its last
    // entry, index 1 * 2 + 1 = 3. The column takes six characters at 99899 but seven at 99900,
    // though both have five digits, and eight at 999900.
    WriteConfusionMatrix(*job, {0, 0, 0, row.count});
    EXPECT_EQ(job->report.memory(), Lines(row.lines));
  }
}

TEST(WriteConfusionMatrix, NoMatrixAboveTwentyClasses) {
  for (int classes : {20, 21}) {
    SCOPED_TRACE(classes);
    auto job = NewJob(classes);
    std::vector<int> matrix(static_cast<size_t>(classes + 1) * (classes + 1), 0);
    // Puts count c on the diagonal for class c, so a row shifted by one class would show the wrong
    // number.
    for (int c = 1; c <= classes; ++c) matrix[static_cast<size_t>(c) * (classes + 1) + c] = c;
    WriteConfusionMatrix(*job, matrix);
    const std::string& text = job->report.memory();
    if (classes > 20) {
      EXPECT_EQ(text, "");
    } else {
      // The last class is letter t, its count on the diagonal.
      EXPECT_NE(text.find("(s)   (t)    <-classified as\n"), std::string::npos);
      // The 19 blank cells before the diagonal are six characters wide each, and so is the count
      // itself, "    20".
      EXPECT_NE(text.find(std::string(19 * 6, ' ') + "    20    (t): class class20\n"), std::string::npos);
    }
  }
}

// --- Tree size ----------------------------------------------------------------------

TEST(TreeSize, CountsLeavesAboveOneTwentiethOfACase) {
  struct Row {
    float na_weight, leaf_weight;
    int size;
  };
  const Row rows[] = {
      {0.005f, 1, 2},     // the N/A branch is passed over whatever it holds
      {0.01f, 1, 2},      // 0.01f is a little below 0.01
      {0.02f, 1, 4},      // now its two leaves count
      {0.02f, 0.04f, 2},  // leaves of 0.05 cases or fewer do not
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.na_weight << " / " << row.leaf_weight);
    std::vector<Tree> below;
    below.push_back(Leaf(Yes, 0));
    below.push_back(Leaf(Yes, 1));
    below.push_back(Leaf(No, 1));
    Tree na = ThresholdNode(std::move(below));
    // Replaces the sum of 2 set by ThresholdNode, so that the weight of the branch varies while
    // its leaves stay at 0, 1 and 1. It has to come before the move below, which leaves na null.
    na->case_weight = row.na_weight;
    std::vector<Tree> branches;
    branches.push_back(std::move(na));
    branches.push_back(Leaf(Yes, row.leaf_weight));
    branches.push_back(Leaf(No, row.leaf_weight));
    Tree tree = ThresholdNode(std::move(branches));
    // For 0.02 and 1 the N/A branch gives two leaves and the other branches two more, so 4. For
    // 0.02 and 0.04 just the two under N/A are left.
    EXPECT_EQ(TreeSize(*tree), row.size);
  }
}

TEST(TreeSize, SurvivesAVeryDeepTree) {
  // Deep enough that a function calling itself once per level would be likely to run out of stack.
  const int depth = 200000;
  Tree tree = Leaf(No, 1);
  std::vector<TreeNode*> chain;
  for (int i = 0; i < depth; ++i) {
    std::vector<Tree> branches;
    branches.push_back(Leaf(Yes, 0));
    branches.push_back(Leaf(Yes, 1));
    branches.push_back(std::move(tree));
    tree = ThresholdNode(std::move(branches));
    // Nodes are recorded from the deepest up, which is the order the loop at the end needs. The
    // raw pointers stay valid while the tree grows, because moving a Tree does not move its node.
    chain.push_back(tree.get());
  }
  // Each level adds one leaf with a case, and the No leaf at the bottom makes the one extra. This
  // is an EXPECT and not an ASSERT so that a failure still reaches the loop that takes the tree
  // apart.
  EXPECT_EQ(TreeSize(*tree), depth + 1);
  for (TreeNode* node : chain) node->branches[3].reset();  // bottom up: no deep destructor recursion
}

}  // namespace
}  // namespace trevik
