/*
 * Checks classifier files from both ends: the exact bytes the writer gives, and what the reader
 * makes of text and binary files. A file test sets up a state on its own temporary folder and
 * hands ClassifierFile() to the save and load calls. The open file and its position stay in that
 * state, so repeated saves add classifiers to one file and repeated loads take them in the same
 * order. Saved text takes its real name only when the file is closed. The property tests put
 * characters straight into the reader's buffer instead.
 */
#include "classifier_file/classifier_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>

#include "classifier_file/cfile_support.h"
#include "model/value_text.h"
#include "platform/large_stack.h"
#include "support/input_support.h"
#include "support/test_support.h"

namespace trevik {
namespace {

using testing::Age;
using testing::Colour;
using testing::Leaf;
using testing::Note;
using testing::ReadFile;
using testing::Size;
using testing::TestNode;
using testing::Values;
using testing::Weird;
using testing::WriteFile;

// Must stay equal to what the writer gives for a fixture state with one Trial, date included: the
// nesting test compares a whole rewritten file with text that starts with this.
const std::string HeaderText = "id=\"Trevik/Mallo 1.16 2002-04-03\"\nentries=\"1\"\n";
// The two weights are those of yes and no. Files that end with this line, without the closing
// empty line, are still expected to give their tree.
const std::string LeafNodeLine = "type=\"0\" class=\"yes\" freq=\"1,0\"\n";

// A tree with every kind of node: a soft threshold on an attribute whose
// name holds a quote and a backslash, a leaf without cases, a subset test, a
// value test on collected values and a hard threshold.
Tree FixtureTree() {
  // Branch weights add up to the node's: {2, 0} and {1, 4} give {3, 4}. The branches are filled in
  // below, since slot 0 of both elts and branches is unused and sets and branches pair up from 1.
  Tree subset = TestNode(SubsetTest, 2, {3, 4}, Colour, {});
  subset->forks = 2;
  // Value numbers count N/A as 1, so {2, 5} is red and q"uote, and {3, 4} is green and blue.
  subset->elts = {ValueSet{}, Values(5, {2, 5}), Values(5, {3, 4})};
  subset->branches.resize(3);
  subset->branches[1] = Leaf(1, {2, 0});
  subset->branches[2] = Leaf(2, {1, 4});

  // A threshold has three branches: 1 for N/A, 2 below the cut, 3 above it. No case lacks an age
  // here, so branch 1 is a leaf without cases and the other two add up to {1, 1}.
  Tree hard = TestNode(ThresholdTest, 2, {1, 1}, Age, {});
  hard->forks = 3;
  hard->branches.resize(4);
  hard->branches[1] = Leaf(2, {});
  hard->branches[2] = Leaf(1, {1, 0});
  hard->branches[3] = Leaf(2, {0, 1});
  // With all four bounds equal the threshold is hard, and the expected text has cut alone. 0.1f is
  // not exactly a tenth, so nine digits show it as 0.100000001.
  hard->cut = hard->low = hard->mid = hard->high = 0.1f;

  // One branch for each value of size, in value order: N/A, sm"all, la\rge. The weights {6, 0} and
  // {1, 1} add up to the node's {7, 1}.
  std::vector<Tree> by_size;
  by_size.push_back(Leaf(1, {}));
  by_size.push_back(Leaf(1, {6, 0}));
  by_size.push_back(std::move(hard));
  Tree value = TestNode(ValueTest, 1, {7, 1}, Size, std::move(by_size));

  // The root's branches are N/A, subset and value test, and {3, 4} with {7, 1} gives {10, 5}.
  // Their order here is the order of their lines in the expected text.
  std::vector<Tree> by_weird;
  by_weird.push_back(Leaf(1, {}));
  by_weird.push_back(std::move(subset));
  by_weird.push_back(std::move(value));
  Tree root = TestNode(ThresholdTest, 1, {10, 5}, Weird, std::move(by_weird));
  // The bounds lie apart, 40 < 41.5 < 43, so the expected text must hold low, mid and high beside
  // cut.
  root->cut = 41.5f;
  root->low = 40;
  root->mid = 41.5f;
  root->high = 43;
  return root;
}

// Nodes stand in preorder, each followed by the whole of its first branch, then the next. A node
// without cases has no freq. Names pass through two layers of escapes: \\\" here is \" in the
// file, which stands for a plain quote. The collected values are listed without N/A, and the empty
// line at the end comes from closing the file.
const char* const FixtureTreeText =
    "id=\"Trevik/Mallo 1.16 2002-04-03\"\n"
    "costs=\"1\"\n"
    "sample=\"0.5\" init=\"77\"\n"
    "att=\"size\" elts=\"sm\\\"all\",\"la\\\\rge\"\n"
    "entries=\"1\"\n"
    "type=\"2\" class=\"yes\" freq=\"10,5\" att=\"we\\\"ird\\\\name\" forks=\"3\" cut=\"41.5\" low=\"40\" "
    "mid=\"41.5\" "
    "high=\"43\"\n"
    "type=\"0\" class=\"yes\"\n"
    "type=\"3\" class=\"no\" freq=\"3,4\" att=\"colour\" forks=\"2\" elts=\"red\",\"q\\\"uote\" "
    "elts=\"green\",\"blue\"\n"
    "type=\"0\" class=\"yes\" freq=\"2,0\"\n"
    "type=\"0\" class=\"no\" freq=\"1,4\"\n"
    "type=\"1\" class=\"yes\" freq=\"7,1\" att=\"size\" forks=\"3\"\n"
    "type=\"0\" class=\"yes\"\n"
    "type=\"0\" class=\"yes\" freq=\"6,0\"\n"
    "type=\"2\" class=\"no\" freq=\"1,1\" att=\"age\" forks=\"3\" cut=\"0.100000001\"\n"
    "type=\"0\" class=\"no\"\n"
    "type=\"0\" class=\"yes\" freq=\"1,0\"\n"
    "type=\"0\" class=\"no\" freq=\"0,1\"\n"
    "\n";

// Sets what each optional header line depends on: collected values for the att line, a cost matrix
// for costs, the sampling options for sample and init. It has to run before the tree is saved, as
// the header stands ahead of the first node.
void SetFixtureHeaderValues(testing::CfileState& state) {
  testing::CollectSizeValues(state.problem);
  // Classes count from 1, so row and column 0 are filler. Only the presence of costs reaches the
  // classifier file, as costs="1"; the numbers themselves do not.
  state.costs.matrix = {{0, 0, 0}, {0, 0, 5}, {0, 1, 0}};
  state.options.SampleFraction = 0.5f;
  state.options.SampleSeed = 77;
  state.options.Trials = 1;
}

TEST(SaveTree, WritesTheTextFormatExactly) {
  std::string folder = testing::MakeTempFolder("cfile");
  auto state = testing::FixtureState(folder);
  SetFixtureHeaderValues(*state);
  Tree tree = FixtureTree();
  SaveTree(state->ClassifierFile(), *tree, ".tree");
  // Until this call the text is in a temporary file, and t.tree does not exist yet.
  CloseClassifierFile(state->ClassifierFile());
  EXPECT_EQ(ReadFile(folder + "/t.tree"), FixtureTreeText);
}

TEST(LoadTree, ReadsBackWhatWasWritten) {
  std::string folder = testing::MakeTempFolder("cfile");
  WriteFile(folder, "t.tree", FixtureTreeText);
  // The tree file says only that costs were used; the numbers come from t.costs. Without this file
  // the matrix checked below would have no source.
  WriteFile(folder, "t.costs", "yes, no: 5\n");
  // This state knows the names file alone. SetFixtureHeaderValues is not called, so collected
  // values, sample and seed can only come from the header being read.
  auto state = testing::FixtureState(folder);
  Tree loaded = LoadTree(state->ClassifierFile(), ".tree");
  ASSERT_NE(loaded, nullptr) << state->errors.last_message;
  EXPECT_EQ(state->errors.ErrorCount, 0);

  // The header: collected values with N/A first and <other> after the last,
  // the costs file, the sample and the timestamp base of the id's year.
  const Attribute& size = state->problem.attributes[Size];
  // The count of 3 covers N/A and the two values. <other> stands at index 4, one past the count,
  // and index 0 is left out of the comparison.
  ASSERT_EQ(size.value_count, 3);
  EXPECT_EQ(std::vector<std::string>(size.value_names.begin() + 1, size.value_names.begin() + 5),
            (std::vector<std::string>{"N/A", "sm\"all", "la\\rge", "<other>"}));
  ASSERT_TRUE(state->costs.present());
  EXPECT_EQ(state->costs.matrix[1][2], 5);
  EXPECT_EQ(state->options.SampleFraction, 0.5f);
  EXPECT_EQ(state->options.SampleSeed, 77);
  EXPECT_EQ(state->options.Trials, 1);
  EXPECT_EQ(state->problem.TimestampBase, TimestampBaseForYear(2002));

  testing::ExpectSameTree(*FixtureTree(), *loaded);

  // Written again from what was read, the file is the same byte for byte.
  CloseClassifierFile(state->ClassifierFile());
  // Removes the hand-written input, so that the comparison below can only succeed on a file that
  // the second save made. The header lines are now written from the values the load left in the
  // state.
  std::filesystem::remove(folder + "/t.tree");
  SaveTree(state->ClassifierFile(), *loaded, ".tree");
  CloseClassifierFile(state->ClassifierFile());
  EXPECT_EQ(ReadFile(folder + "/t.tree"), FixtureTreeText);
}

// The ruleset example of the file format, one Trial and one rule.
TEST(SaveRuleSet, WritesTheTextFormatExactly) {
  std::string folder = testing::MakeTempFolder("cfile");
  auto state = testing::FixtureState(folder);
  RuleSet ruleset;
  ruleset.RuleCount = 1;
  ruleset.DefaultClass = 2;
  Rule rule;
  rule.ConditionCount = 1;
  rule.Class = 1;
  rule.Cover = 27;
  rule.Correct = 25;
  // The file holds a lift, not the prior: lift = (Correct + 1) / ((Cover + 2) * Prior). With 25 of
  // 27 correct that is 26 / (29 * Prior), so a prior of about 0.518 gives exactly the 1.73
  // expected below.
  rule.Prior = 26.0f / (29.0f * 1.73f);  // a lift of 1.73
  Condition condition;
  condition.Kind = ThresholdTest;
  condition.TestAtt = Age;
  condition.Cut = 41.5f;
  // Outcomes of a threshold condition are numbered like the branches of a threshold node: 1 is
  // N/A, 2 is "<" and 3 is ">".
  condition.Outcome = 3;
  // Conditions count from 1, so an empty one fills slot 0. ConditionCount does not include it.
  rule.Conditions = {Condition{}, condition};
  ruleset.Rules.push_back(rule);

  SaveRuleSet(state->ClassifierFile(), ruleset, ".rules");
  CloseClassifierFile(state->ClassifierFile());
  EXPECT_EQ(ReadFile(folder + "/t.rules"),
            "id=\"Trevik/Mallo 1.16 2002-04-03\"\n"
            "entries=\"1\"\n"
            "rules=\"1\" default=\"no\"\n"
            "conds=\"1\" cover=\"27\" ok=\"25\" lift=\"1.73\" class=\"yes\"\n"
            "type=\"2\" att=\"age\" cut=\"41.5\" result=\">\"\n"
            "\n");
}

// Builds a rule in the form the loader is expected to return, so that it can be saved and also
// compared field by field. The caller gives the conditions from the first on, without the filler
// of slot 0.
Rule MakeRule(int trial, int number, int rule_class, float cover, float correct, float prior,
              std::vector<Condition> conditions) {
  Rule rule;
  rule.Number = number;
  rule.TrialNumber = trial;
  rule.Class = rule_class;
  rule.Cover = cover;
  rule.Correct = correct;
  rule.Prior = prior;
  // The text format has no field for the vote weight, so the loader has to derive the same number.
  // For 25 correct of 27 it is 26000 / 29 = 896.55, and adding 0.5 before the cut to an integer
  // gives 897.
  rule.VoteWeight = static_cast<int>((correct + 1) * 1000 / (cover + 2) + 0.5);
  rule.ConditionCount = static_cast<int>(conditions.size());
  // Makes the filler in slot 0; the first condition pushed becomes Conditions[1].
  rule.Conditions.resize(1);
  for (Condition& c : conditions) rule.Conditions.push_back(std::move(c));
  return rule;
}

// What outcome means depends on the kind: a branch number for a threshold, a value number for a
// value test, and 1 for a subset test, whose values are in subset.
Condition MakeCondition(int kind, int att, int outcome, float cut = 0, ValueSet subset = {}) {
  Condition c;
  c.Kind = kind;
  c.TestAtt = att;
  c.Outcome = outcome;
  c.Cut = cut;
  c.Subset = std::move(subset);
  return c;
}

// Two Trials with conditions of every kind and outcome; names with quotes
// and backslashes.
std::vector<RuleSet> FixtureRuleSets() {
  std::vector<RuleSet> rulesets(2);
  rulesets[0].DefaultClass = 2;
  // A prior of 0.625 gives a lift of 26 / (29 * 0.625) = 1.43448..., which has no short decimal
  // form. The prior computed back from the written lift is therefore only close to 0.625, within
  // what ExpectSameRuleSet allows.
  rulesets[0].Rules.push_back(
      MakeRule(0, 1, 1, 27, 25, 0.625f,
               {MakeCondition(ThresholdTest, Weird, 3, 41.5f), MakeCondition(ValueTest, Colour, 5),
                MakeCondition(ThresholdTest, Age, 2, 0.1f)}));
  // Covers fractional counts, a subset over both collected values of size, and the N/A outcome of
  // a threshold.
  rulesets[0].Rules.push_back(MakeRule(
      0, 2, 2, 3.5f, 0.5f, 0.375f,
      {MakeCondition(SubsetTest, Size, 1, 0, Values(3, {2, 3})), MakeCondition(ThresholdTest, Age, 1)}));
  rulesets[0].RuleCount = 2;
  rulesets[1].DefaultClass = 1;
  // Rule numbers start again at 1 in each Trial, and TrialNumber tells the rules apart. Value 1 of
  // colour is N/A.
  rulesets[1].Rules.push_back(MakeRule(1, 1, 2, 100, 99, 0.5f, {MakeCondition(ValueTest, Colour, 1)}));
  rulesets[1].RuleCount = 1;
  return rulesets;
}

TEST(LoadRuleSet, ReadsBackWhatWasWritten) {
  std::string folder = testing::MakeTempFolder("cfile");
  {
    // The writing state ends with this block. The reading state below starts from the names file,
    // so the values of size and the number of Trials must come from the file.
    auto state = testing::FixtureState(folder);
    testing::CollectSizeValues(state->problem);
    state->options.Trials = 2;
    // Both saves go to the same open file: the header is there once, and the second ruleset
    // follows the first.
    for (const RuleSet& ruleset : FixtureRuleSets()) SaveRuleSet(state->ClassifierFile(), ruleset, ".rules");
    CloseClassifierFile(state->ClassifierFile());
  }
  auto state = testing::FixtureState(folder);
  std::vector<RuleSet> expected = FixtureRuleSets();
  for (int t = 0; t < 2; ++t) {
    SCOPED_TRACE("trial " + std::to_string(t));
    std::unique_ptr<RuleSet> loaded = LoadRuleSet(state->ClassifierFile(), ".rules");
    ASSERT_NE(loaded, nullptr) << state->errors.last_message;
    testing::ExpectSameRuleSet(expected[t], *loaded);
  }
  EXPECT_EQ(state->options.Trials, 2);
  EXPECT_EQ(state->errors.ErrorCount, 0);
}

// "%.9g" gives back every float: thresholds and soft bounds one unit in the
// last place apart survive the round trip.
TEST(SaveTree, ThresholdsSurviveExactly) {
  std::string folder = testing::MakeTempFolder("cfile");
  // A fixed seed: mt19937 gives the same sequence on every platform, so a failing value comes up
  // again on the next run.
  std::mt19937 random(1);
  std::vector<Tree> trees;
  while (trees.size() < 500) {
    // Random bit patterns spread over the whole range of exponents, tiny and huge, where random
    // decimal numbers would crowd into a few. memcpy turns the bits into a float without breaking
    // the aliasing rules.
    uint32_t bits = static_cast<uint32_t>(random());
    float x;
    std::memcpy(&x, &bits, sizeof x);
    // One pattern in 256 is infinite or NaN, and the reader refuses such bounds. The second check
    // drops the largest float, whose upper neighbour would make high infinite.
    if (!std::isfinite(x) || !std::isfinite(std::nextafter(x, INFINITY))) continue;
    Tree tree = TestNode(ThresholdTest, 1, {1, 2}, Age, {});
    tree->forks = 3;
    tree->branches.resize(4);
    // The branch weights do not add up to the root's {1, 2}; loading is expected to take them as
    // they are.
    for (int b = 1; b <= 3; ++b) tree->branches[b] = Leaf(1, {1, 0});
    tree->cut = tree->mid = x;
    tree->low = std::nextafter(x, -INFINITY);
    tree->high = std::nextafter(x, INFINITY);
    trees.push_back(std::move(tree));
  }
  auto writer = testing::FixtureState(folder);
  // Must equal the number of saves below, since the header's entries value is taken from it.
  writer->options.Trials = static_cast<int>(trees.size());
  for (const Tree& tree : trees) SaveTree(writer->ClassifierFile(), *tree, ".tree");
  CloseClassifierFile(writer->ClassifierFile());

  auto reader = testing::FixtureState(folder);
  for (const Tree& tree : trees) {
    Tree loaded = LoadTree(reader->ClassifierFile(), ".tree");
    ASSERT_NE(loaded, nullptr) << reader->errors.last_message;
    testing::ExpectSameTree(*tree, *loaded);
  }
}

TEST(ReadProperty, SplitsKeywordValueAndDelimiter) {
  // value is the text as it stands in the file, quotes and backslashes included; Unquote decodes
  // it later. delimiter is the character that ended the property: a blank when more follow on the
  // line, a newline after the last.
  struct Row {
    const char* text;
    int keyword;
    const char* value;
    char delimiter;
  };
  const Row rows[] = {
      {"type=\"2\" ", KeywordType, "\"2\"", ' '},
      {"class=\"a b\"\n", KeywordClass, "\"a b\"", '\n'},              // a blank inside quotes
      {"att=\"x\\\" y\" ", KeywordAtt, "\"x\\\" y\"", ' '},            // an escaped quote does not close
      {"elts=\"a\",\"b\\\\\" ", KeywordElts, "\"a\",\"b\\\\\"", ' '},  // an escaped backslash
      {"elts= ", KeywordElts, "", ' '},                                // an empty value set
      {"init=\"7\"\n", KeywordInit, "\"7\"", '\n'},
      {"zzz=\"1\"\n", KeywordUnknown, "\"1\"", '\n'},
      {"abcdefghijklmnopqrs=\"1\"\n", KeywordUnknown, "\"1\"", '\n'},  // 19 characters may be read
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    testing::CfileState state;
    // Filling data by hand replaces opening a file. A new state for each row starts reading at its
    // first character.
    state.classifier_file.data = row.text;
    char delimiter = 0;
    EXPECT_EQ(ReadProperty(state.classifier_file, state.errors, delimiter), row.keyword);
    EXPECT_EQ(state.classifier_file.value, row.value);
    EXPECT_EQ(delimiter, row.delimiter);
    EXPECT_FALSE(state.classifier_file.read_error);
    EXPECT_EQ(state.errors.ErrorCount, 0);
  }
}

TEST(ReadProperty, EndOfFileAndOverlongKeywordAreErrors) {
  // The text stops in turn before the keyword, inside it, inside the quotes, after a backslash and
  // before the delimiter. The last keyword has 20 characters, one more than may be read, and
  // counts as the end of the file too.
  for (const char* text :
       {"", "type", "type=\"2", "type=\"2\\", "type=\"2\"", "abcdefghijklmnopqrst=\"1\"\n"}) {
    SCOPED_TRACE(text);
    testing::CfileState state;
    // No file was opened to set the name that the message quotes.
    state.errors.CurrentFileName = "t.tree";
    state.classifier_file.data = text;
    char delimiter = 0;
    EXPECT_EQ(ReadProperty(state.classifier_file, state.errors, delimiter), KeywordUnknown);
    EXPECT_TRUE(state.classifier_file.read_error);
    EXPECT_EQ(state.errors.ErrorCount, 1);
    EXPECT_EQ(state.errors.last_message, "File t.tree is incompatible with .names file\n(unexpected eof `')");
  }
}

TEST(WriteQuoted, EscapesAndUnquoteGivesTheTextBack) {
  for (const char* text : {"", "plain", "a \"quoted\" word", "back\\slash", "\\\"", "ends with \\"}) {
    SCOPED_TRACE(text);
    std::string line;
    WriteQuoted(line, "att=", text);
    testing::CfileState state;
    // The newline is the delimiter ReadProperty needs; without it the property would count as cut
    // off. Of the texts, the one that ends with a backslash matters most: written without doubling
    // it, the closing quote would read as escaped.
    state.classifier_file.data = line + "\n";
    char delimiter = 0;
    ASSERT_EQ(ReadProperty(state.classifier_file, state.errors, delimiter), KeywordAtt);
    EXPECT_EQ(delimiter, '\n');
    EXPECT_EQ(Unquote(state.classifier_file.value), text);
  }
}

// A tree nested as deep as allowed is read; one level more is refused
// before anything deeper is built. Written back it gives the same file.
TEST(LoadTree, NestingDepthIsCapped) {
  std::string folder = testing::MakeTempFolder("cfile");
  // Makes a tree whose longest path has depth nodes. Each test node is followed by two leaves, and
  // its third branch is the next level. For depth 3 that is two test nodes, four side leaves and
  // the last leaf, seven nodes in all.
  auto chain = [](int depth) {
    std::string text = HeaderText;
    for (int d = 1; d < depth; ++d) {
      text += "type=\"2\" class=\"yes\" freq=\"2,1\" att=\"age\" forks=\"3\" cut=\"1\"\n";
      text += "type=\"0\" class=\"yes\"\ntype=\"0\" class=\"yes\" freq=\"1,0\"\n";
    }
    text += "type=\"0\" class=\"no\" freq=\"1,1\"\n\n";
    return text;
  };
  for (int depth : {MaxTreeDepth, MaxTreeDepth + 1}) {
    SCOPED_TRACE(depth);
    const std::string text = chain(depth);
    WriteFile(folder, "t.tree", text);
    bool loaded = false;
    std::string message, written;
    // The tree is made, written and destroyed inside the lambda, so that work nested as deep as
    // the tree runs on the large stack. Only a flag and two strings leave it, and the checks
    // follow outside.
    RunWithLargeStack([&] {
      auto state = testing::FixtureState(folder);
      Tree tree = LoadTree(state->ClassifierFile(), ".tree");
      loaded = tree != nullptr;
      message = state->errors.last_message;
      if (loaded) {
        // Ends the reading first, so that the save starts a new t.tree.
        CloseClassifierFile(state->ClassifierFile());
        SaveTree(state->ClassifierFile(), *tree, ".tree");
        CloseClassifierFile(state->ClassifierFile());
        written = ReadFile(folder + "/t.tree");
      }
    });
    if (depth <= MaxTreeDepth) {
      EXPECT_TRUE(loaded) << message;
      // Compared as a bool, since EXPECT_EQ would print both whole files on a mismatch.
      EXPECT_TRUE(written == text);
    } else {
      EXPECT_FALSE(loaded);
      EXPECT_NE(message.find("(tree too deep `"), std::string::npos) << message;
    }
  }
}

// The date of the id is in its last 11 characters; a shorter id is read
// whole, and an id without a date leaves the timestamp base alone.
TEST(LoadTree, IdDateSetsTheTimestampBase) {
  struct Row {
    const char* id;
    int year;  // 0: no date
  };
  // The last 11 characters of the first id are a blank and 2002-04-03. "5-01-01" has only seven,
  // so all of it is searched and the year is 5.
  const Row rows[] = {
      {"Trevik/Mallo 1.16 2002-04-03", 2002},
      {"Trevik/Mallo 1.16 1999-12-31", 1999},
      {"5-01-01", 5},
      {"x", 0},
      {"", 0},
      {"no date in here", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    std::string folder = testing::MakeTempFolder("cfile");
    WriteFile(folder, "t.tree", std::string("id=\"") + row.id + "\"\nentries=\"1\"\n" + LeafNodeLine);
    auto state = testing::FixtureState(folder);
    // A number that no names file set, so that "left alone" can be told from "set again to the
    // usual base".
    state->problem.TimestampBase = 12345;
    EXPECT_NE(LoadTree(state->ClassifierFile(), ".tree"), nullptr) << state->errors.last_message;
    EXPECT_EQ(state->problem.TimestampBase, row.year ? TimestampBaseForYear(row.year) : 12345);
  }
}

// A binary file loads to the same classifier as the equivalent text file;
// the binary format has no N/A branch or value, which the reader adds.
TEST(LoadTree, BinaryFileMatchesTextFile) {
  const std::string text =
      "id=\"x\"\n"
      "att=\"size\" elts=\"small\",\"large\"\n"
      "entries=\"2\"\n"
      "type=\"1\" class=\"yes\" freq=\"5,3\" att=\"size\" forks=\"3\"\n"
      "type=\"0\" class=\"yes\"\n"
      "type=\"0\" class=\"yes\" freq=\"4,1\"\n"
      "type=\"0\" class=\"no\" freq=\"1,2\"\n"
      "type=\"2\" class=\"no\" freq=\"2,6\" att=\"age\" forks=\"3\" cut=\"30\" low=\"25\" mid=\"30\" "
      "high=\"35\"\n"
      "type=\"0\" class=\"no\"\n"
      "type=\"3\" class=\"no\" freq=\"2,5\" att=\"colour\" forks=\"3\" elts=\"N/A\" "
      "elts=\"red\",\"q\\\"uote\" "
      "elts=\"green\"\n"
      "type=\"0\" class=\"no\"\n"
      "type=\"0\" class=\"yes\" freq=\"2,1\"\n"
      "type=\"0\" class=\"no\" freq=\"0,4\"\n"
      "type=\"0\" class=\"no\" freq=\"0,1\"\n"
      "\n";
  testing::BinaryWriter binary;
  // The binary header is the number of classifiers, the number of collected values, then the
  // names. It does not say which attribute they belong to; size is the only one declared discrete.
  binary.Int(2).Int(2).Name("small").Name("large");
  // Trial 0: a value test on size with its two stored branches.
  binary.Byte(1).Int(1).Floats({8, 3, 0, 5, 3}).Int(Size).Int(2);
  // Five weights lead each node: cases, errors, then classes 0 to 2. Here 4 + 1 = 5 cases, and 5 -
  // 4 = 1 error for class 1.
  binary.Byte(0).Int(1).Floats({5, 1, 0, 4, 1});
  binary.Byte(0).Int(2).Floats({3, 1, 0, 1, 2});
  // Trial 1: a soft threshold (cut, low, high, mid) whose high branch is a
  // subset test with two stored sets over the unshifted values 1 .. 4.
  binary.Byte(2).Int(2).Floats({8, 2, 0, 2, 6}).Int(Age).Int(2).Floats({30, 25, 35, 30});
  // The reader moves stored values up by one to make room for N/A: {1, 4} becomes {2, 5}, red and
  // q"uote. Four values take 4 / 8 + 1 = 1 byte for each set.
  binary.Byte(3).Int(2).Floats({7, 2, 0, 2, 5}).Int(Colour).Int(2).Set({1, 4}, 4).Set({2}, 4);
  binary.Byte(0).Int(1).Floats({3, 1, 0, 2, 1});
  binary.Byte(0).Int(2).Floats({4, 0, 0, 0, 4});
  // The threshold's second stored branch. Its first is the subset test with the two leaves just
  // before this one, as nodes are stored in preorder.
  binary.Byte(0).Int(2).Floats({1, 0, 0, 0, 1});

  std::string text_folder = testing::MakeTempFolder("cfile");
  std::string binary_folder = testing::MakeTempFolder("cfile");
  WriteFile(text_folder, "t.tree", text);
  // Both files are called t.tree, so the reader has to tell the formats apart by their content.
  WriteFile(binary_folder, "t.tree", binary.bytes());
  auto from_text = testing::FixtureState(text_folder);
  auto from_binary = testing::FixtureState(binary_folder);
  for (int t = 0; t < 2; ++t) {
    SCOPED_TRACE("trial " + std::to_string(t));
    Tree expected = LoadTree(from_text->ClassifierFile(), ".tree");
    Tree actual = LoadTree(from_binary->ClassifierFile(), ".tree");
    ASSERT_NE(expected, nullptr) << from_text->errors.last_message;
    ASSERT_NE(actual, nullptr) << from_binary->errors.last_message;
    // The binary N/A leaf keeps its parent's class weights with no cases.
    testing::ExpectSameTree(*expected, *actual, true);
    EXPECT_EQ(actual->branches[1]->freq, actual->freq);
  }
  EXPECT_EQ(from_binary->options.Trials, 2);
  EXPECT_EQ(from_binary->problem.attributes[Size].value_names,
            from_text->problem.attributes[Size].value_names);
  EXPECT_EQ(from_binary->problem.attributes[Size].value_count, 3);
  EXPECT_TRUE(ReadSampleBytes(from_binary->ClassifierFile()));  // none follow
}

TEST(LoadRuleSet, BinaryFileMatchesTextFile) {
  const std::string text =
      "id=\"x\"\n"
      "att=\"size\" elts=\"small\",\"large\"\n"
      "entries=\"1\"\n"
      "rules=\"2\" default=\"no\"\n"
      "conds=\"2\" cover=\"10\" ok=\"8\" lift=\"1.5\" class=\"yes\"\n"
      "type=\"1\" att=\"size\" val=\"large\"\n"
      "type=\"2\" att=\"age\" cut=\"30.5\" result=\"<\"\n"
      "conds=\"2\" cover=\"6\" ok=\"5\" lift=\"1.125\" class=\"no\"\n"
      "type=\"3\" att=\"colour\" elts=\"green\",\"q\\\"uote\"\n"
      "type=\"2\" att=\"age\" val=\"N/A\"\n"
      "\n";
  testing::BinaryWriter binary;
  binary.Int(1).Int(2).Name("small").Name("large");
  binary.Int(2).Int(2);
  // Rule 1: Correct >= 1, so the fourth number is the prior: (8 + 1) / ((10 + 2) * 1.5).
  binary.Int(1).Int(0).Int(2);
  // Stored outcomes count from 0 with N/A as 0, so stored 2 becomes value 3, large, after N/A and
  // small. A threshold's stored 1 becomes 2, "<".
  binary.Byte(1).Int(Size).Int(0).Float(0).Int(2);  // large, stored as value 2
  binary.Byte(2).Int(Age).Int(0).Float(30.5f).Int(1);
  binary.Int(1).Float(10).Float(8).Float(0.5f);
  // Rule 2: (5 + 1) / ((6 + 2) * 1.125) = 2/3.
  binary.Int(2).Int(0).Int(2);
  // The bytes of a subset condition's set stand between the cut and the outcome. {2, 4} becomes
  // {3, 5}, green and q"uote.
  binary.Byte(3).Int(Colour).Int(0).Float(0).Set({2, 4}, 4).Int(0);
  binary.Byte(2).Int(Age).Int(0).Float(0).Int(0);
  binary.Int(2).Float(6).Float(5).Float(2.0f / 3.0f);

  std::string text_folder = testing::MakeTempFolder("cfile");
  std::string binary_folder = testing::MakeTempFolder("cfile");
  WriteFile(text_folder, "t.rules", text);
  WriteFile(binary_folder, "t.rules", binary.bytes());
  auto from_text = testing::FixtureState(text_folder);
  auto from_binary = testing::FixtureState(binary_folder);
  std::unique_ptr<RuleSet> expected = LoadRuleSet(from_text->ClassifierFile(), ".rules");
  std::unique_ptr<RuleSet> actual = LoadRuleSet(from_binary->ClassifierFile(), ".rules");
  ASSERT_NE(expected, nullptr) << from_text->errors.last_message;
  ASSERT_NE(actual, nullptr) << from_binary->errors.last_message;
  testing::ExpectSameRuleSet(*expected, *actual);
}

// An older binary rule holds an error rate in place of Correct and the vote
// weight's bits in place of the prior.
TEST(LoadRuleSet, BinaryErrorRateForm) {
  testing::BinaryWriter binary;
  binary.Int(1).Int(0);
  binary.Int(1).Int(1);
  binary.Int(7).Int(3).Int(1);
  binary.Byte(2).Int(Age).Int(0).Float(12.5f).Int(2);
  // 0.25 is below 1, which marks it as an error rate. The same place in the current form holds
  // Correct, at least 1.
  binary.Int(2).Float(18).Float(0.25f).Int(713);
  std::string folder = testing::MakeTempFolder("cfile");
  WriteFile(folder, "t.rules", binary.bytes());
  auto state = testing::FixtureState(folder);
  std::unique_ptr<RuleSet> ruleset = LoadRuleSet(state->ClassifierFile(), ".rules");
  ASSERT_NE(ruleset, nullptr) << state->errors.last_message;
  ASSERT_EQ(ruleset->RuleCount, 1);
  const Rule& rule = ruleset->Rules[1];
  EXPECT_EQ(rule.Number, 7);
  EXPECT_EQ(rule.TrialNumber, 3);
  EXPECT_EQ(rule.VoteWeight, 713);
  // Correct is worked back from the rate: 20 * 0.75 - 1 = 14. The file has no prior in this form,
  // and 1e38 stands in the field.
  EXPECT_EQ(rule.Correct, (18.0f + 2) * (1 - 0.25f) - 1);
  EXPECT_EQ(rule.Prior, 1e38f);
  EXPECT_EQ(rule.Conditions[1].Outcome, 3);
  EXPECT_EQ(rule.Conditions[1].Cut, 12.5f);
}

// Writing goes to a temporary file that replaces the classifier only when it
// is closed; a run that ends early leaves the previous classifier.
TEST(SaveTree, ReplacesThePreviousFileOnlyAtTheClose) {
  std::string folder = testing::MakeTempFolder("cfile");
  WriteFile(folder, "t.tree", "previous");
  auto count_files = [&] {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) n += entry.is_regular_file();
    return n;
  };
  auto state = testing::FixtureState(folder);
  Tree leaf = Leaf(1, {2, 1});
  SaveTree(state->ClassifierFile(), *leaf, ".tree");
  EXPECT_EQ(ReadFile(folder + "/t.tree"), "previous");
  // The previous classifier and the temporary file beside it.
  EXPECT_EQ(count_files(), 2);
  AbandonClassifierFile(state->ClassifierFile());
  EXPECT_EQ(ReadFile(folder + "/t.tree"), "previous");
  EXPECT_EQ(count_files(), 1);

  // The same state can write again after a file was abandoned.
  SaveTree(state->ClassifierFile(), *leaf, ".tree");
  CloseClassifierFile(state->ClassifierFile());
  EXPECT_EQ(ReadFile(folder + "/t.tree"),
            std::string("id=\"Trevik/Mallo 1.16 2002-04-03\"\nentries=\"1\"\n") +
                "type=\"0\" class=\"yes\" freq=\"2,1\"\n\n");
  EXPECT_EQ(count_files(), 1);

  // A job state given up while writing removes its temporary file too.
  {
    auto other = testing::FixtureState(folder);
    SaveTree(other->ClassifierFile(), *leaf, ".tree");
    EXPECT_EQ(count_files(), 2);
  }
  // The destructor of the state did this; neither Close nor Abandon was called on it.
  EXPECT_EQ(count_files(), 1);
}

// Opening another extension closes the open file with its final newline.
TEST(SaveTree, AnotherExtensionClosesTheOpenFile) {
  std::string folder = testing::MakeTempFolder("cfile");
  auto state = testing::FixtureState(folder);
  Tree leaf = Leaf(2, {0, 1});
  SaveTree(state->ClassifierFile(), *leaf, ".tree");
  SaveTree(state->ClassifierFile(), *leaf, ".tree");  // the same file goes on
  SaveTree(state->ClassifierFile(), *leaf, ".other");
  const std::string body = "type=\"0\" class=\"no\" freq=\"0,1\"\n";
  // Two trees under one header, and entries still says 1: the number comes from the Trials option,
  // not from the saves made.
  EXPECT_EQ(ReadFile(folder + "/t.tree"),
            std::string("id=\"Trevik/Mallo 1.16 2002-04-03\"\nentries=\"1\"\n") + body + body + "\n");
  AbandonClassifierFile(state->ClassifierFile());
  EXPECT_FALSE(std::filesystem::exists(folder + "/t.other"));
}

TEST(SaveTree, UnwritableFolderEndsTheJob) {
  std::string folder = testing::MakeTempFolder("cfile") + "/missing";
  auto state = testing::FixtureState(folder);
  // Collects the report in memory, and the next line sends the errors there, so that the text
  // shown before the job ends can be compared.
  state->report.OpenInMemory();
  state->errors.output = &state->report;
  Tree leaf = Leaf(1, {1, 0});
  EXPECT_THROW(SaveTree(state->ClassifierFile(), *leaf, ".tree"), JobEnded);
  EXPECT_EQ(state->report.memory(), "\n*** cannot open file t.tree for writing: The folder does not exist\n");
  // A failed open must not leave the state marked as writing.
  EXPECT_FALSE(state->classifier_file.IsOpen());
}

// The header never rebuilds the values of the target attribute, even one
// marked as collected.
TEST(LoadTree, HeaderLeavesTheTargetAttributeAlone) {
  std::string folder = testing::MakeTempFolder("cfile");
  WriteFile(folder, "t.tree",
            "id=\"x\"\natt=\"kind\" elts=\"a\",\"b\",\"c\"\nentries=\"1\"\n" + LeafNodeLine);
  std::unique_ptr<testing::CfileState> state =
      testing::ReadNamesText<testing::CfileState>("kind.\nkind: yes, no.\nage: continuous.\n");
  state->folder = folder;
  state->file_stem = "t";
  ASSERT_EQ(state->problem.ClassAttribute, 1);
  // The attribute is made to look as if its values were collected, with room for all three. Being
  // the target is then the one thing left to refuse it; otherwise a, b and c would take the place
  // of the classes.
  state->problem.attributes[1].status |= StatusCollect;
  state->problem.attributes[1].value_limit = 10;
  EXPECT_EQ(LoadTree(state->ClassifierFile(), ".tree"), nullptr);
  EXPECT_EQ(
      state->errors.last_message,
      "File t.tree is incompatible with .names file\n(attribute values not collected from data `kind')");
  EXPECT_EQ(state->problem.ClassNames(), (std::vector<std::string>{"?", "yes", "no"}));
}

}  // namespace
}  // namespace trevik
