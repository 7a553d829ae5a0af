/*
 * Searches from the bottom up for a good grouping of a discrete attribute's values.
 * EvaluateSubsets tallies the cases by value, makes a group of each value seen, joins groups of
 * the same class mix, then keeps joining the pair that leaves the most gain, recording a grouping
 * when its penalised gain ratio is at least the best so far. Groups sit in rows 1 .. group_total
 * of the tally and outcome_weight tables, so the search overwrites the per-value counts.
 * AllocateSubsetTables has to run first; MakeSubsetTest reads what the last scoring recorded.
 */
#include "tree/subsets.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "platform/memory.h"
#include "tree/grow_context.h"
#include "tree/info.h"

namespace trevik {
namespace {

// Copies `from` into `to` keeping the size of `to`, so that a set stays
// (value_count div 8) + 1 bytes of its own attribute.
void CopySet(ValueSet& to, const ValueSet& from) {
  for (size_t b = 0; b < to.size(); ++b) to[b] = b < from.size() ? from[b] : 0;
}

void ClearSet(ValueSet& set) {
  for (uint8_t& byte : set) byte = 0;
}

// -w log2(w / W) of one group, 0 when w / W is not positive.
float GroupInfo(float w, float W) {
  float share = w / W;
  return share > 0 ? static_cast<float>(-w * Log2(share)) : 0.0f;
}

// Penalty for choosing m of the ways to group m0 values: log2 of the number
// of partitions, or, when that overflowed, log2(m) times `spread`.
double PartitionPenalty(const SubsetTables& s, int m0, int m, int spread) {
  // Needs 1 <= m <= m0, the length of the row. Four values fall into two groups in 7 ways, a
  // penalty of log2(7), about 2.81 bits.
  double ways = s.partition_count[m0][m];
  if (std::isfinite(ways)) return ways > 0 ? Log2(ways) : 0;
  return m > 0 ? Log2(m) * spread : 0;
}

// Keeps groups 1 .. m as the attribute's chosen grouping.
void RecordGrouping(const GrowContext& ctx, int att, int m) {
  SubsetTables& s = ctx.tables.subsets;
  s.group_count[att] = m;
  for (int k = 1; k <= m; ++k) CopySet(s.value_groups[att][k], s.group_values[k]);
}

// One group per value seen at the node (rows moved down into group rows).
// Returns the first group that may be joined: 2 when "N/A" formed group 1.
int FormInitialGroups(const GrowContext& ctx, int att, ValueSet& empty_values, bool& any_empty) {
  ConstructionTables& t = ctx.tables;
  SubsetTables& s = t.subsets;
  const Attribute& attribute = ctx.problem.attributes[att];
  const int class_count = ctx.problem.ClassCount;
  int first_joinable = 1;
  s.group_total = 0;
  s.sizable_groups = 0;
  any_empty = false;
  for (int v = 1; v <= attribute.value_count; ++v) {
    const float w = t.outcome_weight[v];
    if (w <= 0.0001) {
      // "N/A" keeps a group of its own while any training case has it.
      if (v == 1 && !attribute.has_not_applicable) continue;
      if (v != 1) {
        SetBit(empty_values, v);
        any_empty = true;
        continue;
      }
    }
    const int k = ++s.group_total;
    // k is at most v, so moving a row down overwrites only rows already read. If values 2 and 4
    // are seen and there is no "N/A", value 2 becomes group 1 and value 4 group 2.
    if (k != v) {
      for (int c = 1; c <= class_count; ++c) t.tally[k][c] = t.tally[v][c];
      t.outcome_weight[k] = w;
    }
    ClearSet(s.group_values[k]);
    SetBit(s.group_values[k], v);
    if (w >= ctx.options.MinCases) ++s.sizable_groups;
    // Keeps "N/A" out of the joins; its group may weigh 0, and SameClassMix divides by the weight.
    if (v == 1) first_joinable = 2;
  }
  return first_joinable;
}

// Joins every group into the first earlier joinable group of the same class
// mix, then closes the gaps. True when anything was joined.
bool JoinIdenticalMixes(const GrowContext& ctx, int first_joinable) {
  SubsetTables& s = ctx.tables.subsets;
  const std::vector<float>& weight = ctx.tables.outcome_weight;
  bool joined_any = false;
  for (int i = first_joinable; i < s.group_total; ++i) {
    bool joined = false;
    for (int j = i + 1; j <= s.group_total; ++j) {
      if (SameClassMix(ctx, i, j)) {
        JoinGroups(ctx, i, j);
        joined = true;
      }
    }
    // Gaps are closed before i moves on, since a joined group is left with weight 0. With groups 1
    // .. 5, joining 2 and 4 into 1 moves 3 to slot 2 and 5 to slot 3, and group_total becomes 3.
    if (!joined) continue;
    joined_any = true;
    int kept = i;
    for (int j = i + 1; j <= s.group_total; ++j) {
      if (weight[j] == 0) continue;
      if (++kept != j) MoveGroup(ctx, kept, j);
    }
    s.group_total = kept;
  }
  return joined_any;
}

bool GroupsValues(const Problem& problem, int a) {
  const Attribute& attribute = problem.attributes[a];
  return attribute.IsDiscrete() && a != problem.ClassAttribute &&
         (attribute.status & (StatusIgnore | StatusExcluded)) == 0;
}

// The grouping tables grow with the square of the largest value count: an
// attribute of a hundred thousand values needs over a hundred gigabytes.
// Allocated row by row, such tables would not fail but bring in the
// system's out-of-memory killer once touched; a run whose tables cannot fit
// in the machine's memory ends with the out-of-memory message instead.
void CheckSubsetTablesFit(const Problem& problem) {
  // For 100,000 values the pair tables come to about 80 GB and partition_count to about 40 GB.
  const double rows = static_cast<double>(problem.max_value_count) + 1;
  double bytes = rows * rows * 2 * sizeof(float)           // pair_info, pair_entropy
                 + rows * (rows + 1) / 2 * sizeof(double)  // partition_count
                 + rows * (rows / 8 + 1);                  // group_values
  for (int a = 1; a <= problem.AttributeCount; ++a) {
    if (!GroupsValues(problem, a)) continue;
    const double values = problem.attributes[a].value_count;
    bytes += (values + 1) * (values / 8 + 1);  // value_groups
  }
  const double memory = PhysicalMemoryBytes();
  if (memory > 0 && bytes > memory) throw std::bad_alloc();
}

}  // namespace

void AllocateSubsetTables(const Problem& problem, ConstructionTables& tables) {
  SubsetTables& s = tables.subsets;
  // Dropping the old tables before the check means that a throw leaves empty tables behind.
  s = SubsetTables{};
  CheckSubsetTablesFit(problem);
  s.value_groups.resize(static_cast<size_t>(problem.AttributeCount) + 1);
  s.group_count.assign(static_cast<size_t>(problem.AttributeCount) + 1, 0);
  for (int a = 1; a <= problem.AttributeCount; ++a) {
    if (!GroupsValues(problem, a)) continue;
    const int value_count = problem.attributes[a].value_count;
    s.value_groups[a].assign(static_cast<size_t>(value_count) + 1, MakeValueSet(value_count));
  }

  const int most = problem.max_value_count;
  s.partition_count.assign(static_cast<size_t>(most) + 1, {});
  for (int n = 1; n <= most; ++n) {
    std::vector<double>& row = s.partition_count[n];
    row.assign(static_cast<size_t>(n) + 1, 0.0);
    for (int k = 1; k <= n; ++k) {
      // Item n either joins one of the k groups made from n - 1 items or stands alone beside k - 1
      // groups: for n = 4, k = 2 that is 2 * 3 + 1 = 7. Row n - 1 has no entry n, so k == n must
      // be settled first.
      row[k] = k == 1 || k == n ? 1.0 : k * s.partition_count[n - 1][k] + s.partition_count[n - 1][k - 1];
    }
  }

  const size_t rows = static_cast<size_t>(most) + 1;
  s.group_values.assign(rows, MakeValueSet(most));
  s.group_info.assign(rows, 0.0f);
  s.group_entropy.assign(rows, 0.0f);
  // Full squares although just lo < hi is scored, because MergeBestPair swaps whole rows and
  // shifts columns in each.
  s.pair_info.assign(rows, std::vector<float>(rows, 0.0f));
  s.pair_entropy.assign(rows, std::vector<float>(rows, 0.0f));
  s.group_total = 0;
  s.sizable_groups = 0;
}

void FreeSubsetTables(ConstructionTables& tables) { tables.subsets = SubsetTables{}; }

bool SameClassMix(const GrowContext& ctx, int i, int j) {
  const ConstructionTables& t = ctx.tables;
  // Both weights must be positive: 0 / 0 gives NaN, which fails the > test, and the groups would
  // pass as alike.
  for (int c = 1; c <= ctx.problem.ClassCount; ++c) {
    const float share_i = t.tally[i][c] / t.outcome_weight[i];
    const float share_j = t.tally[j][c] / t.outcome_weight[j];
    if (std::fabs(share_i - share_j) > 0.001) return false;
  }
  return true;
}

void JoinGroups(const GrowContext& ctx, int i, int j) {
  ConstructionTables& t = ctx.tables;
  SubsetTables& s = t.subsets;
  const double sizable = ctx.options.MinCases - 0.0001;
  const float wi = t.outcome_weight[i];
  const float wj = t.outcome_weight[j];
  // sizable_groups is settled from the weights before they change. With MinCases 2, joining 3 and
  // 4 loses a sizable group, joining 1 and 1 gains one, and joining 3 and 1 changes nothing.
  if (wi >= sizable && wj >= sizable) {
    --s.sizable_groups;
  } else if (wi < sizable && wj < sizable && wi + wj >= sizable) {
    ++s.sizable_groups;
  }
  for (int c = 1; c <= ctx.problem.ClassCount; ++c) t.tally[i][c] += t.tally[j][c];
  t.outcome_weight[i] += wj;
  t.outcome_weight[j] = 0;
  ValueSet& values = s.group_values[i];
  const ValueSet& added = s.group_values[j];
  for (size_t b = 0; b < values.size() && b < added.size(); ++b) values[b] |= added[b];
}

void MoveGroup(const GrowContext& ctx, int i, int j) {
  ConstructionTables& t = ctx.tables;
  for (int c = 1; c <= ctx.problem.ClassCount; ++c) t.tally[i][c] = t.tally[j][c];
  t.outcome_weight[i] = t.outcome_weight[j];
  t.subsets.group_values[i] = t.subsets.group_values[j];
}

void ScorePair(const GrowContext& ctx, int i, int j, float W) {
  ConstructionTables& t = ctx.tables;
  SubsetTables& s = t.subsets;
  const int lo = std::min(i, j);
  const int hi = std::max(i, j);
  const double u = t.outcome_weight[lo] + t.outcome_weight[hi];
  std::vector<float> h(static_cast<size_t>(ctx.problem.ClassCount) + 1, 0.0f);
  for (int c = 1; c <= ctx.problem.ClassCount; ++c) h[c] = t.tally[lo][c] + t.tally[hi][c];
  s.pair_info[lo][hi] = u / W > 0 ? static_cast<float>(-u * Log2(u / W)) : 0.0f;
  s.pair_entropy[lo][hi] =
      static_cast<float>(WeightedEntropy(h, 1, ctx.problem.ClassCount, ctx.tables.Terms()));
}

void MergeBestPair(const GrowContext& ctx, int i, int j, float W) {
  ConstructionTables& t = ctx.tables;
  SubsetTables& s = t.subsets;
  JoinGroups(ctx, i, j);
  s.group_info[i] = GroupInfo(t.outcome_weight[i], W);
  s.group_entropy[i] = static_cast<float>(WeightedEntropy(t.tally[i], 1, ctx.problem.ClassCount, t.Terms()));
  // Slots above j move down by one; swapping the pair rows pushes the outdated row j past the new
  // group_total. As i < j, slot i stays put.
  for (int k = j; k < s.group_total; ++k) {
    MoveGroup(ctx, k, k + 1);
    s.group_info[k] = s.group_info[k + 1];
    s.group_entropy[k] = s.group_entropy[k + 1];
    std::swap(s.pair_info[k], s.pair_info[k + 1]);
    std::swap(s.pair_entropy[k], s.pair_entropy[k + 1]);
  }
  for (int r = 1; r <= s.group_total; ++r) {
    for (int c = j; c < s.group_total; ++c) {
      s.pair_info[r][c] = s.pair_info[r][c + 1];
      s.pair_entropy[r][c] = s.pair_entropy[r][c + 1];
    }
  }
  --s.group_total;
  // Pairs without group i kept their scores through the shift; those with i are stale. After
  // joining 4 into 2 of five groups, pairs 1-2, 2-3 and 2-4 are rescored.
  for (int k = 1; k <= s.group_total; ++k) {
    if (k != i) ScorePair(ctx, i, k, W);
  }
}

void EvaluateSubsets(const GrowContext& ctx, int att, int first, int last, float W) {
  ConstructionTables& t = ctx.tables;
  SubsetTables& s = t.subsets;
  const int n = ctx.problem.attributes[att].value_count;
  const float min_cases = ctx.options.MinCases;
  const int class_count = ctx.problem.ClassCount;

  TallyValues(ctx, att, first, last);
  const double known = W - t.outcome_weight[0];
  if (known < 2 * min_cases) return;
  // Enough weight for a second branch must remain beside the value MajorityClass picks: with
  // MinCases 2, a 9 picked out of 10 leaves 1 and ends the scoring.
  if (known - t.outcome_weight[MajorityClass(t.outcome_weight, 1, n)] < min_cases) return;

  // Gain and split are taken from the per-value rows, so this has to come before FormInitialGroups
  // overwrites them.
  const double base = KnownClassInfo(ctx, known, n);
  const double unknown_share = t.att_unknown_share[att];
  double G = InformationGain(ctx, base, unknown_share, n, known);
  double S = WeightedEntropy(t.outcome_weight, 0, n, t.Terms()) / W;
  double best_ratio = G / S;

  ValueSet empty_values = MakeValueSet(n);
  bool any_empty = false;
  const int first_joinable = FormInitialGroups(ctx, att, empty_values, any_empty);
  if (s.sizable_groups < 2) return;

  // The one-group-per-value test.
  const int m0 = s.group_total;
  CopySet(s.value_groups[att][0], empty_values);
  RecordGrouping(ctx, att, m0);
  t.att_gain[att] = static_cast<float>(G);
  t.att_split_info[att] = static_cast<float>(S);

  if (JoinIdenticalMixes(ctx, first_joinable)) {
    // The gain is unchanged by joining identical mixes; the split is not.
    const int m = s.group_total;
    S = WeightedEntropy(t.outcome_weight, 0, m, t.Terms()) / W;
    const double p = PartitionPenalty(s, m0, m, m0 - m + 1);
    const double ratio = (G - p / W) / S;
    // Joining may leave a single group, which is no test. On a tie the grouping with fewer
    // branches wins.
    if (m >= 2 && s.sizable_groups >= 2 && ratio >= best_ratio) {
      RecordGrouping(ctx, att, m);
      t.att_split_info[att] = static_cast<float>(S);
      t.att_gain[att] = static_cast<float>(G - p / known);
      best_ratio = ratio;
    }
  }

  for (int k = 1; k <= s.group_total; ++k) {
    s.group_info[k] = GroupInfo(t.outcome_weight[k], W);
    s.group_entropy[k] = static_cast<float>(WeightedEntropy(t.tally[k], 1, class_count, t.Terms()));
  }
  for (int i = first_joinable; i <= s.group_total; ++i) {
    for (int j = i + 1; j <= s.group_total; ++j) ScorePair(ctx, i, j, W);
  }

  const double sizable = min_cases - 0.0001;
  while (s.group_total > 2) {
    // The last two sizable groups are never joined into one.
    const bool keep_apart = s.sizable_groups == 2;
    // From this start a pair needs a gain above 0, and a later pair has to beat the best by more
    // than 0.0001, so near ties go to the earlier pair.
    double best_gain = -0.0001;
    int bi = 0, bj = 0;
    for (int i = first_joinable; i < s.group_total; ++i) {
      for (int j = i + 1; j <= s.group_total; ++j) {
        if (keep_apart && t.outcome_weight[i] >= sizable && t.outcome_weight[j] >= sizable) continue;
        // The gain drops by the entropy the union adds. If the union has 12 and the groups 4 and
        // 5, with 30 known cases and no unknown ones, G falls by 3 / 30 = 0.1.
        const double g = G - (s.pair_entropy[i][j] - s.group_entropy[i] - s.group_entropy[j]) *
                                 (1 - t.att_unknown_share[att]) / known;
        if (g > best_gain + 0.0001) {
          best_gain = g;
          bi = i;
          bj = j;
        }
      }
    }
    if (bi == 0) break;

    const int m = s.group_total - 1;
    G = best_gain;
    // Puts the union's term in place of the two groups' terms, and must precede MergeBestPair,
    // which shifts these tables. Two groups of weight 2 at W = 8 have 4 each and their union 4, so
    // S falls by 4 / 8 = 0.5.
    S += (s.pair_info[bi][bj] - s.group_info[bi] - s.group_info[bj]) / W;
    const double p = PartitionPenalty(s, m0, m, m0 - m);
    const double ratio = (G - p / W) / S;
    // The join stands even when the ratio gets worse, as a later join may bring it past the best.
    // Recording follows it because RecordGrouping copies the joined sets.
    MergeBestPair(ctx, bi, bj, W);
    if (ratio >= best_ratio) {
      RecordGrouping(ctx, att, m);
      t.att_split_info[att] = static_cast<float>(S);
      t.att_gain[att] = static_cast<float>(G - p / known);
      best_ratio = ratio;
    }
  }

  // Values no case at the node has share one extra, last branch.
  if (any_empty) {
    // An empty value formed no group, so one more set still fits within [0 .. n]. The branch is
    // added after scoring and has no part in the split info.
    const int extra = ++s.group_count[att];
    CopySet(s.value_groups[att][extra], empty_values);
  }
}

void MakeSubsetTest(const GrowContext& ctx, TreeNode& node, int att) {
  const SubsetTables& s = ctx.tables.subsets;
  const int forks = s.group_count[att];
  AddBranches(node, forks);
  node.type = SubsetTest;
  node.att = att;
  // The sets are copied because a later scoring of att overwrites value_groups. The branches from
  // AddBranches are still null here.
  node.elts.assign(static_cast<size_t>(forks) + 1, ValueSet{});
  for (int i = 1; i <= forks; ++i) node.elts[i] = s.value_groups[att][i];
}

}  // namespace trevik
