#include "tree/grow.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "model/progress.h"
#include "model/value_text.h"
#include "tree/case_orders.h"
#include "tree/classify.h"
#include "tree/continuous.h"
#include "tree/grow_context.h"
#include "tree/info.h"
#include "tree/prune.h"
#include "tree/subsets.h"
#include "tree/worker_pool.h"

namespace trevik {
namespace {

bool IsOrdered(const Attribute& attribute) { return (attribute.status & StatusOrdered) != 0; }

// Whether scoring discrete attribute `a` tallies its values: all do but a
// plain value test already taken above the node.
bool TalliedWhenScored(const GrowContext& ctx, int a) {
  const Attribute& attribute = ctx.problem.attributes[a];
  return IsOrdered(attribute) || (ctx.options.Subsets && attribute.value_count > 3) ||
         ctx.tables.tested_on_path[a] == 0;
}

// Nodes with at least this many cases have the tallies of discrete
// attributes scored one after another made together.
constexpr int TallyAheadMin = 1 << 7;

// Tallies discrete attribute `a` and those scored after it up to the next
// continuous one together, in passes over the cases shared by the job's
// threads: they all read the cases in the order they stand in now.
void TallyDiscreteAhead(const GrowContext& ctx, int a, int first, int last) {
  const Problem& problem = ctx.problem;
  if (last - first + 1 < TallyAheadMin || !TalliedWhenScored(ctx, a)) return;
  std::vector<int> atts;
  for (int b = a; b <= problem.AttributeCount; ++b) {
    if (!IsUsable(problem, b)) continue;
    if (IsContinuousAttribute(problem.attributes[b])) break;
    if (TalliedWhenScored(ctx, b)) atts.push_back(b);
  }
  if (atts.size() > 1) TallyAhead(ctx, atts, first, last);
}

// Scores attribute `a` at a node of weight W over cases first .. last and
// returns the number of branches its test could have.
int ScoreAttribute(const GrowContext& ctx, ContinuousScoring& continuous, int a, int first, int last,
                   double W) {
  ConstructionTables& tables = ctx.tables;
  const Attribute& attribute = ctx.problem.attributes[a];
  if (IsContinuousAttribute(attribute)) {
    EvaluateContinuous(ctx, a, first, last);
    return tables.outcome_weight[1] > 0.5 ? 3 : 2;
  }
  continuous.OrderCasesBefore(a);  // the scorers below read the cases in order
  if (!TallyMadeAhead(ctx, a, first, last)) TallyDiscreteAhead(ctx, a, first, last);
  if (IsOrdered(attribute)) {
    EvaluateOrdered(ctx, a, first, last, static_cast<float>(W));
    return tables.outcome_weight[1] > 0.5 ? 3 : 2;
  }
  if (ctx.options.Subsets && attribute.value_count > 3) {
    EvaluateSubsets(ctx, a, first, last, static_cast<float>(W));
    return tables.subsets.group_count[a];
  }
  // A plain value test is not repeated below itself: it could not split.
  if (!TalliedWhenScored(ctx, a)) return 0;
  EvaluateDiscrete(ctx, a, first, last, static_cast<float>(W));
  int possible = 0;
  for (int v = 1; v <= attribute.value_count; ++v) {
    if (tables.outcome_weight[v] > 0.5) ++possible;
  }
  return possible;
}

// Scores every usable attribute and returns the one whose test is taken,
// or 0 when none qualifies. b is the leaf budget.
int ChooseTest(const GrowContext& ctx, int first, int last, double W, double b) {
  ConstructionTables& tables = ctx.tables;
  const Problem& problem = ctx.problem;
  struct NodeScoring {
    const GrowContext& ctx;
    explicit NodeScoring(const GrowContext& j) : ctx(j) {
      ctx.tables.node_scoring = true;
      ++ctx.tables.node_serial;
    }
    ~NodeScoring() { ctx.tables.node_scoring = false; }
  } node_scoring(ctx);
  std::vector<int> possible(static_cast<size_t>(problem.AttributeCount) + 1, 0);
  for (int a = 1; a <= problem.AttributeCount; ++a) tables.att_gain[a] = -1;
  // With the case orders, the continuous attributes are scored side by
  // side, and the others meanwhile, in turn.
  ContinuousScoring continuous(ctx, first, last, W);
  for (int a = 1; a <= problem.AttributeCount; ++a) {
    if (IsUsable(problem, a) && !continuous.Scores(a)) {
      possible[a] = ScoreAttribute(ctx, continuous, a, first, last, W);
    }
  }
  continuous.Finish();
  for (int a = 1; a <= problem.AttributeCount; ++a) {
    if (continuous.Scores(a)) possible[a] = continuous.Possible(a);
  }

  double total_gain = 0;
  int scored = 0;
  for (int a = 1; a <= problem.AttributeCount; ++a) {
    if (!IsUsable(problem, a)) continue;
    if (possible[a] > b + 1) tables.att_gain[a] = -1;
    // Attributes with very many values do not set the average when others
    // are available.
    if (tables.att_gain[a] >= 0 &&
        (tables.all_many_valued || problem.attributes[a].value_count < 0.3 * ctx.case_count)) {
      total_gain += tables.att_gain[a];
      ++scored;
    }
  }

  const double threshold = scored > 0 ? tables.avg_gain_weight * (total_gain / scored) +
                                            tables.count_penalty_weight * Log2(scored) / W
                                      : 1000000;

  // Best gain ratio; an exact tie goes to the test with fewer branches, then
  // to the lower-numbered attribute.
  double best_ratio = -0.0001;
  int best_key = problem.max_value_count + 1;
  int best_att = 0;
  for (int a = 1; a <= problem.AttributeCount; ++a) {
    if (!(tables.att_gain[a] >= threshold)) continue;
    const double ratio = tables.att_gain[a] / tables.att_split_info[a];  // float division
    const Attribute& attribute = problem.attributes[a];
    int key;
    if (attribute.value_count <= 3 || IsOrdered(attribute)) {
      key = 3;
    } else if (ctx.options.Subsets) {
      key = tables.subsets.group_count[a];
    } else {
      key = attribute.value_count;
    }
    if (ratio > best_ratio || (ratio == best_ratio && key < best_key)) {
      best_ratio = ratio;
      best_key = key;
      best_att = a;
    }
  }
  return best_att;
}

void GrowNode(const GrowContext& ctx, int first, int last, int level, Tree& out);

void ReportLeaf(const GrowContext& ctx, double W) {
  if (ctx.progress.current_stage == StageConstructingTree) ctx.progress.AddProgress(static_cast<float>(W));
}

}  // namespace

WorkerPool* PoolOf(const GrowContext& ctx) {
  const int threads = ctx.options.Threads;
  if (threads < 2) return nullptr;
  ConstructionTables& tables = ctx.tables;
  if (!tables.pool || tables.pool_threads != threads) {
    tables.pool.reset();
    tables.pool = std::make_shared<WorkerPool>(threads);
    tables.pool_threads = threads;
  }
  return tables.pool.get();
}

void RunInPieces(const GrowContext& ctx, int n, int pieces, const std::function<void(int, int)>& task) {
  WorkerPool* pool = pieces > 1 ? PoolOf(ctx) : nullptr;
  if (pool) {
    pool->ForPieces(n, std::min(pieces, pool->Threads()), task);
  } else {
    task(0, n);
  }
}

void AllocateTreeTables(const Problem& problem, ConstructionTables& tables, ConstructionOptions& options) {
  const size_t attributes = static_cast<size_t>(problem.AttributeCount) + 1;
  const size_t classes = static_cast<size_t>(problem.ClassCount) + 1;
  const size_t rows = static_cast<size_t>(problem.max_value_count) + 2;

  tables.node_scoring = false;
  ReleaseCaseOrders(tables.orders);
  tables.tested_on_path.assign(attributes, 0);
  tables.att_gain.assign(attributes, 0.0f);
  tables.att_split_info.assign(attributes, 0.0f);
  tables.att_cut.assign(attributes, 0.0f);
  tables.att_unknown_share.assign(attributes, 0.0f);
  tables.tally.assign(rows, std::vector<float>(classes, 0.0f));
  tables.outcome_weight.assign(rows, 0.0f);
  tables.node_class_weight.assign(classes, 0.0f);
  // A class tally of cases that all weigh one holds at most CaseCount.
  tables.whole_terms.Fill(problem.CaseCount + 1);
  if (options.Subsets) AllocateSubsetTables(problem, tables);

  // Whether attributes with very many values may set the average gain.
  tables.all_many_valued = true;
  if (!options.Subsets) {
    for (int a = 1; a <= problem.AttributeCount; ++a) {
      if (IsUsable(problem, a) && problem.attributes[a].value_count < 0.3 * problem.CaseCount) {
        tables.all_many_valued = false;
        break;
      }
    }
  }

  DerivePruneCoefficient(options, tables);
}

void ResetCaseWeights(const GrowContext& ctx) {
  Problem& problem = ctx.problem;
  ConstructionTables& tables = ctx.tables;
  const bool costs = ctx.costs.present();
  for (int i = 0; i < ctx.case_count; ++i) {
    Case c = problem.cases[i];
    CaseWeight(c) = costs ? ctx.costs.WeightFactor(CaseClass(c)) : 1.0f;
  }
  tables.all_weights_one = !costs;

  if (ctx.progress.current_stage == StageWinnowing) {
    tables.avg_gain_weight = 0;
    tables.count_penalty_weight = 0;
    return;
  }
  const int r = problem.ClassCount > 0 ? ctx.case_count / problem.ClassCount : 0;
  const double penalty_share = tables.attributes_winnowed ? 0.5 : 0.9;
  if (r <= 500) {
    tables.avg_gain_weight = 1;
    tables.count_penalty_weight = 0;
  } else if (r >= 1000) {
    tables.avg_gain_weight = 0;
    tables.count_penalty_weight = static_cast<float>(penalty_share);
  } else {
    const double x = (r - 500) * 0.002;
    tables.avg_gain_weight = static_cast<float>(1 - x);
    tables.count_penalty_weight = static_cast<float>(x * penalty_share);
  }
}

void GrowTree(const GrowContext& ctx, int first, int last, int level, Tree& out) {
  if (level == 0) {
    // The orders are found for the root and live while the tree grows.
    struct Release {
      CaseOrders& orders;
      ~Release() { ReleaseCaseOrders(orders); }
    } release{ctx.tables.orders};
    ReleaseCaseOrders(ctx.tables.orders);
    GrowNode(ctx, first, last, level, out);
    return;
  }
  GrowNode(ctx, first, last, level, out);
}

namespace {

void GrowNode(const GrowContext& ctx, int first, int last, int level, Tree& out) {
  ctx.progress.StopIfRequested();
  ConstructionTables& tables = ctx.tables;
  const int class_count = ctx.problem.ClassCount;

  TallyClasses(ctx, tables.node_class_weight, first, last);
  const int best_class = MajorityClass(tables.node_class_weight, 1, class_count);
  double W = 0;  // the node's weight, summed in double
  for (int k = 1; k <= class_count; ++k) W += tables.node_class_weight[k];
  const double b = tables.leaf_ratio > 0 ? RoundHalfAway(tables.leaf_ratio * W) : 1000000;

  out = NewLeaf(tables.node_class_weight, best_class, static_cast<float>(W),
                static_cast<float>(W - tables.node_class_weight[best_class]));
  TreeNode& node = *out;

  if (tables.node_class_weight[best_class] >= 0.999 * W || W < 2 * ctx.options.MinCases || b < 2) {
    ReportLeaf(ctx, W);
    return;
  }

  HoldCaseOrders(ctx, first, last);
  const int a = ChooseTest(ctx, first, last, W, b);
  if (a == 0) {
    DropCaseOrders(ctx);
    ReportLeaf(ctx, W);
    return;
  }

  const Attribute& attribute = ctx.problem.attributes[a];
  if (IsContinuousAttribute(attribute)) {
    MakeThresholdTest(ctx, node, a);
  } else if (ctx.options.Subsets && attribute.value_count > 3 && !IsOrdered(attribute)) {
    MakeSubsetTest(ctx, node, a);
  } else {
    MakeDiscreteTest(ctx, node, a);
  }

  ++tables.tested_on_path[a];
  DivideCases(ctx, node, first, last, level);
  --tables.tested_on_path[a];

  // Keep the test only if its subtrees err clearly less than the leaf.
  double sum = 0;
  for (int v = 1; v <= node.forks; ++v) sum += node.branches[v]->error_weight;
  if (sum < 0.999 * node.error_weight) {
    node.error_weight = static_cast<float>(sum);
  } else {
    CollapseToLeaf(node);
  }
}

}  // namespace

void DivideCases(const GrowContext& ctx, TreeNode& node, int first, int last, int level) {
  ConstructionTables& tables = ctx.tables;
  std::vector<Case>& cases = ctx.problem.cases;
  const int a = node.att;
  const bool costs = ctx.costs.present();
  const bool saved_all_weights_one = tables.all_weights_one;

  // Cases with an unknown value open the range: first .. first + missing - 1.
  // The outcomes found here hold for the cases not yet grouped: growing a
  // branch moves only the cases of that branch.
  uint8_t* outcome = OutcomesAhead(ctx, first, last, node);
  const int u = GroupByOutcome(ctx, 0, first, last, node, outcome);
  const int first0 = first;
  int missing = u - first + 1;
  double U = tables.all_weights_one ? missing : WeightAhead(ctx, outcome, first, u);
  double K = node.case_weight - U;
  if (missing > 0) {
    tables.all_weights_one = false;
    if (costs) K = CostFreeWeightOf(ctx, u + 1, last);
    // In large, mostly unknown nodes with many branches, unknown cases that
    // have become very light are set aside for the rest of this subtree.
    const int count = last - first + 1;
    if (count > 1000 && missing > 0.5 * count && node.forks >= 10) {
      for (int i = first; i <= u; ++i) {
        const float w = CaseWeight(cases[i]);
        if (w < 0.1) {
          std::swap(cases[i], cases[first]);
          ++first;
          --missing;
          U -= w;
        }
      }
    }
  }

  OrdersDivision orders(ctx, node, outcome != nullptr, first0, first, missing, last);
  const UnknownCases unknown(ctx.problem, a, first, missing, last - first + 1);
  for (int v = 1; v <= node.forks; ++v) {
    int e = GroupByOutcome(ctx, v, first + missing, last, node, outcome);
    const double B =
        tables.all_weights_one ? e - first - missing + 1 : WeightAhead(ctx, outcome, first + missing, e);
    double f = 0;  // share of each unknown case's weight that goes down branch v
    if (missing > 0) f = (costs ? CostFreeWeightOf(ctx, first + missing, e) : B) / K;

    if (B + U * f < 0.1) {
      node.branches[v] = NewLeaf(node.freq, node.node_class, 0, 0);
      continue;
    }

    for (int i = first; i < first + missing; ++i) CaseWeight(cases[i]) *= f;
    orders.WeightsChanged(first, first + missing - 1);
    OfferClassesAhead(ctx, outcome, first + missing, e);
    orders.PrepareBranch(v, first, e);
    GrowTree(ctx, first, e, level + 1, node.branches[v]);

    // Restore the unknown cases and move them behind the branch's cases, so
    // that they open the rest of the range.
    if (missing > 0) {
      const int end = e;
      unknown.Restore(cases, first, e, f);
      orders.WeightsChanged(e + 1, end);
    }
    first = e + 1;
  }

  tables.all_weights_one = saved_all_weights_one;
}

namespace {

constexpr uint8_t NoOutcome = 255;

// Work over a node's cases is handed out in pieces of at least this many.
constexpr int SharePieceMin = 1 << 15;

// Whether GroupByOutcome passes over outcome v without looking at the cases:
// no case can have it.
bool NoneCanHave(const Problem& problem, const TreeNode& node, int v) {
  const Attribute& attribute = problem.attributes[node.att];
  if (v == 0) return !attribute.has_unknown;
  return v == 1 && (node.type == ValueTest || node.type == ThresholdTest) && !attribute.has_not_applicable;
}

// Moves the cases of first .. last for which `has` holds to the front of the
// range, in one pass, as every grouping does; with `outcome`, moves its
// entries and those of `info` along.
template <class Has>
int GroupWhere(std::vector<Case>& cases, int first, int last, uint8_t* outcome, SortInfo* info, Has has) {
  int front = first;
  for (int i = first; i <= last; ++i) {
    if (has(i)) {
      std::swap(cases[front], cases[i]);
      if (outcome) {
        std::swap(outcome[front], outcome[i]);
        std::swap(info[front], info[i]);
      }
      ++front;
    }
  }
  return front - 1;
}

// The outcome a case is grouped under when the groupings run for outcomes
// 0, 1, .. forks in turn: the first one it has; NoOutcome when none. The
// node's test is read once, into locals, rather than once a case.
struct OutcomeRule {
  int att;
  int type;
  int forks;
  float cut;
  bool unknown;         // grouping 0 runs
  bool not_applicable;  // grouping 1 runs (for value and threshold tests)
  bool class_attribute;
  const TreeNode* node;

