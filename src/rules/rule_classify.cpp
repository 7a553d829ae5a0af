/*
 * Classifies a case by one ruleset or by the vote of several trials. Rules that fire add their
 * vote weights to class_prob, from which ChooseClass picks the class; a vote gathers the trials'
 * classes and confidences in class_votes and then overwrites class_prob with their shares. These
 * arrays live in the context's state and are reused from case to case, so one state cannot serve
 * two classifications at once.
 */
#include "rules/rule_classify.h"

#include <algorithm>
#include <cmath>

namespace trevik {
namespace {

// The rule-utility tally after rule j: every band that ends at rule j
// scores the class the rules considered so far would give.
void TallyBands(const RuleClassifyContext& ctx, Case c, const RuleSet& ruleset, int j, int& band) {
  // `band` is the caller's cursor and moves only forward, so band_rules must ascend: an entry
  // below the current j would block all later bands. Several bands may end at one rule: with
  // entries 2, 2, 5 from index 1, rule 2 scores bands 1 and 2.
  UtilityBandTally& bands = *ctx.rules.bands;
  while (band < bands.band_count && band < static_cast<int>(bands.band_rules.size()) &&
         bands.band_rules[band] == j) {
    const int predicted = ChooseClass(ctx, ruleset.DefaultClass, ctx.costs.present());
    if (predicted != CaseClass(c)) {
      bands.band_errors[band] += 1;
      if (ctx.costs.present()) bands.band_cost[band] += ctx.costs.Cost(predicted, CaseClass(c));
    }
    ++band;
  }
}

}  // namespace

void InstallClassifyHooks(ClassifyState& state, RuleClassifyState& rules, ClassifyHooks* hooks) {
  state.walk_hook = hooks;
  rules.condition_hook = hooks;
}

bool TestCondition(const RuleClassifyContext& ctx, Case c, const Condition& condition) {
  if (ctx.rules.condition_hook != nullptr) return ctx.rules.condition_hook->TestCondition(ctx, c, condition);
  return StandardConditionTester(ctx.problem, c, condition);
}

bool StandardConditionTester(const Problem& problem, Case c, const Condition& condition) {
  const AttValue value = c[condition.TestAtt];
  switch (condition.Kind) {
    case 1: {
      // Value number 0 becomes -1, so that it does not match even a condition whose Outcome is 0.
      const int outcome = ValueNumber(value) != 0 ? ValueNumber(value) : -1;
      return outcome == condition.Outcome;
    }
    case 2:
      return ThresholdOutcome(problem, condition.TestAtt, value, condition.Cut) == condition.Outcome;
    case 3: {
      const int v = ValueNumber(value);
      return v <= problem.attributes[condition.TestAtt].value_count && InSet(condition.Subset, v);
    }
    default:
      return false;
  }
}

// Conditions are numbered from 1; a rule with none fires for every case.
bool RuleFires(const RuleClassifyContext& ctx, const Rule& rule, Case c) {
  for (int d = 1; d <= rule.ConditionCount; ++d) {
    if (!TestCondition(ctx, c, rule.Conditions[d])) return false;
  }
  return true;
}

int ClassifyByRuleSet(const RuleClassifyContext& ctx, Case c, const RuleSet& ruleset) {
  EnsureClassProb(ctx);
  std::vector<float>& class_prob = ctx.state.class_prob;
  std::fill(class_prob.begin(), class_prob.end(), 0.0f);
  const bool default_valid = ruleset.DefaultClass >= 0 && ruleset.DefaultClass <= ctx.problem.ClassCount;
  if (ruleset.RuleCount == 0) {
    if (default_valid) class_prob[ruleset.DefaultClass] = 0.5f;
    return ChooseClass(ctx, ruleset.DefaultClass, ctx.costs.present());
  }

  // `total` grows by 1000 per rule fired, which makes the result an average over those rules. If
  // one rule for class 1 with weight 800 and one for class 2 with weight 600 fire, the
  // probabilities are 800/2000 = 0.4 and 0.3; they need not add up to 1.
  double total = 0;
  int band = 1;
  for (int j = 1; j <= ruleset.RuleCount; ++j) {
    const Rule& rule = ruleset.Rules[j];
    if (RuleFires(ctx, rule, c)) {
      class_prob[rule.Class] += rule.VoteWeight;
      total += 1000;
    }
    if (ctx.rules.bands != nullptr) TallyBands(ctx, c, ruleset, j, band);
  }

  if (total == 0) {
    if (default_valid) class_prob[ruleset.DefaultClass] = 0.5f;
  } else {
    for (int k = 1; k <= ctx.problem.ClassCount; ++k)
      class_prob[k] = static_cast<float>(class_prob[k] / total);
  }
  return ChooseClass(ctx, ruleset.DefaultClass, ctx.costs.present());
}

namespace {

// class_prob for the vote of trials 0 .. last_trial: each trial's class
// gets that trial's confidence, and the totals are shared out.
void VoteProbabilities(const VoteContext& ctx, Case c, int last_trial, bool use_rulesets) {
  // ClassifyByRuleSet clears and refills class_prob on each call, so the votes need an array of
  // their own until the last trial is done.
  EnsureClassProb(ctx);
  EnsureClassVotes(ctx);
  const int class_count = ctx.problem.ClassCount;
  const Classifiers& classifiers = ctx.classifiers;
  ClassifyState& state = ctx.state;
  std::fill(state.class_votes.begin(), state.class_votes.end(), 0.0f);

  double total = 0;
  for (int t = 0; t <= last_trial; ++t) {
    int k;
    if (use_rulesets) {
      // A trial without a ruleset is classified by an empty one instead of being skipped.
      const RuleSet* ruleset =
          t < static_cast<int>(classifiers.rulesets.size()) ? classifiers.rulesets[t].get() : nullptr;
      k = ruleset != nullptr ? ClassifyByRuleSet(ctx, c, *ruleset) : ClassifyByRuleSet(ctx, c, RuleSet{});
    } else {
      const TreeNode* tree =
          t < static_cast<int>(classifiers.pruned.size()) ? classifiers.pruned[t].get() : nullptr;
      k = ClassifyByTree(ctx, c, tree);
    }
    state.class_votes[k] += state.class_confidence;
    total += state.class_confidence;
  }

  std::vector<float>& class_prob = state.class_prob;
  // Confidences 0.9 for class 1 and 0.6 and 0.5 for class 2 total 2.0, giving 0.45 and 0.55.
  for (int k = 0; k <= class_count; ++k) {
    // With no vote at all every probability stays 0.
    class_prob[k] = total != 0 ? static_cast<float>(state.class_votes[k] / total) : 0.0f;
  }
}

}  // namespace

int VoteDefaultClass(double r, int class_count) {
  int default_class = static_cast<int>(r * class_count + 1);
  if (default_class < 1) default_class = 1;
  if (default_class > class_count) default_class = class_count;
  return default_class;
}

// One random number is drawn per call, tie or no tie, so the sequence of draws does not depend on
// the votes.
int ClassifyByVote(const VoteContext& ctx, Case c, int last_trial, bool use_rulesets) {
  VoteProbabilities(ctx, c, last_trial, use_rulesets);
  // The random default class settles ties among the votes.
  const int default_class = VoteDefaultClass(ctx.random.RandomFraction(), ctx.problem.ClassCount);
  return ChooseClass(ctx, default_class, ctx.costs.present());
}

// The binary search needs `tied` in ascending order, as ChoiceForEveryDefault fills it.
int VoteChoice::Of(int default_class) const {
  return std::binary_search(tied.begin(), tied.end(), default_class) ? default_class : other;
}

void ChoiceForEveryDefault(const ClassifyContext& ctx, bool use_costs, VoteChoice& choice) {
  const std::vector<float>& class_prob = ctx.state.class_prob;
  const int class_count = ctx.problem.ClassCount;
  choice.tied.clear();
  if (use_costs) {
    // The default is kept only when no class has an expected cost below
    // the start of the search; a class taken is taken whatever the default.
    choice.other = ChooseClass(ctx, 1, true);
    // An answer of 1 may mean that class 1 was taken or that the default was kept. Asking again
    // with default 2 tells them apart: only a kept default changes the answer to 2, and then every
    // default stands.
    if (choice.other == 1 && class_count >= 2 && ChooseClass(ctx, 2, true) == 2) {
      for (int k = 1; k <= class_count; ++k) choice.tied.push_back(k);
    }
    return;
  }
  // The default keeps its place unless some class has more weight (a NaN
  // has no more and is never passed): the default wins when it holds the
  // largest weight or none, otherwise the first class holding the largest wins.
  int first_largest = 0;
  for (int k = 1; k <= class_count; ++k) {
    if (std::isnan(class_prob[k])) continue;
    if (first_largest == 0 || class_prob[k] > class_prob[first_largest]) first_largest = k;
  }
  choice.other = first_largest != 0 ? first_largest : 1;
  // Weights 0.4, 0.4, 0.2 give other = 1 and tied = {1, 2}: default 2 stays 2, default 3 becomes
  // 1. If all are NaN, the first test succeeds before class_prob[0] would be compared, and all
  // classes are tied.
  for (int k = 1; k <= class_count; ++k) {
    if (std::isnan(class_prob[k]) || !(class_prob[first_largest] > class_prob[k])) choice.tied.push_back(k);
  }
  // A lone tied class equal to `other` adds nothing, as Of returns it either way.
  if (choice.tied.size() == 1 && choice.tied[0] == choice.other) choice.tied.clear();
}

// Draws no random number: the default class is supplied later through VoteChoice::Of, when
// class_prob may already hold another case.
void DeferVote(const VoteContext& ctx, Case c, int last_trial, bool use_rulesets, VoteChoice& choice) {
  VoteProbabilities(ctx, c, last_trial, use_rulesets);
  ChoiceForEveryDefault(ctx, ctx.costs.present(), choice);
}

// A single trial is classified directly, without a vote or a random draw.
int ClassifyCase(const VoteContext& ctx, Case c) {
  const ConstructionOptions& options = ctx.options;
  const Classifiers& classifiers = ctx.classifiers;
  if (options.Trials > 1) return ClassifyByVote(ctx, c, options.Trials - 1, options.RuleSets);
  if (options.RuleSets) {
    const RuleSet* ruleset = classifiers.rulesets.empty() ? nullptr : classifiers.rulesets[0].get();
    return ruleset != nullptr ? ClassifyByRuleSet(ctx, c, *ruleset) : ClassifyByRuleSet(ctx, c, RuleSet{});
  }
  return ClassifyByTree(ctx, c, classifiers.pruned.empty() ? nullptr : classifiers.pruned[0].get());
}

}  // namespace trevik
