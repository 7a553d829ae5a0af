#include "support/rules_support.h"

#include <utility>

#include "tree/classify.h"

namespace trevik::rules_testing {

std::unique_ptr<RulesState> NewRulesState(const std::vector<std::string>& classes) {
  auto state = std::make_unique<RulesState>();
  Problem& problem = state->problem;
  problem.class_list = {"?"};
  for (const std::string& name : classes) problem.class_list.push_back(name);
  problem.ClassCount = static_cast<int>(classes.size());
  state->report.OpenInMemory();
  state->errors.output = &state->report;
  return state;
}

int AddDiscrete(RulesState& state, const std::string& name, const std::vector<std::string>& values,
                bool ordered) {
  Problem& problem = state.problem;
  Attribute att;
  att.name = name;
  att.value_names = {"", "N/A"};
  for (const std::string& v : values) att.value_names.push_back(v);
  att.value_count = static_cast<int>(att.value_names.size()) - 1;
  if (ordered) att.status = StatusOrdered;
  problem.attributes.push_back(std::move(att));
  ++problem.AttributeCount;
  if (problem.attributes.back().value_count > problem.max_value_count) {
    problem.max_value_count = problem.attributes.back().value_count;
  }
  return problem.AttributeCount;
}

int AddContinuous(RulesState& state, const std::string& name) {
  Attribute att;
  att.name = name;
  state.problem.attributes.push_back(std::move(att));
  return ++state.problem.AttributeCount;
}

Case AddCase(RulesState& state, const std::vector<AttValue>& slots, int case_class, float weight) {
  Problem& problem = state.problem;
  problem.store.SetSlotsPerCase(problem.AttributeCount);
  Case c = problem.store.NewCaseRecord();
  CaseClass(c) = case_class;
  CaseWeight(c) = weight;
  for (int a = 1; a <= problem.AttributeCount && a <= static_cast<int>(slots.size()); ++a)
    c[a] = slots[a - 1];
  problem.cases.push_back(c);
  CaseNumber(c) = static_cast<int32_t>(problem.cases.size() - 1);
  problem.CaseCount = static_cast<int>(problem.cases.size());
  return c;
}

Tree Leaf() { return std::make_unique<TreeNode>(); }

namespace {

Tree TestNode(NodeType type, int att, std::vector<Tree> branches) {
  Tree node = std::make_unique<TreeNode>();
  node->type = type;
  node->att = att;
  AddBranches(*node, static_cast<int>(branches.size()));
  // Branches count from 1 in the node and from 0 in the argument.
  for (size_t i = 0; i < branches.size(); ++i) node->branches[i + 1] = std::move(branches[i]);
  return node;
}

// The branch a case takes at a test node, or 0 when its value is unknown.
int BranchOf(const TreeNode& node, Case c) {
  const AttValue v = c[node.att];
  if (IsUnknown(v)) return 0;
  switch (node.type) {
    case ValueTest:
      return ValueNumber(v) <= node.forks ? ValueNumber(v) : 0;
    case ThresholdTest:
      // Not applicable is checked before the number is compared. With a cut of 2.5, a value of 2.5
      // takes branch 2 and 3 takes branch 3.
      if (IsNotApplicable(v)) return 1;
      return v.continuous <= node.cut ? 2 : 3;
    case SubsetTest:
      // Sets are searched in branch order, so a value in two sets takes the lower branch, and one
      // in no set gives 0.
      for (int i = 1; i <= node.forks; ++i) {
        if (InSet(node.elts[i], ValueNumber(v))) return i;
      }
      return 0;
    default:
      return 0;
  }
}

void Tally(const RulesState& state, TreeNode& node, const std::vector<Case>& cases, int parent_class) {
  const int classes = state.problem.ClassCount;
  node.freq.assign(static_cast<size_t>(classes) + 1, 0);
  node.case_weight = 0;
  for (Case c : cases) {
    node.freq[CaseClass(c)] += CaseWeight(c);
    node.case_weight += CaseWeight(c);
  }
  node.node_class = parent_class;
  if (node.case_weight > 0) {
    node.node_class = 1;
    for (int k = 2; k <= classes; ++k) {
      if (node.freq[k] > node.freq[node.node_class]) node.node_class = k;
    }
  }
  node.error_weight = node.case_weight - node.freq[node.node_class];
  if (node.IsLeaf()) return;
  for (int i = 1; i <= node.forks; ++i) {
    std::vector<Case> reaching;
    for (Case c : cases) {
      if (BranchOf(node, c) == i) reaching.push_back(c);
    }
    Tally(state, *node.branches[i], reaching, node.node_class);
  }
}

}  // namespace

Tree ValueTestNode(int att, std::vector<Tree> branches) {
  return TestNode(ValueTest, att, std::move(branches));
}

Tree ThresholdNode(int att, float cut, Tree na, Tree low, Tree high) {
  std::vector<Tree> branches;
  branches.push_back(std::move(na));
  branches.push_back(std::move(low));
  branches.push_back(std::move(high));
  Tree node = TestNode(ThresholdTest, att, std::move(branches));
  node->cut = node->low = node->high = cut;
  return node;
}

Tree SubsetNode(int att, std::vector<ValueSet> sets, std::vector<Tree> branches) {
  Tree node = TestNode(SubsetTest, att, std::move(branches));
  // Entry 0 stays unused so that set i belongs to branch i. BranchOf reads a set for each fork, so
  // there must be as many sets as branches.
  node->elts.resize(1);
  for (ValueSet& set : sets) node->elts.push_back(std::move(set));
  return node;
}

ValueSet Values(int value_count, const std::vector<int>& values) {
  ValueSet set = MakeValueSet(value_count);
  for (int v : values) SetBit(set, v);
  return set;
}

void TallyTree(const RulesState& state, TreeNode& tree) {
  std::vector<Case> all(state.problem.cases.begin(), state.problem.cases.begin() + state.problem.CaseCount);
  Tally(state, tree, all, 1);
}

Rule MakeRule(RulesState& state, int rule_class, std::vector<Condition> conditions) {
  Rule rule;
  rule.Class = rule_class;
  rule.ConditionCount = static_cast<int>(conditions.size());
  rule.Conditions.resize(1);
  for (Condition& c : conditions) rule.Conditions.push_back(std::move(c));
  double cover = 0, correct = 0, freq = 0;
  for (int i = 0; i < state.problem.CaseCount; ++i) {
    Case c = state.problem.cases[i];
    if (CaseClass(c) == rule_class) freq += CaseWeight(c);
    if (!RuleFires(state.RuleClassify(), rule, c)) continue;
    cover += CaseWeight(c);
    if (CaseClass(c) == rule_class) correct += CaseWeight(c);
  }
  rule.Cover = static_cast<float>(cover);
  rule.Correct = static_cast<float>(correct);
  rule.Prior = static_cast<float>(freq / state.problem.CaseCount);
  rule.VoteWeight = static_cast<int>((rule.Correct + 1) * 1000 / (rule.Cover + 2) + 0.5);
  return rule;
}

Condition ThresholdCondition(int att, float cut, int outcome) {
  Condition c;
  c.Kind = ThresholdTest;
  c.TestAtt = att;
  c.Cut = cut;
  c.Outcome = outcome;
  return c;
}

Condition ValueCondition(int att, int value) {
  Condition c;
  c.Kind = ValueTest;
  c.TestAtt = att;
  c.Outcome = value;
  return c;
}

Condition SubsetCondition(int att, ValueSet set, int branch) {
  Condition c;
  c.Kind = SubsetTest;
  c.TestAtt = att;
  c.Subset = std::move(set);
  c.Outcome = branch;
  return c;
}

}  // namespace trevik::rules_testing
