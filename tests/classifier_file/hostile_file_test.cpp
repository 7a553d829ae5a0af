// Classifier files that do not suit the names file, or are damaged: each
// row is a valid file with one field overridden, and each must be refused
// with its message, giving no classifier.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "classifier_file/cfile_support.h"
#include "classifier_file/classifier_file.h"
#include "support/test_support.h"

namespace trevik {
namespace {

using testing::Age;
using testing::BinaryWriter;
using testing::Colour;
using testing::Note;

// ------------------------------------------------------------------ text

std::string Q(const std::string& text) { return "\"" + text + "\""; }

// One line of the text format, property by property.
class Line {
 public:
  // Not explicit, so the record functions below can return a braced list of pairs. The order of
  // the list is the order in the file.
  Line(std::initializer_list<std::pair<std::string, std::string>> properties) : properties_(properties) {}

  // `keyword` with `value` as it stands in the file, in its place or last.
  Line With(const std::string& keyword, const std::string& value) const {
    // Works on a copy, so one valid record can serve many rows. The first property with the
    // keyword is changed where it stands, which keeps att ahead of elts; a keyword not found goes
    // to the end of the line.
    Line line = *this;
    for (auto& [k, v] : line.properties_) {
      if (k == keyword) {
        v = value;
        return line;
      }
    }
    line.properties_.emplace_back(keyword, value);
    return line;
  }
  Line Without(const std::string& keyword) const {
    Line line = *this;
    // Drops every property with the keyword. A later With of the same keyword therefore puts it
    // last, not in its old place.
    std::erase_if(line.properties_, [&](const auto& p) { return p.first == keyword; });
    return line;
  }
  // One more property of a keyword the line may hold already.
  Line Plus(const std::string& keyword, const std::string& value) const {
    // Does not look for the keyword first. SubsetLine().Plus("elts", ...) so gives a line with two
    // sets but still forks="1".
    Line line = *this;
    line.properties_.emplace_back(keyword, value);
    return line;
  }
  std::string Text() const {
    std::string text;
    // Values go in as they are, without quotes or escapes, so a row can leave the quotes out on
    // purpose. One blank parts the properties and a newline ends the last, as the reader needs a
    // delimiter after each.
    for (const auto& [k, v] : properties_) text += (text.empty() ? "" : " ") + k + "=" + v;
    return text + "\n";
  }

