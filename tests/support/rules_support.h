// Small hand-made problems and trees for the rule tests: attributes and cases
// built in memory, and trees whose node statistics are tallied from the cases.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "rules/classifiers.h"
#include "rules/rule_classify.h"
#include "rules/rule_context.h"
#include "rules/rule_tables.h"
#include "rules/ruleset_text.h"
#include "support/tree_support.h"

namespace trevik::rules_testing {

// What forming, selecting, writing and classifying by rules work on.
struct RulesState : testing::TreeState {
  RuleTables rule_tables;
  RuleClassifyState rule_classify;
  Classifiers classifiers;

  RuleContext Rules(int case_count) {
    return {Grow(case_count), rule_tables, rule_classify, classifiers.current_trial};
  }
  RuleContext Rules() { return Rules(problem.CaseCount); }
  RuleClassifyContext RuleClassify() { return {Classify(), rule_classify}; }
  VoteContext Vote() { return {RuleClassify(), classifiers, options, random}; }
  RuleText RuleTextOf() { return {report, problem, options.Trials}; }
};

// A state with the given classes, no attributes yet, and its report open in
// memory.
std::unique_ptr<RulesState> NewRulesState(const std::vector<std::string>& classes);
// Adds a discrete attribute ("N/A" is value 1, `values` follow from 2) and
// returns its number.
int AddDiscrete(RulesState& state, const std::string& name, const std::vector<std::string>& values,
                bool ordered = false);
int AddContinuous(RulesState& state, const std::string& name);
// Adds a training case: one slot per attribute, in attribute order.
Case AddCase(RulesState& state, const std::vector<AttValue>& slots, int case_class, float weight = 1);
// Slot of discrete value number v, and of a continuous value.
inline AttValue V(int v) { return DiscreteAttValue(v); }
inline AttValue X(float x) { return ContinuousAttValue(x); }

// Tree shapes; statistics are filled by TallyTree.
Tree Leaf();
Tree ValueTestNode(int att, std::vector<Tree> branches);  // branches 1 .. value_count
Tree ThresholdNode(int att, float cut, Tree na, Tree low, Tree high);
Tree SubsetNode(int att, std::vector<ValueSet> sets, std::vector<Tree> branches);
ValueSet Values(int value_count, const std::vector<int>& values);

// Sets freq, case_weight, node_class and error_weight of every node from
// the state's cases that reach it (known values only). The class is the
// heaviest, the lower class on ties; an empty node takes its parent's class.
void TallyTree(const RulesState& state, TreeNode& tree);

// A rule of `rule_class` made of `conditions` (numbered from 0 here), with
// Cover, Correct, Prior and VoteWeight from the state's cases.
Rule MakeRule(RulesState& state, int rule_class, std::vector<Condition> conditions);
Condition ThresholdCondition(int att, float cut, int outcome);
Condition ValueCondition(int att, int value);
Condition SubsetCondition(int att, ValueSet set, int branch = 1);

}  // namespace trevik::rules_testing
