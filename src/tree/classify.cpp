/*
 * Turns one case into a class number, leaving the class weights behind that choice in class_prob
 * and the chosen class's own weight in class_confidence. ClassifyCase picks a single tree, a
 * single ruleset or a vote over trials; each rebuilds class_prob and ends in ChooseClass. A tree
 * walk carries a weight downwards and may split it, so one case can reach several leaves, whose
 * votes add up. The recursion returns through WalkTree and rule conditions go through
 * TestCondition, so installed hooks see each step. The tables belong to the job, so a result must
 * be read before the next case is classified.
 */
#include "tree/classify.h"

#include <algorithm>

#include "run/job_state.h"

namespace trevik {
namespace {

// class_prob (and class_votes) may be used by an activity that never ran the
// table allocation; make sure they have ClassCount + 1 entries.
void EnsureClassProb(JobState& job) {
  const size_t n = static_cast<size_t>(job.problem.ClassCount) + 1;
  // A table of the right size keeps its old numbers, so callers clear it themselves before adding
  // votes.
  if (job.classify.class_prob.size() != n) job.classify.class_prob.assign(n, 0.0f);
}

void EnsureClassVotes(JobState& job) {
  const size_t n = static_cast<size_t>(job.problem.ClassCount) + 1;
  if (job.classify.class_votes.size() != n) job.classify.class_votes.assign(n, 0.0f);
}

bool SwitchedOff(const JobState& job, int att) {
  return (job.problem.attributes[att].status & (StatusIgnore | StatusExcluded)) != 0;
}

// Walks branch i of a test node, or votes with the node itself where the
// branch is missing (only a damaged classifier lacks one).
void WalkBranch(JobState& job, Case c, const TreeNode* node, int i, float weight) {
  const TreeNode* branch = node->branches[i].get();
  if (branch != nullptr) {
    WalkTree(job, c, branch, node, weight);
  } else {
    AddLeafVotes(job, node, weight);
  }
}

// The rule-utility tally after rule j: every band that ends at rule j
// scores the class the rules considered so far would give.
void TallyBands(JobState& job, Case c, const RuleSet& ruleset, int j, int& band) {
  UtilityBandTally& bands = *job.classify.bands;
  // band carries over from rule to rule, so band_rules must be in ascending order; several bands
  // may end at the same rule, hence the loop. ChooseClass overwrites class_confidence here, and
  // the closing call in ClassifyByRuleSet sets it again.
  while (band < bands.band_count && band < static_cast<int>(bands.band_rules.size()) &&
         bands.band_rules[band] == j) {
    const int predicted = ChooseClass(job, ruleset.DefaultClass, job.costs.present());
    if (predicted != CaseClass(c)) {
      bands.band_errors[band] += 1;
      if (job.costs.present()) bands.band_cost[band] += job.costs.Cost(predicted, CaseClass(c));
    }
    ++band;
  }
}

}  // namespace

// Class numbers start at 1 and index the tables directly, which is why there is one entry more
// than classes. Without Boost the vote table stays empty until EnsureClassVotes sizes it.
void AllocateClassifyTables(JobState& job) {
  const size_t n = static_cast<size_t>(job.problem.ClassCount) + 1;
  job.classify.class_prob.assign(n, 0.0f);
  job.classify.class_confidence = 0;
  if (job.options.Boost) {
    job.classify.class_votes.assign(n, 0.0f);
  } else {
    job.classify.class_votes.clear();
  }
}

// A hook that wants the standard behaviour for a node must call StandardTreeWalker: calling this
// with the same node would lead straight back to the hook.
void WalkTree(JobState& job, Case c, const TreeNode* node, const TreeNode* parent, float weight) {
  if (job.classify.hooks != nullptr) {
    job.classify.hooks->WalkTree(job, c, node, parent, weight);
  } else {
    StandardTreeWalker(job, c, node, parent, weight);
  }
}

bool TestCondition(JobState& job, Case c, const Condition& condition) {
  if (job.classify.hooks != nullptr) return job.classify.hooks->TestCondition(job, c, condition);
  return StandardConditionTester(job, c, condition);
}

// With two classes, weight 1 and a leaf of 4 cases split 3 and 1, the classes get (3 + 1) / (2 +
// 4) = 0.667 and (1 + 1) / 6 = 0.333. A class with no cases there gets nothing, so a leaf's votes
// can add up to less than weight.
void AddLeafVotes(JobState& job, const TreeNode* leaf, float weight) {
  const int class_count = job.problem.ClassCount;
  std::vector<float>& class_prob = job.classify.class_prob;
  // freq may be shorter than ClassCount + 1; classes beyond its end count as unseen.
  const int last = std::min<int>(class_count, static_cast<int>(leaf->freq.size()) - 1);
  for (int k = 1; k <= last; ++k) {
    // All float: a class seen at the leaf gets its Laplace share.
    if (leaf->freq[k] != 0) class_prob[k] += weight * (leaf->freq[k] + 1) / (class_count + leaf->case_weight);
  }
}

// Falls from 1 at low through about 0.5 at mid to 0 at high, in two straight pieces. With low 10,
// mid 20 and high 40, x = 15 gives 0.75 and x = 30 gives 0.25. Where low equals high the first two
// tests decide every number, and x equal to the cut goes low, as in ThresholdOutcome.
double SoftLowShare(const TreeNode& node, float x) {
  if (x <= node.low) return 1;
  if (x >= node.high) return 0;
  if (x <= node.mid) return 1 - 0.5 * (x - node.low) / (node.mid - node.low + 0.000001);
  return 0.5 - 0.5 * (x - node.mid) / (node.high - node.mid + 0.000001);
}

void SpreadOverBranches(JobState& job, Case c, const TreeNode* node, float weight) {
  if (node->case_weight <= 0) {
    // No training weight to share out: the node answers as a leaf.
    AddLeafVotes(job, node, weight);
    return;
  }
  for (int i = 1; i <= node->forks; ++i) {
    const TreeNode* branch = node->branches[i].get();
    if (branch == nullptr) continue;
    // Each branch gets its part of the training weight: under a node of 10 cases, branches of 6
    // and 4 take 0.6 and 0.4 of the weight.
    WalkTree(job, c, branch, node, weight * branch->case_weight / node->case_weight);
  }
}

void StandardTreeWalker(JobState& job, Case c, const TreeNode* node, const TreeNode* parent, float weight) {
  if (!node->IsLeaf() && SwitchedOff(job, node->att)) {
    if (node->switched_off_branch != nullptr) {
      // parent is handed on instead of node, so an empty leaf reached this way votes with the
      // weights of the node above the skipped test.
      WalkTree(job, c, node->switched_off_branch, parent, weight);
    } else {
      // No branch was chosen for the switched-off attribute: as if unknown.
      SpreadOverBranches(job, c, node, weight);
    }
    return;
  }

  // A leaf tests nothing, so its att must not be used to index the case.
  const AttValue value = node->IsLeaf() ? AttValue{} : c[node->att];
  switch (node->type) {
    case LeafNode:
      // A leaf no training case reached votes with its parent's weights; a
      // root has no parent and votes with its own.
      AddLeafVotes(job, node->case_weight < 0.0001 && parent != nullptr ? parent : node, weight);
      return;

    case ValueTest: {
      const int v = value.discrete;
      if (v >= 1 && v <= node->forks) {
        WalkBranch(job, c, node, v, weight);
      } else {
        SpreadOverBranches(job, c, node, weight);  // unknown or out of range
      }
      return;
    }

    case ThresholdTest: {
      if (IsUnknown(value)) {
        SpreadOverBranches(job, c, node, weight);
      } else if (node->att != job.problem.ClassAttribute && IsNotApplicable(value)) {
        // Branch 1 takes not applicable, 2 the low side and 3 the high side. The class attribute
        // is exempt and its value is compared with the cut like any number.
        WalkBranch(job, c, node, 1, weight);
      } else {
        // The limit below applies to the weight itself, not to the share: a weight of 0.015 halved
        // at mid leaves 0.0075 on each side, and neither is followed.
        const double p = SoftLowShare(*node, value.continuous);
        // Shares below 0.01 of a case are dropped.
        const float low_weight = static_cast<float>(weight * p);
        if (low_weight >= 0.01) WalkBranch(job, c, node, 2, low_weight);
        const float high_weight = static_cast<float>(weight * (1 - p));
        if (high_weight >= 0.01) WalkBranch(job, c, node, 3, high_weight);
      }
      return;
    }

    case SubsetTest: {
      const int v = value.discrete;
      if (v < 1 || v > job.problem.attributes[node->att].value_count) {
        SpreadOverBranches(job, c, node, weight);
        return;
      }
      // The first branch whose set holds the value takes the whole weight, so branch order matters
      // if sets overlap.
      for (int i = 1; i <= node->forks; ++i) {
        if (i < static_cast<int>(node->elts.size()) && InSet(node->elts[i], v)) {
          WalkBranch(job, c, node, i, weight);
          return;
        }
      }
      AddLeafVotes(job, node, weight);  // no branch takes the value
      return;
    }

    default:
      AddLeafVotes(job, node, weight);
      return;
  }
}

// A hard cut: unlike a threshold test in a tree, a rule condition has no soft zone and a case
// falls wholly on one side.
int ThresholdOutcome(const Problem& problem, int att, AttValue value, float cut) {
  if (IsUnknown(value)) return -1;
  if (IsNotApplicable(value) && att != problem.ClassAttribute) return 1;
  return value.continuous <= cut ? 2 : 3;
}

bool StandardConditionTester(JobState& job, Case c, const Condition& condition) {
  const AttValue value = c[condition.TestAtt];
  switch (condition.Kind) {
    case 1: {
      // Number 0 becomes -1, the outcome ThresholdOutcome gives for unknown, so it matches only a
      // condition whose Outcome is -1.
      const int outcome = ValueNumber(value) != 0 ? ValueNumber(value) : -1;
      return outcome == condition.Outcome;
    }
    case 2:
      return ThresholdOutcome(job.problem, condition.TestAtt, value, condition.Cut) == condition.Outcome;
    case 3: {
      const int v = ValueNumber(value);
      // The range check comes first so that InSet is not asked about a number beyond the
      // attribute's values.
      return v <= job.problem.attributes[condition.TestAtt].value_count && InSet(condition.Subset, v);
    }
    default:
      return false;
  }
}

// Stops at the first condition that fails, so a hook is not asked about the later ones. A rule
// without conditions fires for every case.
bool RuleFires(JobState& job, const Rule& rule, Case c) {
  for (int d = 1; d <= rule.ConditionCount; ++d) {
    if (!TestCondition(job, c, rule.Conditions[d])) return false;
  }
  return true;
}

// default_class indexes class_prob and must lie in 0 .. ClassCount. Without costs it is replaced
// only by a strictly larger entry: with 0.4, 0.4, 0.2, default 2 stays, while default 3 gives way
// to class 1. With costs the default plays no part and ties go to the lowest class.
int ChooseClass(JobState& job, int default_class, bool use_costs) {
  const std::vector<float>& class_prob = job.classify.class_prob;
  const int class_count = job.problem.ClassCount;
  int best = default_class;
  if (!use_costs) {
    for (int k = 1; k <= class_count; ++k) {
      if (class_prob[k] > class_prob[best]) best = k;
    }
  } else {
    double best_cost = 1e38;
    for (int i = 1; i <= class_count; ++i) {
      double expected = 0;  // float products summed in double
      for (int j = 1; j <= class_count; ++j) {
        // Cost takes the predicted class first, then the true one. With probabilities 0.7 and 0.3,
        // Cost(1, 2) = 5 and Cost(2, 1) = 1, predicting 1 costs 1.5 and predicting 2 costs 0.7, so
        // the less probable class wins.
        if (j != i) expected += class_prob[j] * job.costs.Cost(i, j);
      }
      if (expected < best_cost) {
        best_cost = expected;
        best = i;
      }
    }
  }
  job.classify.class_confidence = class_prob[best];
  return best;
}

int ClassifyByTree(JobState& job, Case c, const TreeNode* tree) {
  EnsureClassProb(job);
  std::fill(job.classify.class_prob.begin(), job.classify.class_prob.end(), 0.0f);
  // Without a tree all entries stay 0 and the answer is class 1 with confidence 0.
  if (tree != nullptr) WalkTree(job, c, tree, nullptr, 1.0f);
  return ChooseClass(job, 1, job.costs.present());
}

int ClassifyByRuleSet(JobState& job, Case c, const RuleSet& ruleset) {
  EnsureClassProb(job);
  std::vector<float>& class_prob = job.classify.class_prob;
  std::fill(class_prob.begin(), class_prob.end(), 0.0f);
  const bool default_valid = ruleset.DefaultClass >= 0 && ruleset.DefaultClass <= job.problem.ClassCount;
  if (ruleset.RuleCount == 0) {
    if (default_valid) class_prob[ruleset.DefaultClass] = 0.5f;
    return ChooseClass(job, ruleset.DefaultClass, job.costs.present());
  }

  double total = 0;
  int band = 1;
  for (int j = 1; j <= ruleset.RuleCount; ++j) {
    const Rule& rule = ruleset.Rules[j];
    if (RuleFires(job, rule, c)) {
      class_prob[rule.Class] += rule.VoteWeight;
      // Every firing rule adds the same 1000, whatever its class. If rules of class 1 with weights
      // 900 and 700 and one of class 2 with 600 fire, the shares are 1600 / 3000 = 0.533 and 600 /
      // 3000 = 0.2.
      total += 1000;
    }
    // Runs whether or not the rule fired: a band moves on only when j equals its last rule, so a
    // skipped j would hold up all later bands.
    if (job.classify.bands != nullptr) TallyBands(job, c, ruleset, j, band);
  }

  if (total == 0) {
    if (default_valid) class_prob[ruleset.DefaultClass] = 0.5f;
  } else {
    for (int k = 1; k <= job.problem.ClassCount; ++k)
      class_prob[k] = static_cast<float>(class_prob[k] / total);
  }
  return ChooseClass(job, ruleset.DefaultClass, job.costs.present());
}

int ClassifyByVote(JobState& job, Case c, int last_trial, bool use_rulesets) {
  EnsureClassProb(job);
  EnsureClassVotes(job);
  const int class_count = job.problem.ClassCount;
  Classifiers& classifiers = job.classifiers;
  std::fill(job.classify.class_votes.begin(), job.classify.class_votes.end(), 0.0f);

  double total = 0;
  // Trials are numbered from 0 and last_trial is included. Votes gather in class_votes because
  // each trial overwrites class_prob.
  for (int t = 0; t <= last_trial; ++t) {
    int k;
    if (use_rulesets) {
      const RuleSet* ruleset =
          t < static_cast<int>(classifiers.rulesets.size()) ? classifiers.rulesets[t].get() : nullptr;
      k = ruleset != nullptr ? ClassifyByRuleSet(job, c, *ruleset) : ClassifyByRuleSet(job, c, RuleSet{});
    } else {
      const TreeNode* tree =
          t < static_cast<int>(classifiers.pruned.size()) ? classifiers.pruned[t].get() : nullptr;
      k = ClassifyByTree(job, c, tree);
    }
    // A trial votes only for its chosen class, weighted by its confidence: 0.6 for class 1, 0.9
    // for class 2 and 0.5 for class 1 end as 0.55 against 0.45.
    job.classify.class_votes[k] += job.classify.class_confidence;
    total += job.classify.class_confidence;
  }

  std::vector<float>& class_prob = job.classify.class_prob;
  for (int k = 0; k <= class_count; ++k) {
    // With no vote at all every probability stays 0.
    class_prob[k] = total != 0 ? static_cast<float>(job.classify.class_votes[k] / total) : 0.0f;
  }

  // The random default class settles ties among the votes.
  int default_class = static_cast<int>(job.random.RandomFraction() * class_count + 1);
  // One random number is drawn per case, tie or not, so the sequence does not depend on the votes.
  // With three classes 0.5 gives class 2; the limits keep the result a valid class at the ends of
  // the range.
  if (default_class < 1) default_class = 1;
  if (default_class > class_count) default_class = class_count;
  return ChooseClass(job, default_class, job.costs.present());
}

// With a single trial only entry 0 is used; an absent classifier is passed on as a null tree or a
// default-constructed ruleset.
int ClassifyCase(JobState& job, Case c) {
  const ConstructionOptions& options = job.options;
  if (options.Trials > 1) return ClassifyByVote(job, c, options.Trials - 1, options.RuleSets);
  if (options.RuleSets) {
    const RuleSet* ruleset = job.classifiers.rulesets.empty() ? nullptr : job.classifiers.rulesets[0].get();
    return ruleset != nullptr ? ClassifyByRuleSet(job, c, *ruleset) : ClassifyByRuleSet(job, c, RuleSet{});
  }
  return ClassifyByTree(job, c, job.classifiers.pruned.empty() ? nullptr : job.classifiers.pruned[0].get());
}

}  // namespace trevik