 private:
  std::vector<std::pair<std::string, std::string>> properties_;
};

// The valid records of a file for CfileNames.
Line IdLine() { return {{"id", Q("Trevik/Mallo 1.16 2002-04-03")}}; }
// Rows replace the count with 0 and 10001, and both must be refused.
Line EntriesLine() { return {{"entries", Q("1")}}; }
// The weights of yes and no, one for each class. The freq rows change their number, sign or size:
// 1e39 is beyond a float by itself, while 3e38 fits and only the sum of two, 6e38, passes the
// limit of about 3.4e38.
Line LeafLine() { return {{"type", Q("0")}, {"class", Q("yes")}, {"freq", Q("1,0")}}; }
// A hard threshold: cut alone, without low, mid and high. There is no freq, so it is a node
// without cases. Three leaf lines have to follow for its N/A, lower and upper branches.
Line ThresholdLine() {
  return {{"type", Q("2")}, {"class", Q("yes")}, {"att", Q("age")}, {"forks", Q("3")}, {"cut", Q("1")}};
}
// Three branches although colour has five values with N/A: fewer branches than values load, while
// none or six are refused.
Line ValueTestLine() {
  return {{"type", Q("1")}, {"class", Q("yes")}, {"att", Q("colour")}, {"forks", Q("3")}};
}
// One branch with one set. The number of elts properties must equal forks, and rows break this
// from both sides, with a fork too many and with a set too many.
Line SubsetLine() {
  return {{"type", Q("3")}, {"class", Q("yes")}, {"att", Q("colour")}, {"forks", Q("1")}, {"elts", Q("red")}};
}
// Announces one rule, so a RuleLine and its ConditionLine have to follow. With rules="0" nothing
// follows, and only the default class is left to refuse.
Line RuleSetLine() { return {{"rules", Q("1")}, {"default", Q("no")}}; }
// These numbers fit together: a lift of 1.2 with 2 of 3 correct means a prior of (2 + 1) / ((3 +
// 2) * 1.2) = 0.5. A lift of 0 would put a zero under that division.
Line RuleLine() {
  return {{"conds", Q("1")}, {"cover", Q("3")}, {"ok", Q("2")}, {"lift", Q("1.2")}, {"class", Q("yes")}};
}
// The property that completes a condition depends on its type: cut and result here, val for a
// value test, elts for a subset test.
Line ConditionLine() { return {{"type", Q("2")}, {"att", Q("age")}, {"cut", Q("1")}, {"result", Q("<")}}; }

// Adds no empty line at the end; TreeFile, HeaderWith and RulesFile do. Rows that need a file to
// stop early call this directly.
std::string Text(const std::vector<Line>& lines) {
  std::string text;
  for (const Line& line : lines) text += line.Text();
  return text;
}

// A file of one classifier: the header, then its lines and the empty line
// after them. `leaves` leaf lines follow a test node's line.
std::string TreeFile(const Line& node, int leaves = 0, const Line& id = IdLine(),
                     const Line& entries = EntriesLine()) {
  // The id and entries lines have defaults, so a header row passes its changed line and leaves the
  // other as it is.
  std::vector<Line> lines{id, entries, node};
  // The number of leaves should suit the forks of the node, even a wrong number. With six forks
  // and six leaves the file is complete, and the number of branches is the only reason left to
  // refuse it.
  for (int i = 0; i < leaves; ++i) lines.push_back(LeafLine());
  return Text(lines) + "\n";
}
// A header with `line` between the id and the entries.
std::string HeaderWith(const Line& line) { return Text({IdLine(), line, EntriesLine(), LeafLine()}) + "\n"; }
// Takes the ruleset, rule and condition lines in file order and adds the header and the closing
// empty line. A row may stop the list early to leave records out.
std::string RulesFile(const std::vector<Line>& lines) {
  std::vector<Line> all{IdLine(), EntriesLine()};
  all.insert(all.end(), lines.begin(), lines.end());
  return Text(all) + "\n";
}
// The usual case of one ruleset with one rule of one condition.
std::string RulesFile(const Line& ruleset, const Line& rule, const Line& condition) {
  return RulesFile({ruleset, rule, condition});
}

// ---------------------------------------------------------------- binary

// Fields of a stored binary file for CfileNames (two classes, so a node
// has three class weights); a row overrides one.
struct BinaryNode {
  // Left at their defaults, the fields make a valid leaf of class yes: one case, no errors and the
  // whole weight in class 1.
  int type = 0;
  int node_class = 1;
  std::vector<float> weights{1, 0, 0, 1, 0};  // case weight, error weight, class weights 0 .. 2
  int att = 0;                                // test nodes: the attribute and the stored branches
  int branches = 0;
  std::vector<float> bounds;           // threshold: cut, low, high, mid
  std::vector<std::vector<int>> sets;  // subset: the stored sets
};
// Fields are given in the order of the struct, so a new field in BinaryNode must be added here in
// its place. Only two branches are stored, as the binary format has none for N/A, and equal bounds
// make the threshold hard.
BinaryNode ThresholdNode() { return {2, 1, {1, 0, 0, 1, 0}, Age, 2, {1, 1, 1, 1}, {}}; }

// Rows give these fields by position, as in {ValueTest, Colour, 0, {}, 5}, so their order must not
// change. The outcome is in stored form, one below the loaded number: 1 is the "<" side of a
// threshold.
struct BinaryCondition {
  int kind = ThresholdTest;
  int att = Age;
  float cut = 1;
  std::vector<int> set;  // subset conditions
  int outcome = 1;
};

// The number of conditions is kept apart from the condition itself, which is written whatever the
// number says. correct is 5, at least 1, so the reader takes the number after it for a prior.
struct BinaryRule {
  int conditions = 1;  // as stored
  BinaryCondition condition;
  int rule_class = 1;
  float cover = 10;
  float correct = 5;
  std::optional<float> prior = 0.5f;  // nothing: a vote weight's bits stand there
  int vote_bits = 0;
};

// The writer comes in by value: the node is added to a copy, and the result holds what the writer
// had before, such as the header, followed by the node. The weights are written as given, so a
// vector with three of them makes a node that is too short.
std::string Bytes(BinaryWriter out, const BinaryNode& node) {
  out.Byte(static_cast<uint8_t>(node.type)).Int(node.node_class);
  for (float w : node.weights) out.Float(w);
  // A leaf ends after its weights; attribute, branch count, bounds and sets are stored for test
  // nodes only.
  if (node.type == LeafNode) return out.bytes();
  out.Int(node.att).Int(node.branches);
  for (float b : node.bounds) out.Float(b);
  for (const std::vector<int>& set : node.sets) {
    uint8_t bits = 0;  // one byte holds a set of colour's four stored values
    // Value v is bit v, and bit 0 stays unused. The set {1, 4} gives 2 + 16 = 18. A value of 5
    // still fits the byte although colour stores only four, which is what the row on values beyond
    // the attribute needs.
    for (int v : set) bits = static_cast<uint8_t>(bits | (1 << v));
    out.Byte(bits);
  }
  return out.bytes();
}

// The number of collected values follows from the list, so this always tells the truth about it.
// Rows with a wrong number or a damaged name build their header from a BinaryWriter.
BinaryWriter Header(int classifiers = 1, std::vector<std::string> size_values = {}) {
  BinaryWriter out;
  out.Int(classifiers).Int(static_cast<int>(size_values.size()));
  for (const std::string& name : size_values) out.Name(name);
  return out;
}

// A tree of one node, its branches' leaves after it (and `padding` zero bytes).
std::string BinaryTree(const BinaryNode& node, size_t padding = 0, BinaryWriter header = Header()) {
  // The header bytes come first because Bytes goes on from the writer it gets.
  std::string bytes = Bytes(header, node);
  // Adds a default leaf for each stored branch, none for a leaf. Sets and bounds are not made up
  // here; the node brings its own.
  for (int b = 0; b < node.branches; ++b) bytes += Bytes(BinaryWriter{}, BinaryNode{});
  // The zero bytes lengthen the file, so that a branch count which is wrong for the attribute is
  // not also more than the rest of the file could hold.
  return bytes + std::string(padding, '\0');
}

// One rule is written whatever rules says. With -1 or 1000 the number then contradicts the file,
// which is what those rows are about.
std::string BinaryRules(const BinaryRule& rule, int rules = 1, int default_class = 1) {
  BinaryWriter out = Header();
  out.Int(rules).Int(default_class);
  // The rule's number, its Trial and its stored number of conditions.
  out.Int(1).Int(0).Int(rule.conditions);
  const BinaryCondition& c = rule.condition;
  out.Byte(static_cast<uint8_t>(c.kind)).Int(c.att).Int(0).Float(c.cut);
  // Only subset conditions carry set bytes. They must stand between the cut and the outcome, or
  // all numbers after them would be read from the wrong place.
  if (c.kind == SubsetTest) {
    uint8_t bits = 0;  // as for a subset node
    for (int v : c.set) bits = static_cast<uint8_t>(bits | (1 << v));
    out.Byte(bits);
  }
  out.Int(c.outcome).Int(rule.rule_class).Float(rule.cover).Float(rule.correct);
  // Both forms take four bytes, so the length of the file does not tell them apart. The reader
  // goes by correct: below 1 it is an error rate, and vote weight bits follow it.
  if (rule.prior) {
    out.Float(*rule.prior);
  } else {
    out.Int(rule.vote_bits);
  }
  return out.bytes();
}

// ------------------------------------------------------------------ rows

struct HostileRow {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores and must
  // be unique within its table. The Text and Binary tables may share a name, as
  // thresholdOnDiscrete does.
  const char* name;
  const char* extension;
  std::string text;
  const char* detail;  // the detail text of IncompatibleClassifier
};

// GoogleTest prints a parameter with this. The name alone keeps the file's content, raw bytes in
// the binary rows, out of the test listing.
std::ostream& operator<<(std::ostream& out, const HostileRow& row) { return out << row.name; }

// Has no members: each test sets up its own folder and state. The two tables below instantiate it,
// one for each format.
class HostileFile : public ::testing::TestWithParam<HostileRow> {};

TEST_P(HostileFile, IsRefused) {
  const HostileRow& row = GetParam();
  std::string folder = testing::MakeTempFolder("cfile");
  testing::WriteFile(folder, std::string("t") + row.extension, row.text);
  auto state = testing::FixtureState(folder);
  // The extension chooses the loader, so a row with .rules is read as a ruleset and one with .tree
  // as a tree.
  bool loaded = std::string(row.extension) == ".tree"
                    ? LoadTree(state->ClassifierFile(), row.extension) != nullptr
                    : LoadRuleSet(state->ClassifierFile(), row.extension) != nullptr;
  EXPECT_FALSE(loaded);
  // Exactly one error: a refusal must not set off further messages while the reader gives up.
  EXPECT_EQ(state->errors.ErrorCount, 1);
  // The message has to name the file with its extension, and to start with this. What follows the
  // bracket is checked separately, as the text after the detail differs from row to row.
  const std::string start = std::string("File t") + row.extension + " is incompatible with .names file\n(";
  EXPECT_EQ(state->errors.last_message.compare(0, start.size(), start), 0) << state->errors.last_message;
  // The bracket before the detail and the backquote after it make the match exact. "bad value"
  // alone would be found in "bad value set" as well; with the backquote it is not.
  EXPECT_NE(state->errors.last_message.find(std::string("(") + row.detail + " `"), std::string::npos)
      << state->errors.last_message;
}

// The valid records themselves load: a row fails for its one field.
TEST(HostileFile, TheValidRecordsLoad) {
  // If one of these did not load, the rows built from it could pass for a reason other than the
  // changed field. The leaf counts suit the forks: three for the threshold and the value test, one
  // for the subset.
  const std::pair<const char*, std::string> files[] = {
      {".tree", TreeFile(LeafLine())},
      {".tree", TreeFile(ThresholdLine(), 3)},
      {".tree", TreeFile(ValueTestLine(), 3)},
      {".tree", TreeFile(SubsetLine(), 1)},
      {".rules", RulesFile(RuleSetLine(), RuleLine(), ConditionLine())},
      {".tree", BinaryTree(BinaryNode{})},
      {".tree", BinaryTree(ThresholdNode())},
      {".rules", BinaryRules(BinaryRule{})},
  };
  for (const auto& [extension, text] : files) {
    SCOPED_TRACE(text);
    std::string folder = testing::MakeTempFolder("cfile");
    testing::WriteFile(folder, std::string("t") + extension, text);
    auto state = testing::FixtureState(folder);
    const bool loaded = std::string(extension) == ".tree"
                            ? LoadTree(state->ClassifierFile(), extension) != nullptr
                            : LoadRuleSet(state->ClassifierFile(), extension) != nullptr;
    EXPECT_TRUE(loaded) << state->errors.last_message;
  }
}

// Gives size, the discrete attribute, one collected value. Rows turn it to attributes that are not
// collected or not usable, or list six values where the names file allows five. It stands above
// the tables because objects of one source file are initialized in order.
const Line EltsLine = Line{{"att", Q("size")}, {"elts", Q("a")}};

// Rows are built so that one check has to refuse them. "10000-04-03" is exactly 11 characters, so
// the whole year falls in the part of the id that is searched for the date. The rows with a subset
// test on age leave elts empty, so that no value name can fail the lookup first. leafWithSets adds
// both att and elts, since a set needs an attribute to look its values up in. Where a count is too
// high, the needed leaves are there.
INSTANTIATE_TEST_SUITE_P(
    Text, HostileFile,
    ::testing::Values(
        // Header
        HostileRow{"year0", ".tree",
                   TreeFile(LeafLine(), 0, IdLine().With("id", Q("Trevik/Mallo 1.16 0000-04-03"))),
                   "bad date"},
        HostileRow{"yearNegative", ".tree",
                   TreeFile(LeafLine(), 0, IdLine().With("id", Q("Trevik/Mallo 1.16 -001-04-03"))),
                   "bad date"},
        HostileRow{"year10000", ".tree",
                   TreeFile(LeafLine(), 0, IdLine().With("id", Q("Trevik/Mallo 1.16 10000-04-03"))),
                   "bad date"},
        HostileRow{"entries0", ".tree",
                   TreeFile(LeafLine(), 0, IdLine(), EntriesLine().With("entries", Q("0"))),
                   "bad number of classifiers"},
        HostileRow{"entries10001", ".tree",
                   TreeFile(LeafLine(), 0, IdLine(), EntriesLine().With("entries", Q("10001"))),
                   "bad number of classifiers"},
        HostileRow{"entriesNotNumber", ".tree",
                   TreeFile(LeafLine(), 0, IdLine(), EntriesLine().With("entries", Q("many"))), "bad value"},
        HostileRow{"entriesUnquoted", ".tree",
                   TreeFile(LeafLine(), 0, IdLine(), EntriesLine().With("entries", "1")), "bad value"},
        HostileRow{"noEntries", ".tree", TreeFile(LeafLine(), 0, IdLine(), Line{{"zork", Q("1")}}),
                   "unknown keyword"},
        HostileRow{"headerEof", ".tree", IdLine().Text(), "unexpected eof"},
        HostileRow{"eltsNotCollected", ".tree", HeaderWith(EltsLine.With("att", Q("colour"))),
                   "attribute values not collected from data"},
        HostileRow{"eltsWithoutAtt", ".tree", HeaderWith(EltsLine.Without("att")),
                   "attribute values not collected from data"},
        HostileRow{"eltsAfterBadAtt", ".tree", HeaderWith(EltsLine.With("att", Q("nosuch"))),
                   "undefined or excluded attribute"},
        HostileRow{"eltsIgnoredAtt", ".tree", HeaderWith(EltsLine.With("att", Q("note"))),
                   "undefined or excluded attribute"},
        HostileRow{"eltsTooMany", ".tree", HeaderWith(EltsLine.With("elts", R"("a","b","c","d","e","f")")),
                   "too many values for attribute"},
        HostileRow{"eltsUnquoted", ".tree", HeaderWith(EltsLine.With("elts", "a")), "bad value"},
        // Tree nodes
        HostileRow{"type4", ".tree", TreeFile(LeafLine().With("type", Q("4"))), "bad node type"},
        HostileRow{"typeNegative", ".tree", TreeFile(LeafLine().With("type", Q("-1"))), "bad node type"},
        HostileRow{"typeUnquoted", ".tree", TreeFile(LeafLine().With("type", "0")), "bad value"},
        HostileRow{"noClass", ".tree", TreeFile(LeafLine().Without("class")), "undefined class"},
        HostileRow{"unknownClass", ".tree", TreeFile(LeafLine().With("class", Q("maybe"))),
                   "undefined class"},
        HostileRow{"unknownAtt", ".tree", TreeFile(ValueTestLine().With("att", Q("nosuch")), 3),
                   "undefined or excluded attribute"},
        HostileRow{"ignoredAtt", ".tree", TreeFile(ValueTestLine().With("att", Q("note")), 3),
                   "undefined or excluded attribute"},
        HostileRow{"unknownKeyword", ".tree", TreeFile(LeafLine().With("colour", Q("red"))),
                   "unknown keyword"},
        HostileRow{"valueTestOnContinuous", ".tree", TreeFile(ValueTestLine().With("att", Q("age")), 3),
                   "test does not suit attribute"},
        HostileRow{"valueTestWithoutAtt", ".tree", TreeFile(ValueTestLine().Without("att"), 3),
                   "test does not suit attribute"},
        HostileRow{"valueTestNoForks", ".tree", TreeFile(ValueTestLine().With("forks", Q("0"))),
                   "bad number of branches"},
        HostileRow{"valueTestTooManyForks", ".tree", TreeFile(ValueTestLine().With("forks", Q("6")), 6),
                   "bad number of branches"},
        HostileRow{"thresholdOnDiscrete", ".tree", TreeFile(ThresholdLine().With("att", Q("colour")), 3),
                   "test does not suit attribute"},
        HostileRow{"thresholdTwoForks", ".tree", TreeFile(ThresholdLine().With("forks", Q("2")), 2),
                   "bad number of branches"},
        HostileRow{"subsetOnContinuous", ".tree",
                   TreeFile(SubsetLine().With("att", Q("age")).With("elts", ""), 1),
                   "test does not suit attribute"},
        HostileRow{"subsetTooFewSets", ".tree", TreeFile(SubsetLine().With("forks", Q("2")), 2),
                   "bad number of branches"},
        HostileRow{"subsetTooManySets", ".tree", TreeFile(SubsetLine().Plus("elts", Q("blue")), 1),
                   "bad number of branches"},
        HostileRow{"subsetUnknownValue", ".tree", TreeFile(SubsetLine().With("elts", R"("red","pink")"), 1),
                   "undefined attribute value"},
        HostileRow{"subsetUnquotedValue", ".tree", TreeFile(SubsetLine().With("elts", "red"), 1),
                   "bad value"},
        HostileRow{"setsOnValueTest", ".tree", TreeFile(SubsetLine().With("type", Q("1")), 1),
                   "bad number of branches"},
        HostileRow{"leafWithForks", ".tree", TreeFile(LeafLine().With("forks", Q("2")), 2),
                   "bad number of branches"},
        HostileRow{"leafWithSets", ".tree",
                   TreeFile(LeafLine().With("att", Q("colour")).With("elts", Q("red"))), "bad value set"},
        HostileRow{"freqTooMany", ".tree", TreeFile(LeafLine().With("freq", Q("1,2,3"))),
                   "bad class distribution"},
        HostileRow{"freqTooFew", ".tree", TreeFile(LeafLine().With("freq", Q("1"))),
                   "bad class distribution"},
        HostileRow{"freqNegative", ".tree", TreeFile(LeafLine().With("freq", Q("-1,2"))),
                   "bad class distribution"},
        HostileRow{"freqNan", ".tree", TreeFile(LeafLine().With("freq", Q("nan,2"))),
                   "bad class distribution"},
        HostileRow{"freqInfinite", ".tree", TreeFile(LeafLine().With("freq", Q("1e39,2"))),
                   "bad class distribution"},
        HostileRow{"freqSumInfinite", ".tree", TreeFile(LeafLine().With("freq", Q("3e38,3e38"))),
                   "bad class distribution"},
        HostileRow{"freqNotNumber", ".tree", TreeFile(LeafLine().With("freq", Q("a,b"))),
                   "bad class distribution"},
        HostileRow{"cutNan", ".tree", TreeFile(ThresholdLine().With("cut", Q("nan")), 3), "bad value"},
        HostileRow{"highInfinite", ".tree", TreeFile(ThresholdLine().With("high", Q("inf")), 3), "bad value"},
        HostileRow{"branchesMissing", ".tree", TreeFile(ThresholdLine(), 1), "unexpected eof"},
        HostileRow{"lineWithoutNewline", ".tree", Text({IdLine(), EntriesLine()}) + R"(type="0" class="yes")",
                   "unexpected eof"},
        HostileRow{"overlongKeyword", ".tree",
                   TreeFile(LeafLine().With("classclassclassclassclass", Q("yes"))), "unexpected eof"},
        // Rulesets
        HostileRow{"rulesNegative", ".rules", RulesFile({RuleSetLine().With("rules", Q("-1"))}),
                   "bad number of rules"},
        HostileRow{"rulesHuge", ".rules",
                   RulesFile({RuleSetLine().With("rules", Q("999999999")), RuleLine()}),
                   "bad number of rules"},
        HostileRow{"rulesMissing", ".rules", RulesFile({RuleSetLine().Without("rules")}),
                   "bad number of rules"},
        HostileRow{"defaultMissing", ".rules",
                   RulesFile({RuleSetLine().Without("default").With("rules", Q("0"))}), "undefined class"},
        HostileRow{"defaultUnknown", ".rules", RulesFile({RuleSetLine().With("default", Q("maybe"))}),
                   "undefined class"},
        HostileRow{"rulesUnknownKeyword", ".rules",
                   RulesFile({RuleSetLine().Without("default").With("dflt", Q("no"))}), "unknown keyword"},
        HostileRow{"ruleClassMissing", ".rules",
                   RulesFile(RuleSetLine(), RuleLine().Without("class"), ConditionLine()), "undefined class"},
        HostileRow{"condsZero", ".rules",
                   RulesFile(RuleSetLine(), RuleLine().With("conds", Q("0")), ConditionLine()),
                   "bad number of conditions"},
        HostileRow{"condsHuge", ".rules",
                   RulesFile(RuleSetLine(), RuleLine().With("conds", Q("100001")), ConditionLine()),
                   "bad number of conditions"},
        HostileRow{"condsMissing", ".rules",
                   RulesFile(RuleSetLine(), RuleLine().Without("conds"), ConditionLine()),
                   "bad number of conditions"},
        HostileRow{"coverNegative", ".rules",
                   RulesFile(RuleSetLine(), RuleLine().With("cover", Q("-3")), ConditionLine()),
                   "bad rule statistics"},
        HostileRow{"liftZero", ".rules",
                   RulesFile(RuleSetLine(), RuleLine().With("lift", Q("0")), ConditionLine()),
                   "bad rule statistics"},
        HostileRow{"okNan", ".rules",
                   RulesFile(RuleSetLine(), RuleLine().With("ok", Q("nan")), ConditionLine()), "bad value"},
        HostileRow{"ruleClassUnknown", ".rules",
                   RulesFile(RuleSetLine(), RuleLine().With("class", Q("maybe")), ConditionLine()),
                   "undefined class"},
        HostileRow{"conditionType0", ".rules",
                   RulesFile(RuleSetLine(), RuleLine(), ConditionLine().With("type", Q("0"))),
                   "bad condition type"},
        HostileRow{"conditionType4", ".rules",
                   RulesFile(RuleSetLine(), RuleLine(), ConditionLine().With("type", Q("4"))),
                   "bad condition type"},
        HostileRow{"conditionTypeMissing", ".rules",
                   RulesFile(RuleSetLine(), RuleLine(), ConditionLine().Without("type")),
                   "bad condition type"},
        HostileRow{
            "valueConditionOnContinuous", ".rules",
            RulesFile(RuleSetLine(), RuleLine(), Line{{"type", Q("1")}, {"att", Q("age")}, {"val", Q("3")}}),
            "test does not suit attribute"},
        HostileRow{"valueConditionWithoutVal", ".rules",
                   RulesFile(RuleSetLine(), RuleLine(), Line{{"type", Q("1")}, {"att", Q("colour")}}),
                   "test does not suit attribute"},
        HostileRow{"thresholdConditionOnDiscrete", ".rules",
                   RulesFile(RuleSetLine(), RuleLine(), ConditionLine().With("att", Q("colour"))),
                   "test does not suit attribute"},
        HostileRow{"subsetConditionWithoutElts", ".rules",
                   RulesFile(RuleSetLine(), RuleLine(),
                             Line{{"type", Q("3")}, {"att", Q("colour")}, {"val", Q("red")}}),
                   "test does not suit attribute"},
        HostileRow{
            "subsetConditionOnContinuous", ".rules",
            RulesFile(RuleSetLine(), RuleLine(), Line{{"type", Q("3")}, {"att", Q("age")}, {"elts", ""}}),
            "test does not suit attribute"},
        HostileRow{"conditionUnknownValue", ".rules",
                   RulesFile(RuleSetLine(), RuleLine(),
                             Line{{"type", Q("1")}, {"att", Q("colour")}, {"val", Q("pink")}}),
                   "undefined attribute value"},
        HostileRow{
            "conditionIgnoredAtt", ".rules",
            RulesFile(RuleSetLine(), RuleLine(), Line{{"type", Q("1")}, {"att", Q("note")}, {"val", Q("x")}}),
            "undefined or excluded attribute"},
        HostileRow{"conditionsMissing", ".rules", RulesFile({RuleSetLine(), RuleLine()}), "unexpected eof"},
        HostileRow{"rulesMissingAtEnd", ".rules",
                   RulesFile({RuleSetLine().With("rules", Q("2")), RuleLine(), ConditionLine()}),
                   "unexpected eof"}),
    [](const ::testing::TestParamInfo<HostileRow>& info) { return std::string(info.param.name); });

// Returns stored fields, unlike testing::Leaf, which makes a Tree. The weights stay the same
// whatever the class, so Leaf(0) and Leaf(3) differ from a valid leaf in the class number alone.
BinaryNode Leaf(int node_class, std::vector<float> weights = {1, 0, 0, 1, 0}) {
  BinaryNode node;
  node.node_class = node_class;
  node.weights = std::move(weights);
  return node;
}
// Bounds and sets stay empty. A row built from this must therefore be refused by the type, the
// attribute or the number of branches, which come before them, or fill them in itself.
BinaryNode Test(int type, int att, int branches) {
  BinaryNode node;
  node.type = type;
  node.att = att;
  node.branches = branches;
  return node;
}
// Puts one condition into an otherwise valid rule, so that a refusal can only come from the
// condition.
BinaryRule RuleWith(BinaryCondition condition) {
  BinaryRule rule;
  rule.condition = condition;
  return rule;
}

// Counts and lengths are the main subject here, as a binary file can state any number. In
// valueCountBeyondFile five names are within the limit of size, but only four bytes are left to
// hold them. nameBeyondFile promises 1000 bytes and has three. Stored outcomes count from 0, so a
// threshold allows 0 to 2 and colour 0 to 4; the rows try 3 and 5, the first numbers past the end.
INSTANTIATE_TEST_SUITE_P(
    Binary, HostileFile,
    ::testing::Values(
        HostileRow{"empty", ".tree", "", "unexpected eof"},
        HostileRow{"classifiers0", ".tree", BinaryTree(BinaryNode{}, 0, Header(0)),
                   "bad number of classifiers"},
        HostileRow{"classifiersNegative", ".tree", BinaryTree(BinaryNode{}, 0, Header(-5)),
                   "bad number of classifiers"},
        HostileRow{"valuesTooMany", ".tree",
                   BinaryTree(BinaryNode{}, 0, Header(1, {"a", "b", "c", "d", "e", "f"})),
                   "too many values for attribute"},
        HostileRow{"valuesNegative", ".tree", BinaryWriter().Int(1).Int(-1).bytes(),
                   "too many values for attribute"},
        HostileRow{"valueCountBeyondFile", ".tree", BinaryWriter().Int(1).Int(5).Int(2).bytes(),
                   "too many values for attribute"},
        HostileRow{"nameBeyondFile", ".tree", BinaryWriter().Int(1).Int(1).Int(1000).bytes() + "abc",
                   "unexpected eof"},
        HostileRow{"nameNegative", ".tree", BinaryWriter().Int(1).Int(1).Int(-4).Int(0).bytes(),
                   "unexpected eof"},
        HostileRow{"nodeType9", ".tree", BinaryTree(Test(9, 0, 0)), "bad node type"},
        HostileRow{"class0", ".tree", BinaryTree(Leaf(0)), "undefined class"},
        HostileRow{"class3", ".tree", BinaryTree(Leaf(3)), "undefined class"},
        HostileRow{"freqNegative", ".tree", BinaryTree(Leaf(1, {1, 0, 0, -1, 0})), "bad value"},
        HostileRow{"weightNan", ".tree", BinaryTree(Leaf(1, {NAN, 0, 0, 1, 0})), "bad value"},
        HostileRow{"shortNode", ".tree", BinaryTree(Leaf(1, {1, 0, 0})), "unexpected eof"},
        HostileRow{"att0", ".tree", BinaryTree(Test(ValueTest, 0, 1)), "undefined or excluded attribute"},
        HostileRow{"att99", ".tree", BinaryTree(Test(ValueTest, 99, 1)), "undefined or excluded attribute"},
        HostileRow{"attIgnored", ".tree", BinaryTree(Test(ValueTest, Note, 1)),
                   "undefined or excluded attribute"},
        HostileRow{"valueTestOnContinuous", ".tree", BinaryTree(Test(ValueTest, Age, 1)),
                   "test does not suit attribute"},
        HostileRow{"valueTestTooManyBranches", ".tree", BinaryTree(Test(ValueTest, Colour, 5), 400),
                   "bad number of branches"},
        HostileRow{"branchesBeyondFile", ".tree", Bytes(Header(), Test(SubsetTest, Colour, 1000000)),
                   "bad number of branches"},
        HostileRow{"thresholdOneBranch", ".tree", BinaryTree(Test(ThresholdTest, Age, 1), 400),
                   "bad number of branches"},
        HostileRow{"thresholdOnDiscrete", ".tree", BinaryTree(Test(ThresholdTest, Colour, 2)),
                   "test does not suit attribute"},
        HostileRow{"cutInfinite", ".tree", BinaryTree([] {
                     BinaryNode node = ThresholdNode();
                     // bounds[0] is the cut; low, high and mid stay at 1. The type, attribute and
                     // branch count are those of the valid threshold.
                     node.bounds[0] = INFINITY;
                     return node;
                   }()),
                   "bad value"},
        HostileRow{"subsetValueBeyondAttribute", ".tree", BinaryTree([] {
                     BinaryNode node = Test(SubsetTest, Colour, 1);
                     // One set for one branch, so the count is right. Value 5 sets bit 5, inside
                     // the stored byte but past the four values that colour stores.
                     node.sets = {{5}};
                     return node;
                   }()),
                   "bad value set"},
        HostileRow{"rulesNegative", ".rules", BinaryRules(BinaryRule{}, -1), "bad number of rules"},
        HostileRow{"rulesBeyondFile", ".rules", BinaryRules(BinaryRule{}, 1000), "bad number of rules"},
        HostileRow{"defaultClass0", ".rules", BinaryRules(BinaryRule{}, 1, 0), "undefined class"},
        HostileRow{"condsZero", ".rules", BinaryRules([] {
                     BinaryRule rule;
                     // The condition's bytes are still written after the zero, so the file is not
                     // short and the number itself has to be refused.
                     rule.conditions = 0;
                     return rule;
                   }()),
                   "bad number of conditions"},
        HostileRow{"conditionKind4", ".rules", BinaryRules(RuleWith({4, Age, 1, {}, 1})),
                   "bad condition type"},
        HostileRow{"conditionOutcomeBeyondValues", ".rules",
                   BinaryRules(RuleWith({ValueTest, Colour, 0, {}, 5})), "bad value"},
        HostileRow{"thresholdOutcome3", ".rules", BinaryRules(RuleWith({ThresholdTest, Age, 0, {}, 3})),
                   "bad value"},
        HostileRow{"voteWeightBits", ".rules", BinaryRules([] {
                     BinaryRule rule;
                     // Below 1, so the reader takes it for an error rate and the next four bytes
                     // for vote weight bits.
                     rule.correct = 0.5f;
                     rule.prior.reset();
                     // A vote weight is 1000 * (Correct + 1) / (Cover + 2), which stays below 1000
                     // as long as Correct is not above Cover. 5000 cannot come from such a rule.
                     rule.vote_bits = 5000;
                     return rule;
                   }()),
                   "bad rule statistics"},
        HostileRow{"priorZero", ".rules", BinaryRules([] {
                     BinaryRule rule;
                     // correct keeps its default of 5, so this number is read as the prior. The
                     // lift divides by it, and a zero would leave the rule without a finite lift.
                     rule.prior = 0;
                     return rule;
                   }()),
                   "bad rule statistics"}),
    [](const ::testing::TestParamInfo<HostileRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace trevik
