// Classifying one case by a ruleset (the vote of the rules that fire, with
// the tallies of utility bands), and by the boosted vote of several trials.
#pragma once

#include <vector>

#include "input/random.h"
#include "model/options.h"
#include "rules/classifiers.h"
#include "rules/ruleset.h"
#include "tree/classify.h"

namespace trevik {

struct RuleClassifyContext;

// Replaces the standard condition test: interactive prediction installs a
// test that asks for a value the first time a condition needs it.
class ConditionHook {
 public:
  virtual ~ConditionHook() = default;
  virtual bool TestCondition(const RuleClassifyContext& ctx, Case c, const Condition& condition) = 0;
};

// Both replaceable steps of classification, as interactive prediction
// replaces them.
class ClassifyHooks : public TreeWalkHook, public ConditionHook {};

// Per-band tallies of a ruleset evaluated with utility bands.
struct UtilityBandTally {
  int band_count = 0;             // bands in use
  std::vector<int> band_rules;    // [1 .. band_count - 1] leading rules of band b
  std::vector<int> band_errors;   // [1 .. band_count - 1]
  std::vector<double> band_cost;  // [1 .. band_count - 1], with costs
};

// The rule side of classification's working state (one per activity).
struct RuleClassifyState {
  ConditionHook* condition_hook = nullptr;  // null: the standard tester
  UtilityBandTally* bands = nullptr;        // set while an evaluation block tallies bands
};

// What classifying by rules works on: a tree classification context and
// the rule side of the state.
struct RuleClassifyContext : ClassifyContext {
  RuleClassifyState& rules;
};

// What classifying by the current classifier works on: the classifiers of
// trials 0 .. Trials - 1, the options that say which they are, and the
// generator that breaks ties of a vote.
struct VoteContext : RuleClassifyContext {
  const Classifiers& classifiers;
  const ConstructionOptions& options;
  RandomGenerator& random;
};

// Both hooks, or the standard walk and test for null.
void InstallClassifyHooks(ClassifyState& state, RuleClassifyState& rules, ClassifyHooks* hooks);

int ClassifyByRuleSet(const RuleClassifyContext& ctx, Case c, const RuleSet& ruleset);
// Through the hook.
bool TestCondition(const RuleClassifyContext& ctx, Case c, const Condition& condition);
bool RuleFires(const RuleClassifyContext& ctx, const Rule& rule, Case c);
// The standard version, also used by a replacement hook.
bool StandardConditionTester(const Problem& problem, Case c, const Condition& condition);

// The vote of trials 0 .. last_trial, by their rulesets or their trees.
int ClassifyByVote(const VoteContext& ctx, Case c, int last_trial, bool use_rulesets);

// The default class that a draw r in [0, 1) of the generator gives a vote.
int VoteDefaultClass(double r, int class_count);

// What a vote gives for each default class the generator may draw: the
// classes of `tied` (ascending) win when they are drawn, every other draw
// gives `other`. `tied` is empty when the draw decides nothing, which is
// nearly always; a vote computed ahead of its draw is settled later.
struct VoteChoice {
  int other = 0;
  std::vector<int> tied;
  bool settled() const { return tied.empty(); }
  int Of(int default_class) const;
};
// The vote of trials 0 .. last_trial as ClassifyByVote takes it, without
// drawing: ClassifyByVote's class is choice.Of(the default class drawn).
void DeferVote(const VoteContext& ctx, Case c, int last_trial, bool use_rulesets, VoteChoice& choice);
// The choice ChooseClass makes on the class_prob it is given, for every
// default class.
void ChoiceForEveryDefault(const ClassifyContext& ctx, bool use_costs, VoteChoice& choice);
// The class the current classifier gives: the vote of all trials, the
// ruleset or the tree.
int ClassifyCase(const VoteContext& ctx, Case c);

}  // namespace trevik
