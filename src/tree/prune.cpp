#include "tree/prune.h"

#include <cmath>
#include <utility>

#include "tree/continuous.h"
#include "tree/grow.h"
#include "tree/grow_context.h"
#include "tree/info.h"

namespace trevik {
namespace {

// Confidence levels and the normal deviates they give.
constexpr double ConfidenceLevels[] = {0, 0.001, 0.005, 0.01, 0.05, 0.10, 0.20, 0.40, 1.00};
constexpr double NormalDeviates[] = {4.0, 3.09, 2.58, 2.33, 1.65, 1.28, 0.84, 0.25, 0.00};
constexpr int LastLevel = 8;

// Weight of cases first .. last: a count while every weight is 1.
double RangeWeight(const GrowContext& ctx, int first, int last) {
  return ctx.tables.all_weights_one ? last - first + 1 : WeightOf(ctx, first, last);
}

// The per-class cost weight used to take costs out of class weights. A class
// whose factor is 0 (every error on it is free) keeps its weight as it is:
// dividing would turn its counts into NaN.
float CostDivisor(const GrowContext& ctx, int c) {
  float factor = ctx.costs.WeightFactor(c);
  return factor != 0 ? factor : 1.0f;
}

void ScaleUnknownCases(const GrowContext& ctx, int first, int count, double f) {
  for (int i = first; i < first + count; ++i) CaseWeight(ctx.problem.cases[i]) *= f;
}

// Step 3 with costs: the class of least expected cost over the cost-free
// class weights plus one.
int CheapestClass(const GrowContext& ctx, const std::vector<float>& freq) {
  std::vector<float>& prob = ctx.classify.class_prob;
  const int class_count = ctx.problem.ClassCount;
  prob.assign(static_cast<size_t>(class_count) + 1, 0.0f);
  for (int c = 1; c <= class_count; ++c) {
    if (freq[c] != 0) prob[c] = freq[c] / CostDivisor(ctx, c) + 1;
  }
  return ChooseClass(ctx.Classify(), 1, true);
}

// Estimates (and with PruneChangeTree prunes) each branch over its share of
// first .. last (of weight W), unknown cases going down every branch with a share of their
// weight. Returns the sum of the estimates.
double EstimateBranches(const GrowContext& ctx, TreeNode& node, int first, int last, float W, int level,
                        int flags, std::vector<int>* branch_first = nullptr) {
  ConstructionTables& t = ctx.tables;
  const int att = node.att;
  const bool costs = ctx.costs.present();
  const bool all_weights_one = t.all_weights_one;

  // The outcomes found here hold for the cases not yet grouped: a branch's
  // estimate moves only the cases of that branch.
  uint8_t* outcome = OutcomesAhead(ctx, first, last, node);
  const int u = GroupByOutcome(ctx, 0, first, last, node, outcome);
  const int missing = u - first + 1;
  double U = costs               ? CostFreeWeightOf(ctx, first, u)
             : t.all_weights_one ? missing
                                 : WeightAhead(ctx, outcome, first, u);
  double K = costs ? CostFreeWeightOf(ctx, u + 1, last) : W - U;
  if (missing > 0) t.all_weights_one = false;

  const UnknownCases unknown(ctx.problem, att, first, missing, last - first + 1);
  double sum = 0;
  if (branch_first) branch_first->assign(static_cast<size_t>(node.forks) + 2, last + 1);
  for (int v = 1; v <= node.forks; ++v) {
    if (branch_first) (*branch_first)[v] = first + missing;
    int e = GroupByOutcome(ctx, v, first + missing, last, node, outcome);
    const double B =
        t.all_weights_one ? e - first - missing + 1 : WeightAhead(ctx, outcome, first + missing, e);
    double f = 0;
    if (missing > 0) f = (costs ? CostFreeWeightOf(ctx, first + missing, e) : B) / K;
    if (B + U * f < 0.1) continue;  // too light to estimate; the range stays where it is

    ScaleUnknownCases(ctx, first, missing, f);
    OfferClassesAhead(ctx, outcome, first + missing, e);
    sum += PruneAndEstimate(ctx, *node.branches[v], first, e, level + 1, flags);
    if (missing > 0) unknown.Restore(ctx.problem.cases, first, e, f);
    first = e + 1;
  }
  t.all_weights_one = all_weights_one;
  return sum;
}

// The estimate of subtree `node` over the cases it was last pruned on (its
// `freq`, when `tallied`) together with cases from .. to - 1 of `extra`, as
// PruneAndEstimate would make it over all of them without changing the tree.
// Only while counts are exact: the sums then do not depend on the cases'
// order, and the cases already pruned on need not be gone through again.
float EstimateWithExtra(const GrowContext& ctx, const TreeNode& node, bool tallied, std::vector<Case>& extra,
                        int from, int to, std::vector<float>& counts) {
  const int class_count = ctx.problem.ClassCount;
  counts.assign(static_cast<size_t>(class_count) + 1, 0.0f);
  if (tallied) {
    for (int c = 1; c <= class_count && c < static_cast<int>(node.freq.size()); ++c) counts[c] = node.freq[c];
  }
  for (int i = from; i < to; ++i) counts[CaseClass(extra[i])] += 1.0f;
  if (node.IsLeaf()) {
    float W = 0;
    for (int c = 1; c <= class_count; ++c) W += counts[c];
    const int best = MajorityClass(counts, 1, class_count);
    const float E = W - counts[best];
    return E + ExtraErrors(ctx, W, E);
  }
  // Group the extra cases by outcome, as the estimate over them all would.
  std::vector<int> outcome(static_cast<size_t>(to - from));
  for (int i = from; i < to; ++i) outcome[i - from] = OutcomeOf(ctx.problem, node, extra[i]);
  double sum = 0;
  int start = from;
  for (int v = 1; v <= node.forks; ++v) {
    int end = start;
    for (int i = start; i < to; ++i) {
      if (outcome[i - from] == v) {
        std::swap(extra[end], extra[i]);
        std::swap(outcome[end - from], outcome[i - from]);
        ++end;
      }
    }
    const TreeNode& branch = *node.branches[v];
    const bool branch_tallied = tallied && branch.prune_pass > node.prune_pass;
    float B = static_cast<float>(end - start);
    if (branch_tallied) {
      for (int c = 1; c <= class_count && c < static_cast<int>(branch.freq.size()); ++c) B += branch.freq[c];
    }
    if (B >= 0.1) sum += EstimateWithExtra(ctx, branch, branch_tallied, extra, start, end, counts);
    start = end;
  }
  return static_cast<float>(sum);
}

// Puts the node's branch `best` in the node's place; the other branches go.
void RaiseBranch(const GrowContext& ctx, TreeNode& node, int best, int first, int last, float W, int flags) {
  Tree raised = std::move(node.branches[best]);
  const double ratio = raised->case_weight / W;
  node = std::move(*raised);
  node.case_weight = W;
  if (!node.IsLeaf() && (flags & PruneRegrowRaised) != 0 && ratio < 0.95) {
    for (Tree& branch : node.branches) branch.reset();
    DivideCases(ctx, node, first, last, 0);
  }
}

void Intersect(ValueSet& set, const ValueSet& with) {
  for (size_t b = 0; b < set.size(); ++b) set[b] &= b < with.size() ? with[b] : 0;
}

void Unite(ValueSet& set, const ValueSet& with) {
  for (size_t b = 0; b < set.size() && b < with.size(); ++b) set[b] |= with[b];
}

bool IsEmptySet(const ValueSet& set) {
  for (uint8_t byte : set) {
    if (byte != 0) return false;
  }
  return true;
}

void RemoveBranch(TreeNode& node, int k) {
  node.branches.erase(node.branches.begin() + k);
  if (k < static_cast<int>(node.elts.size())) node.elts.erase(node.elts.begin() + k);
  --node.forks;
}

// Joins every later leaf branch predicting the same class as a leaf branch
// into it; branch 1 stays alone when it holds "N/A".
void MergeLeafBranches(TreeNode& node) {
  for (int i = InSet(node.elts[1], 1) ? 2 : 1; i < node.forks; ++i) {
    TreeNode& kept = *node.branches[i];
    if (!kept.IsLeaf()) continue;
    for (int k = i + 1; k <= node.forks;) {
      TreeNode& other = *node.branches[k];
      if (!other.IsLeaf() || other.node_class != kept.node_class) {
        ++k;
        continue;
      }
      if (other.case_weight != 0) {
        if (kept.case_weight == 0) {
          kept.freq = other.freq;
        } else {
          for (size_t c = 0; c < kept.freq.size() && c < other.freq.size(); ++c)
            kept.freq[c] += other.freq[c];
        }
        kept.case_weight += other.case_weight;
        kept.error_weight += other.error_weight;
      }
      Unite(node.elts[i], node.elts[k]);
      RemoveBranch(node, k);
    }
  }
}

bool IsEmptyLeaf(const TreeNode& node) { return node.IsLeaf() && node.case_weight <= 0.01; }

// Per training position: whether the low (branch 2) and the high (branch 3)
// subtree of the threshold test being bounded misclassify the case there.
struct SoftBoundFlags {
  std::vector<uint8_t> low_wrong;
  std::vector<uint8_t> high_wrong;
};

float ValueAt(const GrowContext& ctx, int i, int att) { return ctx.problem.cases[i][att].continuous; }

// Bounds of the soft zone of threshold test `node` over the cases x .. last,
// which are known, applicable and in ascending order of value.
void BoundThreshold(const GrowContext& ctx, TreeNode& node, int x, int last, SoftBoundFlags& flags) {
  const int att = node.att;
  const std::vector<Case>& cases = ctx.problem.cases;
  const ClassifyContext classify = ctx.Classify();
  int last_low = x - 1;
  double Nl = 0, El = 0, Nh = 0, Eh = 0;
  for (int i = x; i <= last; ++i) {
    const Case c = cases[i];
    const int real = CaseClass(c);
    flags.low_wrong[i] = ClassifyByTree(classify, c, node.branches[2].get()) != real;
    flags.high_wrong[i] = ClassifyByTree(classify, c, node.branches[3].get()) != real;
    const double w = CaseWeight(c);
    if (ValueAt(ctx, i, att) <= node.cut) {
      last_low = i;
      Nl += w;
      if (flags.low_wrong[i]) El += w;
    } else {
      Nh += w;
      if (flags.high_wrong[i]) Eh += w;
    }
  }
  if (last_low < x || last_low >= last) {
    // Every case lies on one side of the cut: nothing to bound a zone by.
    node.low = node.mid = node.high = node.cut;
    return;
  }

  node.mid = (ValueAt(ctx, last_low, att) + ValueAt(ctx, last_low + 1, att)) / 2;
  const double low_limit = El + std::sqrt(Nl * (Nl - El + 1) * (El + 1)) / (Nl + 2);
  const double high_limit = Eh + std::sqrt(Nh * (Nh - Eh + 1) * (Eh + 1)) / (Nh + 2);

  // Below the cut: how far down the high branch would still do about as well.
  int lb = last_low;
  double A = 0, B = 0;
  bool better_high = false;
  for (int i = last_low; i > x; --i) {
    const double w = CaseWeight(cases[i]);
    if (flags.low_wrong[i]) A += w;
    if (flags.high_wrong[i]) B += w;
    if (flags.low_wrong[i] && !flags.high_wrong[i]) better_high = true;
    if (B < 2 * A + 1.01) {
      if (B > low_limit) break;
      if (better_high && ValueAt(ctx, i - 1, att) < ValueAt(ctx, i, att)) lb = i - 1;
    }
    if (B > low_limit) break;
  }
  const float low_value = ValueAt(ctx, lb, att);
  node.low = low_value <= node.mid ? low_value : node.mid;

  // Above the cut, the same for the low branch.
  int ub = last_low + 1;
  double X = 0, Y = 0;
  bool better_low = false;
  for (int i = last_low + 1; i < last; ++i) {
    const double w = CaseWeight(cases[i]);
    if (flags.low_wrong[i]) X += w;
    if (flags.high_wrong[i]) Y += w;
    if (flags.high_wrong[i] && !flags.low_wrong[i]) better_low = true;
    if (X < 2 * Y + 1.01) {
      if (X > high_limit) break;
      if (better_low && ValueAt(ctx, i, att) < ValueAt(ctx, i + 1, att)) ub = i + 1;
    }
    if (X > high_limit) break;
  }
  const float high_value = ValueAt(ctx, ub, att);
  node.high = high_value >= node.mid ? high_value : node.mid;
}

void SoftBoundsAt(const GrowContext& ctx, TreeNode& node, int first, int last, SoftBoundFlags& flags) {
  if (node.IsLeaf()) return;
  ConstructionTables& t = ctx.tables;
  const int att = node.att;
  const int u = GroupByOutcome(ctx, 0, first, last, node);
  const int missing = u - first + 1;
  const double K = RangeWeight(ctx, u + 1, last);

  if (node.type == ThresholdTest) {
    const int x = GroupByOutcome(ctx, 1, u + 1, last, node) + 1;
    SortByValue(ctx, x, last, att);
    BoundThreshold(ctx, node, x, last, flags);
  }

  const bool all_weights_one = t.all_weights_one;
  if (missing > 0) t.all_weights_one = false;
  const UnknownCases unknown(ctx.problem, att, first, missing, last - first + 1);
  for (int v = 1; v <= node.forks; ++v) {
    int e = GroupByOutcome(ctx, v, first + missing, last, node);
    if (e < first + missing) continue;
    const double f = RangeWeight(ctx, first + missing, e) / K;
    if (f <= 0.000001) continue;
    ScaleUnknownCases(ctx, first, missing, f);
    SoftBoundsAt(ctx, *node.branches[v], first, e, flags);
    if (missing > 0) unknown.Restore(ctx.problem.cases, first, e, f);
    first = e + 1;
  }
  t.all_weights_one = all_weights_one;
}

}  // namespace

void DerivePruneCoefficient(ConstructionOptions& options, ConstructionTables& tables) {
  float& cf = options.PruneCF;
  int i = 1;
  while (i < LastLevel && ConfidenceLevels[i] < cf) ++i;
  const double z = NormalDeviates[i - 1] + (NormalDeviates[i] - NormalDeviates[i - 1]) *
                                               (cf - ConfidenceLevels[i - 1]) /
                                               (ConfidenceLevels[i] - ConfidenceLevels[i - 1]);
  tables.prune_coeff = static_cast<float>(z * z);
  if (cf <= 0.000001) cf = 0.000001f;
}

float ExtraErrors(const GrowContext& ctx, float N, float e) {
  const double cf = ctx.options.PruneCF;
  const float coeff = ctx.tables.prune_coeff;
  if (e < 0.000001) return static_cast<float>(N * (1 - std::pow(cf, static_cast<double>(1 / N))));
  if (N > 1 && e < 0.9999) {
    // Between no error and one error the limit is interpolated.
    const double b = N * (1 - std::pow(cf, static_cast<double>(1 / N)));
    return static_cast<float>(b + e * (ExtraErrors(ctx, N, 1) - b));
  }
  if (e + 0.5 >= N) return static_cast<float>(0.67 * (N - e));
  const double p = e + 0.5;
  return static_cast<float>(
      N * (p + coeff / 2 + std::sqrt(coeff * (p * (1 - p / N) + coeff / 4))) / (N + coeff) - e);
}

float PruneAndEstimate(const GrowContext& ctx, TreeNode& node, int first, int last, int level, int flags) {
  ctx.progress.StopIfRequested();
  const bool change = (flags & PruneChangeTree) != 0;
  if (change) node.prune_pass = ++ctx.tables.prune_passes;
  const int class_count = ctx.problem.ClassCount;

  // Node counts are floats, as the tree keeps them.
  std::vector<float> scratch;
  std::vector<float>& counts = change ? node.freq : scratch;
  counts.resize(static_cast<size_t>(class_count) + 1);
  const double weight = TallyClasses(ctx, counts, first, last);
  const float W = static_cast<float>(ctx.tables.all_weights_one ? last - first + 1 : weight);
  const int best = MajorityClass(counts, 1, class_count);
  const float E = W - counts[best];
  const float extra = ExtraErrors(ctx, W, E);

  if (change) {
    node.case_weight = W;
    node.node_class = ctx.costs.present() ? CheapestClass(ctx, node.freq) : best;
  }

  if (node.IsLeaf()) {
    if ((flags & PruneShowProgress) != 0 && ctx.progress.current_stage == StageSimplifyingTree) {
      ctx.progress.AddProgress(node.case_weight);
    }
    const float estimate = E + extra;
    if (change) node.error_weight = estimate;
    return estimate;
  }

  // With exact counts a branch's estimate over all the node's cases adds the
  // cases of the other branches to what its own pruning tallied; the cases
  // of a deep branch are then not gone through again at every level above.
  const bool add_to_tallies = change && ctx.tables.exact_counts && !ctx.options.PlainEngine;
  std::vector<int> branch_first;
  const double sum =
      EstimateBranches(ctx, node, first, last, W, level, flags, add_to_tallies ? &branch_first : nullptr);
  if (!change) return static_cast<float>(sum);

  // The best branch to raise into the node's place, estimated over all the
  // node's cases; the lowest-numbered branch wins ties.
  double best_estimate = ctx.case_count;
  int best_branch = 0;
  if (node.case_weight >= 0.0001) {
    std::vector<Case> others;
    std::vector<float> counts;
    for (int v = 1; v <= node.forks; ++v) {
      if (node.branches[v]->IsLeaf()) continue;
      double estimate = 0;
      if (add_to_tallies) {
        // The branch's own cases lie from branch_first[v] up to the next
        // branch's first.
        const std::vector<Case>& cases = ctx.problem.cases;
        others.assign(cases.begin() + first, cases.begin() + branch_first[v]);
        others.insert(others.end(), cases.begin() + branch_first[v + 1], cases.begin() + last + 1);
        const TreeNode& branch = *node.branches[v];
        estimate = EstimateWithExtra(ctx, branch, branch.prune_pass > node.prune_pass, others, 0,
                                     static_cast<int>(others.size()), counts);
      } else {
        estimate = PruneAndEstimate(ctx, *node.branches[v], first, last, -1, 0);
      }
      if (estimate < best_estimate) {
        best_estimate = estimate;
        best_branch = v;
      }
    }
  }

  const float leaf_estimate = E + extra;
  if (leaf_estimate <= best_estimate + 0.1 && leaf_estimate <= sum + 0.1) {
    CollapseToLeaf(node);
    node.error_weight = leaf_estimate;
    return leaf_estimate;
  }
  // Keep the subtree when it beats raising, or when no branch is a test that
  // could be raised.
  if (sum + 0.1 < best_estimate || best_branch == 0) {
    node.error_weight = static_cast<float>(sum);
    return static_cast<float>(sum);
  }
  RaiseBranch(ctx, node, best_branch, first, last, W, flags);
  return PruneAndEstimate(ctx, node, first, last, level, PruneChangeTree);
}

void SimplifyTree(const GrowContext& ctx, TreeNode& tree, bool first_trial) {
  int flags = PruneChangeTree | PruneRegrowRaised;
  if (ctx.progress.current_stage != StageWinnowing) {
    flags = first_trial ? PruneChangeTree | PruneRegrowRaised | PruneShowProgress
                        : PruneChangeTree | PruneShowProgress;
  }
  ConstructionTables& tables = ctx.tables;
  tables.exact_counts = tables.all_weights_one && ctx.case_count < (1 << 24);
  for (int a = 1; a <= ctx.problem.AttributeCount; ++a) {
    if (ctx.problem.attributes[a].has_unknown) tables.exact_counts = false;
  }
  PruneAndEstimate(ctx, tree, 0, ctx.case_count - 1, 0, flags);
  tables.exact_counts = false;
  if (ctx.costs.present()) RemoveCostWeighting(ctx, tree);

  const Problem& problem = ctx.problem;
  std::vector<ValueSet> reachable_values(static_cast<size_t>(problem.AttributeCount) + 1);
  for (int a = 1; a <= problem.AttributeCount; ++a) {
    const Attribute& attribute = problem.attributes[a];
    if ((attribute.status & StatusOrdered) != 0 || (ctx.options.Subsets && attribute.IsDiscrete())) {
      reachable_values[a] = MakeValueSet(attribute.value_count);
      for (int v = 1; v <= attribute.value_count; ++v) SetBit(reachable_values[a], v);
    }
  }
  TidySubsetTests(ctx, tree, reachable_values);

  if (!ctx.options.Subsets) GroupEmptyLeaves(ctx, tree);
}

void RemoveCostWeighting(const GrowContext& ctx, TreeNode& node) {
  if (node.case_weight != 0) {
    double total = 0;
    for (int c = 1; c <= ctx.problem.ClassCount; ++c) {
      node.freq[c] /= CostDivisor(ctx, c);
      total += node.freq[c];
    }
    node.case_weight = static_cast<float>(total);
    node.error_weight = node.case_weight - node.freq[node.node_class];
  }
  for (int v = 1; v <= node.forks; ++v) RemoveCostWeighting(ctx, *node.branches[v]);
}

void TidySubsetTests(const GrowContext& ctx, TreeNode& node, std::vector<ValueSet>& reachable_values) {
  if (node.IsLeaf()) return;
  if (node.type != SubsetTest) {
    for (int v = 1; v <= node.forks; ++v) TidySubsetTests(ctx, *node.branches[v], reachable_values);
    return;
  }

  const int att = node.att;
  const bool ordered = (ctx.problem.attributes[att].status & StatusOrdered) != 0;
  ValueSet& reachable = reachable_values[att];
  if (!ordered) {
    // The last branch holds the values no case at the node had; keep only
    // those that can still arrive here.
    Intersect(node.elts[node.forks], reachable);
    if (IsEmptySet(node.elts[node.forks])) RemoveBranch(node, node.forks);
  }

  // Each branch sees only its own values of `att` below it.
  const ValueSet saved = reachable;
  for (int i = 1; i <= node.forks; ++i) {
    reachable = saved;
    if (ordered) Intersect(node.elts[i], reachable);
    reachable = node.elts[i];
    TidySubsetTests(ctx, *node.branches[i], reachable_values);
  }
  reachable = saved;

  if (!ordered) MergeLeafBranches(node);
}

void GroupEmptyLeaves(const GrowContext& ctx, TreeNode& node) {
  if (node.IsLeaf()) return;
  for (int v = 1; v <= node.forks; ++v) GroupEmptyLeaves(ctx, *node.branches[v]);
  // Only a value test has more than three branches here.
  if (node.type != ValueTest) return;

  // group[i]: the group of branch i; empty leaves of one class from branch 2
  // on share the group of the first of them.
  std::vector<int> group(static_cast<size_t>(node.forks) + 1, 0);
  int groups = 0;
  for (int i = 1; i <= node.forks; ++i) {
    if (i > 1 && node.forks >= 4 && IsEmptyLeaf(*node.branches[i])) {
      for (int j = 2; j < i; ++j) {
        const TreeNode& earlier = *node.branches[j];
        if (IsEmptyLeaf(earlier) && earlier.node_class == node.branches[i]->node_class) {
          group[i] = group[j];
          break;
        }
      }
    }
    if (group[i] == 0) group[i] = ++groups;
  }
  if (groups == node.forks) return;

  const int value_count = ctx.problem.attributes[node.att].value_count;
  std::vector<Tree> branches(static_cast<size_t>(groups) + 1);
  std::vector<ValueSet> elts(static_cast<size_t>(groups) + 1);
  for (int i = 1; i <= node.forks; ++i) {
    const int g = group[i];
    if (!branches[g]) {
      branches[g] = std::move(node.branches[i]);
      elts[g] = MakeValueSet(value_count);
    }
    SetBit(elts[g], i);
  }
  node.branches = std::move(branches);
  node.elts = std::move(elts);
  node.type = SubsetTest;
  node.forks = groups;
}

void SetSoftBounds(const GrowContext& ctx, TreeNode& tree) {
  const size_t n = static_cast<size_t>(ctx.case_count);
  SoftBoundFlags flags{std::vector<uint8_t>(n, 0), std::vector<uint8_t>(n, 0)};
  SoftBoundsAt(ctx, tree, 0, ctx.case_count - 1, flags);
}

}  // namespace trevik
