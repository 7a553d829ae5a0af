/*
 * Shared helpers for the classifier-file tests. They build a small problem from names text, put
 * trees together by hand, compare trees and rulesets part by part, look for structural faults, and
 * lay out binary records byte by byte. Tables of class frequencies, branches, rules and conditions
 * count from 1 and leave slot 0 as filler, so n entries take n + 1 slots. The comparing helpers
 * report through gtest, whereas TreeFault and RuleSetFault return a few words for the first fault
 * they meet, or an empty string.
 */
#include "classifier_file/cfile_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "support/input_support.h"

namespace trevik::testing {

// Names with quotes and backslashes are there on purpose, as they are what quoting and escaping
// can get wrong. Once C++ has read the literal, the third line holds one quote and two
// backslashes.
const char* const CfileNames =
    "yes, no.\n"
    "age: continuous.\n"
    "we\"ird\\\\name: continuous.\n"
    "colour: red, green, blue, q\"uote.\n"
    "size: discrete 5.\n"
    "note: ignore.\n";

// The job date is fixed, so nothing derived from it changes with the day of the run. The values of
// size are not filled in here; a test that needs them calls CollectSizeValues as well.
std::unique_ptr<testing::CfileState> FixtureState(const std::string& folder) {
  std::unique_ptr<testing::CfileState> state = ReadNamesText<testing::CfileState>(CfileNames);
  state->folder = folder;
  state->file_stem = "t";
  state->job_year = 2002;
  state->job_month = 4;
  state->job_day = 3;
  return state;
}

void CollectSizeValues(Problem& problem) {
  // Slot 1 is left as it is. The count of 3 makes slot 3 the last value in range, so "<other>" in
  // slot 4 lies just past it and SetFault reports a set that contains 4.
  Attribute& size = problem.attributes[Size];
  size.value_names[2] = "sm\"all";
  size.value_names[3] = "la\\rge";
  size.value_names[4] = "<other>";
  size.value_count = 3;
}

// Takes the frequencies from class 1 on and derives both weights from them. Leaf(1, {3, 1}) gets
// freq {0, 3, 1}, case_weight 4 and error_weight 4 - 3 = 1.
Tree Leaf(int node_class, std::vector<float> freq) {
  auto node = std::make_unique<TreeNode>();
  node->node_class = node_class;
  node->freq.assign(freq.size() + 1, 0.0f);
  for (size_t c = 0; c < freq.size(); ++c) {
    node->freq[c + 1] = freq[c];
    node->case_weight += freq[c];
  }
  // Must come before the next statement, which indexes freq by class: with an empty list the table
  // has only slot 0 so far.
  if (freq.empty()) node->freq.assign(3, 0.0f);  // two classes
  node->error_weight = node->case_weight - node->freq[node_class];
  return node;
}

// Starts as a leaf so that the weights come out the same way, then gets its test. Takes ownership
// of the branches and moves them to slots 1 and up. Cut bounds or value sets are left for the
// caller to fill in.
Tree TestNode(uint8_t type, int node_class, std::vector<float> freq, int att, std::vector<Tree> branches) {
  Tree node = Leaf(node_class, std::move(freq));
  node->type = type;
  node->att = att;
  node->forks = static_cast<int>(branches.size());
  node->branches.resize(branches.size() + 1);
  for (size_t b = 0; b < branches.size(); ++b) node->branches[b + 1] = std::move(branches[b]);
  return node;
}

ValueSet Values(int value_count, std::initializer_list<int> values) {
  ValueSet set = MakeValueSet(value_count);
  for (int v : values) SetBit(set, v);
  return set;
}

// Walks both trees together, comparing floats exactly. The path, such as "/2/1", names the branch
// in a failure. A failed ASSERT leaves just the current call, so the siblings are still compared.
void ExpectSameTree(const TreeNode& expected, const TreeNode& actual, bool skip_empty_freq,
                    const std::string& path) {
  SCOPED_TRACE(path);
  EXPECT_EQ(expected.type, actual.type);
  EXPECT_EQ(expected.node_class, actual.node_class);
  EXPECT_EQ(expected.case_weight, actual.case_weight);
  EXPECT_EQ(expected.error_weight, actual.error_weight);
  // For a node that no case reached, the caller can choose to ignore how its frequencies are
  // stored.
  if (!(skip_empty_freq && expected.case_weight == 0)) {
    EXPECT_EQ(expected.freq, actual.freq);
  }
  EXPECT_EQ(expected.att, actual.att);
  ASSERT_EQ(expected.forks, actual.forks);
  if (expected.type == ThresholdTest) {
    EXPECT_EQ(expected.cut, actual.cut);
    EXPECT_EQ(expected.low, actual.low);
    EXPECT_EQ(expected.mid, actual.mid);
    EXPECT_EQ(expected.high, actual.high);
  }
  if (expected.type == SubsetTest) {
    ASSERT_EQ(expected.elts.size(), actual.elts.size());
    for (int b = 1; b <= expected.forks; ++b) EXPECT_EQ(expected.elts[b], actual.elts[b]) << "set " << b;
  }
  if (expected.IsLeaf()) return;
  ASSERT_EQ(expected.branches.size(), actual.branches.size());
  for (int b = 1; b <= expected.forks; ++b) {
    // Checked before the recursive call, which dereferences the pointer.
    ASSERT_NE(actual.branches[b], nullptr);
    ExpectSameTree(*expected.branches[b], *actual.branches[b], skip_empty_freq,
                   path + "/" + std::to_string(b));
  }
}

void ExpectSameRuleSet(const RuleSet& expected, const RuleSet& actual) {
  EXPECT_EQ(expected.DefaultClass, actual.DefaultClass);
  ASSERT_EQ(expected.RuleCount, actual.RuleCount);
  // The loop below indexes up to RuleCount, so the table size has to be settled first.
  ASSERT_EQ(actual.Rules.size(), static_cast<size_t>(actual.RuleCount) + 1);
  for (int r = 1; r <= expected.RuleCount; ++r) {
    SCOPED_TRACE("rule " + std::to_string(r));
    const Rule& e = expected.Rules[r];
    const Rule& a = actual.Rules[r];
    EXPECT_EQ(e.Number, a.Number);
    EXPECT_EQ(e.TrialNumber, a.TrialNumber);
    EXPECT_EQ(e.Class, a.Class);
    EXPECT_EQ(e.Cover, a.Cover);
    EXPECT_EQ(e.Correct, a.Correct);
    // The tolerance is relative: a Prior of 0.25 may be off by 0.0000025, and a Prior of 0 has to
    // match exactly.
    EXPECT_NEAR(e.Prior, a.Prior, 1e-5 * std::fabs(e.Prior));
    EXPECT_EQ(e.VoteWeight, a.VoteWeight);
    ASSERT_EQ(e.ConditionCount, a.ConditionCount);
    ASSERT_EQ(a.Conditions.size(), static_cast<size_t>(a.ConditionCount) + 1);
    for (int d = 1; d <= e.ConditionCount; ++d) {
      SCOPED_TRACE("condition " + std::to_string(d));
      const Condition& ec = e.Conditions[d];
      const Condition& ac = a.Conditions[d];
      EXPECT_EQ(ec.Kind, ac.Kind);
      EXPECT_EQ(ec.TestAtt, ac.TestAtt);
      EXPECT_EQ(ec.Outcome, ac.Outcome);
      // For outcome 1 the cut is left out of the comparison, so the two conditions may differ
      // there.
      if (ec.Kind == ThresholdTest && ec.Outcome != 1) {
        EXPECT_EQ(ec.Cut, ac.Cut);
      }
      if (ec.Kind == SubsetTest) {
        EXPECT_EQ(ec.Subset, ac.Subset);
      }
    }
  }
}

namespace {

// A set holds bits 0 to value_count, hence value_count / 8 + 1 bytes: 3 values need one byte, 8
// values need two. Bit 0 and the spare bits above value_count must be clear.
std::string SetFault(const ValueSet& set, const Attribute& attribute) {
  if (set.size() != static_cast<size_t>(attribute.value_count / 8 + 1)) return "value set size";
  for (size_t v = 0; v < set.size() * 8; ++v) {
    if (InSet(set, static_cast<int>(v)) && (v < 1 || static_cast<int>(v) > attribute.value_count)) {
      return "value " + std::to_string(v) + " outside the attribute";
    }
  }
  return "";
}

bool Finite(float x) { return std::isfinite(x); }

}  // namespace

// Keeps its own stack of nodes to visit, so a very deep tree does not use up the call stack. Each
// node is checked before its children are added.
std::string TreeFault(const testing::CfileState& state, const TreeNode& tree) {
  const Problem& problem = state.problem;
  std::vector<const TreeNode*> pending{&tree};
  while (!pending.empty()) {
    const TreeNode& node = *pending.back();
    pending.pop_back();
    if (node.type > SubsetTest) return "type";
    if (node.node_class < 1 || node.node_class > problem.ClassCount) return "class";
    if (node.freq.size() != static_cast<size_t>(problem.ClassCount) + 1) return "freq size";
    for (float f : node.freq) {
      if (!Finite(f) || f < 0) return "freq value";
    }
    if (!Finite(node.case_weight) || node.case_weight < 0 || !Finite(node.error_weight)) return "weights";
    if (node.IsLeaf()) {
      if (node.forks != 0) return "leaf with branches";
      continue;
    }
    // Has to precede the lookup in attributes, which uses att as an index.
    if (node.att < 1 || node.att > problem.AttributeCount) return "att";
    const Attribute& attribute = problem.attributes[node.att];
    if (attribute.status & StatusIgnore) return "ignored att";
    if (node.branches.size() != static_cast<size_t>(node.forks) + 1 || node.forks < 1) return "branch table";
    switch (node.type) {
      case ValueTest:
        if (!attribute.IsDiscrete() || node.forks > attribute.value_count) return "value test";
        break;
      case ThresholdTest:
        if (!attribute.IsContinuous() || node.forks != 3) return "threshold test";
        if (!Finite(node.cut) || !Finite(node.low) || !Finite(node.mid) || !Finite(node.high))
          return "bounds";
        break;
      // Leaves and types above SubsetTest have been dealt with already, so this is the subset
      // test.
      default:
        if (!attribute.IsDiscrete() || node.elts.size() != static_cast<size_t>(node.forks) + 1)
          return "subset test";
        for (int b = 1; b <= node.forks; ++b) {
          std::string fault = SetFault(node.elts[b], attribute);
          if (!fault.empty()) return fault;
        }
        break;
    }
    for (int b = 1; b <= node.forks; ++b) {
      if (node.branches[b] == nullptr) return "missing branch";
      pending.push_back(node.branches[b].get());
    }
  }
  return "";
}

std::string RuleSetFault(const testing::CfileState& state, const RuleSet& ruleset) {
  const Problem& problem = state.problem;
  if (ruleset.DefaultClass < 1 || ruleset.DefaultClass > problem.ClassCount) return "default class";
  // The sign is tested by itself because -1 converted to size_t plus 1 wraps to 0, which would
  // match an empty table. A count of 0 is accepted: the default class then stands alone.
  if (ruleset.RuleCount < 0 || ruleset.Rules.size() != static_cast<size_t>(ruleset.RuleCount) + 1)
    return "rules";
  for (int r = 1; r <= ruleset.RuleCount; ++r) {
    const Rule& rule = ruleset.Rules[r];
    if (rule.Class < 1 || rule.Class > problem.ClassCount) return "rule class";
    if (!Finite(rule.Cover) || rule.Cover < 0 || !Finite(rule.Correct)) return "rule statistics";
    // Unlike a ruleset without rules, a rule without conditions counts as a fault.
    if (rule.ConditionCount < 1 || rule.Conditions.size() != static_cast<size_t>(rule.ConditionCount) + 1) {
      return "conditions";
    }
    for (int d = 1; d <= rule.ConditionCount; ++d) {
      const Condition& condition = rule.Conditions[d];
      if (condition.TestAtt < 1 || condition.TestAtt > problem.AttributeCount) return "condition att";
      const Attribute& attribute = problem.attributes[condition.TestAtt];
      if (attribute.status & StatusIgnore) return "ignored att";
      switch (condition.Kind) {
        case ValueTest:
          if (!attribute.IsDiscrete() || condition.Outcome < 1 || condition.Outcome > attribute.value_count) {
            return "value condition";
          }
          break;
        case ThresholdTest:
          if (!attribute.IsContinuous() || !Finite(condition.Cut)) return "threshold condition";
          break;
        // The braces give fault a scope of its own; without them the jump to default would cross
        // its initialisation, which C++ does not allow.
        case SubsetTest: {
          if (!attribute.IsDiscrete()) return "subset condition";
          std::string fault = SetFault(condition.Subset, attribute);
          if (!fault.empty()) return fault;
          break;
        }
        default:
          return "condition kind";
      }
    }
  }
  return "";
}

// Writes the low byte first whatever the machine's byte order: 258 becomes 02 01 00 00. Shifting
// the unsigned copy keeps negative numbers well defined.
BinaryWriter& BinaryWriter::Int(int32_t n) {
  uint32_t bits = static_cast<uint32_t>(n);
  for (int i = 0; i < 4; ++i) bytes_ += static_cast<char>((bits >> (8 * i)) & 0xFF);
  return *this;
}

BinaryWriter& BinaryWriter::Float(float x) {
  int32_t n;
  // Copies the bit pattern instead of converting the value: 1.0f goes out as 00 00 80 3F.
  std::memcpy(&n, &x, sizeof n);
  return Int(n);
}

BinaryWriter& BinaryWriter::Byte(uint8_t b) {
  bytes_ += static_cast<char>(b);
  return *this;
}

BinaryWriter& BinaryWriter::Name(const std::string& name) {
  // The length includes the closing zero byte, so "abc" is written as 4 followed by four bytes.
  Int(static_cast<int32_t>(name.size()) + 1);
  bytes_ += name;
  bytes_ += '\0';
  return *this;
}

BinaryWriter& BinaryWriter::Set(std::initializer_list<int> values, int stored_values) {
  // The size comes from stored_values, not from the values listed, so none of them may lie beyond
  // the last byte. Set({1, 3}, 3) writes the single byte 0A.
  std::string set(static_cast<size_t>(stored_values / 8 + 1), '\0');
  for (int v : values) set[v / 8] = static_cast<char>(set[v / 8] | (1 << (v % 8)));
  bytes_ += set;
  return *this;
}

// Writes no count in front; a record that needs one has to add it with Int.
BinaryWriter& BinaryWriter::Floats(std::initializer_list<float> xs) {
  for (float x : xs) Float(x);
  return *this;
}

}  // namespace trevik::testing