  OutcomeRule(const Problem& problem, const TreeNode& n)
      : att(n.att),
        type(n.type),
        forks(n.forks),
        cut(n.cut),
        unknown(!NoneCanHave(problem, n, 0)),
        not_applicable(!NoneCanHave(problem, n, 1)),
        class_attribute(n.att == problem.ClassAttribute),
        node(&n) {}

  uint8_t Of(Case c) const {
    const AttValue value = c[att];
    if (unknown && IsUnknown(value)) return 0;
    switch (type) {
      case ValueTest: {
        const int v = value.discrete;
        return v >= 1 && v <= forks && (v != 1 || not_applicable) ? static_cast<uint8_t>(v) : NoOutcome;
      }
      case ThresholdTest:
        if (not_applicable && IsNotApplicable(value) && !class_attribute) return 1;
        if (forks >= 2 && value.continuous <= cut) return 2;
        if (forks >= 3 && value.continuous > cut) return 3;
        return NoOutcome;
      case SubsetTest:
        for (int v = 1; v <= forks && v < static_cast<int>(node->elts.size()); ++v) {
          if (InSet(node->elts[v], value.discrete)) return static_cast<uint8_t>(v);
        }
        return NoOutcome;
      default:
        return NoOutcome;
    }
  }
};

}  // namespace

int GroupByOutcome(const GrowContext& ctx, int v, int first, int last, const TreeNode& node,
                   uint8_t* outcome) {
  const Problem& problem = ctx.problem;
  std::vector<Case>& cases = ctx.problem.cases;
  if (NoneCanHave(problem, node, v) || last < first) return first - 1;
  SortInfo* info = ctx.tables.sort_info.data();
  if (outcome && node.forks <= 3) {
    return GroupWhere(cases, first, last, outcome, info, [outcome, v](int i) { return outcome[i] == v; });
  }
  if (outcome) {
    // With many outcomes few cases have each: memchr finds the next one,
    // going through many bytes at a time.
    int front = first;
    for (int i = first; i <= last; ++i) {
      const void* found = std::memchr(outcome + i, v, static_cast<size_t>(last - i + 1));
      if (!found) break;
      i = static_cast<int>(static_cast<const uint8_t*>(found) - outcome);
      std::swap(cases[front], cases[i]);
      std::swap(outcome[front], outcome[i]);
      std::swap(info[front], info[i]);
      ++front;
    }
    return front - 1;
  }

  const int a = node.att;
  const Case* c = cases.data();
  if (v == 0)
    return GroupWhere(cases, first, last, nullptr, nullptr, [c, a](int i) { return IsUnknown(c[i][a]); });
  switch (node.type) {
    case ValueTest:
      return GroupWhere(cases, first, last, nullptr, nullptr,
                        [c, a, v](int i) { return c[i][a].discrete == v; });
    case ThresholdTest: {
      const float cut = node.cut;
      if (v == 1) {
        const bool class_attribute = a == problem.ClassAttribute;
        return GroupWhere(cases, first, last, nullptr, nullptr, [c, a, class_attribute](int i) {
          return IsNotApplicable(c[i][a]) && !class_attribute;
        });
      }
      if (v == 2)
        return GroupWhere(cases, first, last, nullptr, nullptr,
                          [c, a, cut](int i) { return c[i][a].continuous <= cut; });
      return GroupWhere(cases, first, last, nullptr, nullptr,
                        [c, a, cut](int i) { return c[i][a].continuous > cut; });
    }
    case SubsetTest: {
      if (v >= static_cast<int>(node.elts.size())) return first - 1;
      const auto& set = node.elts[v];
      return GroupWhere(cases, first, last, nullptr, nullptr,
                        [c, a, &set](int i) { return InSet(set, c[i][a].discrete); });
    }
    default:
      return first - 1;
  }
}

int OutcomeOf(const Problem& problem, const TreeNode& node, Case c) {
  const uint8_t v = OutcomeRule(problem, node).Of(c);
  return v == NoOutcome ? -1 : v;
}

uint8_t* OutcomesAhead(const GrowContext& ctx, int first, int last, const TreeNode& node) {
  const Problem& problem = ctx.problem;
  if (node.forks >= NoOutcome) return nullptr;
  ConstructionTables& tables = ctx.tables;
  std::vector<uint8_t>& outcome = tables.case_outcome;
  // Both as long as the training set, so that no node below makes them move.
  const size_t count = problem.cases.size();
  if (outcome.size() < count) outcome.resize(count);
  if (tables.sort_info.size() < count) tables.sort_info.resize(count);
  uint8_t* to = outcome.data();
  SortInfo* info = tables.sort_info.data();
  const Case* cases = problem.cases.data();
  const OutcomeRule rule(problem, node);
  // The orders' branches are found by case number.
  uint8_t* by_number = tables.orders.held ? tables.orders.outcome.data() : nullptr;
  const auto find = [&rule, first, to, info, cases, by_number](int from, int end) {
    for (int i = first + from; i < first + end; ++i) {
      if (i + RecordsAhead < first + end) {
        __builtin_prefetch(cases[i + RecordsAhead] + rule.att);
        __builtin_prefetch(cases[i + RecordsAhead] - 1);  // the weight
      }
      const Case c = cases[i];
      to[i] = rule.Of(c);
      info[i] = SortInfo{CaseWeight(c), CaseClass(c)};
      if (by_number) by_number[CaseNumber(c)] = to[i];
    }
  };
  const int n = last - first + 1;
  if (PoolOf(ctx) && n >= 2 * SharePieceMin) {
    RunInPieces(ctx, n, n / SharePieceMin, find);
  } else {
    find(0, n);  // most nodes: without wrapping the work
  }
  return to;
}

double WeightAhead(const GrowContext& ctx, const uint8_t* outcome, int first, int last) {
  if (!outcome) return WeightOf(ctx, first, last);
  const SortInfo* info = ctx.tables.sort_info.data();
  double sum = 0;
  for (int i = first; i <= last; ++i) sum += info[i].weight;
  return sum;
}

void OfferClassesAhead(const GrowContext& ctx, const uint8_t* outcome, int known, int last) {
  if (!outcome) return;
  ctx.tables.classes_ahead_first = known;
  ctx.tables.classes_ahead_last = last;
}

namespace {

// Ranges whose records take this many bytes or more, with at most one case
// in UnknownFilterShare unknown, mark their unknown cases' addresses in a bit
// filter; the records of smaller ones stay in a core's cache.
constexpr size_t UnknownFilterBytes = size_t{1} << 20;
constexpr int UnknownFilterShare = 8;

template <class Unknown>
void RestoreWhere(std::vector<Case>& cases, int first, int& end, double f, Unknown unknown) {
  for (int i = end; i >= first; --i) {
    if (!unknown(cases[i])) continue;
    CaseWeight(cases[i]) /= f;
    std::swap(cases[i], cases[end]);
    --end;
  }
}

size_t BitOf(Case c, int shift) {
  return static_cast<size_t>((reinterpret_cast<uintptr_t>(c) * 0x9E3779B97F4A7C15ull) >> shift);
}

}  // namespace

UnknownCases::UnknownCases(const Problem& problem, int att, int first, int missing, int count) : att_(att) {
  const size_t record_bytes = sizeof(AttValue) * static_cast<size_t>(problem.store.record_slots());
  if (static_cast<size_t>(count) * record_bytes < UnknownFilterBytes || missing <= 0 ||
      missing > count / UnknownFilterShare) {
    return;
  }
  const std::vector<Case>& cases = problem.cases;
  // At least 32 bits a case, so that about one known case in 32 has its
  // record read, and the filter stays small enough for a core's cache.
  int bits = 6;
  while ((size_t{1} << bits) < 32 * static_cast<size_t>(missing)) ++bits;
  shift_ = 64 - bits;
  marks_.assign((size_t{1} << bits) / 64, 0);
  for (int i = first; i < first + missing; ++i) {
    const size_t b = BitOf(cases[i], shift_);
    marks_[b >> 6] |= uint64_t{1} << (b & 63);
  }
}

bool UnknownCases::MayHold(Case c) const {
  const size_t b = BitOf(c, shift_);
  return (marks_[b >> 6] >> (b & 63)) & 1;
}

void UnknownCases::Restore(std::vector<Case>& cases, int first, int& end, double f) const {
  const int att = att_;
  if (marks_.empty()) {
    RestoreWhere(cases, first, end, f, [att](Case c) { return IsUnknown(c[att]); });
  } else {
    RestoreWhere(cases, first, end, f, [this, att](Case c) { return MayHold(c) && IsUnknown(c[att]); });
  }
}

double CostFreeWeightOf(const GrowContext& ctx, int first, int last) {
  double sum = 0;
  for (int i = first; i <= last; ++i) {
    const Case c = ctx.problem.cases[i];
    sum += CaseWeight(c) / ctx.costs.WeightFactor(CaseClass(c));
  }
  return sum;
}

void MakeThresholdTest(const GrowContext& ctx, TreeNode& node, int att) {
  AddBranches(node, 3);
  node.type = ThresholdTest;
  node.att = att;
  node.cut = node.low = node.high = ctx.tables.att_cut[att];
}

void MakeDiscreteTest(const GrowContext& ctx, TreeNode& node, int att) {
  const Attribute& attribute = ctx.problem.attributes[att];
  const int n = attribute.value_count;
  if (!IsOrdered(attribute)) {
    AddBranches(node, n);
    node.type = ValueTest;
    node.att = att;
    return;
  }

  // Three branches: "N/A", the low group 2 .. c and the high group.
  AddBranches(node, 3);
  node.type = SubsetTest;
  node.att = att;
  node.elts.assign(4, MakeValueSet(n));
  const int c = static_cast<int>(ctx.tables.att_cut[att] + 0.1);
  node.cut = static_cast<float>(c);
  SetBit(node.elts[1], 1);
  for (int v = 2; v <= n; ++v) SetBit(node.elts[v <= c ? 2 : 3], v);
}

}  // namespace trevik
