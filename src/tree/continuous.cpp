#include "tree/continuous.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "tree/case_orders.h"
#include "tree/grow.h"
#include "tree/grow_context.h"
#include "tree/info.h"
#include "tree/value_order.h"
#include "tree/worker_pool.h"

namespace trevik {
namespace {

// Nodes this large have their attributes scored side by side. In smaller
// ones handing the work out costs about what it saves, and more when other
// processes hold the cores.
constexpr int SideBySideMin = 1 << 13;

// The tally row a value counts in while its attribute is scored: 0 for an
// unknown value, 1 for N/A (never for the class attribute), 3 otherwise.
int RowOf(AttValue value, bool check, bool na_apart) {
  if (!check) return 3;
  if (IsUnknown(value)) return 0;
  return na_apart && IsNotApplicable(value) ? 1 : 3;
}

// What the scan needs besides the cases and the node's sums.
CutScanInput ScanInput(const GrowContext& ctx, double W, double known, double usable, double na_info,
                       float unknown_share, float unknown_weight, float na_weight, const float* na_classes,
                       const float* known_classes) {
  CutScanInput in;
  in.class_count = ctx.problem.ClassCount;
  in.min_cases = ctx.options.MinCases;
  in.W = W;
  in.known = known;
  in.usable = usable;
  in.na_info = na_info;
  in.unknown_share = unknown_share;
  in.unknown_weight = unknown_weight;
  in.na_weight = na_weight;
  in.na_classes = na_classes;
  in.known_classes = known_classes;
  in.terms = &ctx.tables.Terms();
  return in;
}

void WriteResult(const GrowContext& ctx, int att, const CutScanResult& result) {
  if (!result.found) return;
  ctx.tables.att_gain[att] = result.gain;
  ctx.tables.att_split_info[att] = result.split_info;
  ctx.tables.att_cut[att] = result.cut;
}

}  // namespace

void EvaluateContinuous(const GrowContext& ctx, int att, int first, int last) {
  ConstructionTables& tables = ctx.tables;
  Problem& problem = ctx.problem;
  std::vector<Case>& cases = problem.cases;
  const Attribute& attribute = problem.attributes[att];
  const int class_count = problem.ClassCount;
  std::vector<std::vector<float>>& tally = tables.tally;

  // 1-2. Tally the cases' classes, unknown and N/A cases apart and moved to
  // the front of the range.
  ForgetTalliesAhead(ctx);  // they read the cases in the order before
  ClearTally(ctx, 3);
  const bool check = attribute.has_unknown || attribute.has_not_applicable;
  const bool na_apart = att != problem.ClassAttribute;
  if (!check) tally[3][0] = 0;  // as a fresh class tally of row 3
  double weight_sum = 0;
  int split = first;
  for (int i = first; i <= last; ++i) {
    const Case c = cases[i];
    const float w = CaseWeight(c);
    weight_sum += w;
    const int row = RowOf(c[att], check, na_apart);
    tally[row][CaseClass(c)] += w;
    if (row != 3) std::swap(cases[i], cases[split++]);
  }
  const double W = tables.all_weights_one ? last - first + 1 : weight_sum;
  double na_info = 0;
  if (check) {
    for (int row = 0; row <= 1; ++row) {
      double sum = 0;
      for (int k = 1; k <= class_count; ++k) sum += tally[row][k];
      tables.outcome_weight[row] = static_cast<float>(sum);
    }
    na_info = WeightedEntropy(tally[1], 1, class_count, tables.Terms());
  }

  // 3-4. Too little usable weight: no test.
  const double known = W - tables.outcome_weight[0];
  const double usable = known - tables.outcome_weight[1];
  tables.att_unknown_share[att] = static_cast<float>(1 - known / W);
  if (usable < 2 * ctx.options.MinCases) return;

  // 5. The known cases in value order.
  PlainSortByValue(cases, split, last, att);

  // 6-14. The scan.
  const int count = last - split + 1;
  std::vector<SortInfo> info(static_cast<size_t>(count));
  std::vector<uint32_t> entries(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const Case c = cases[split + i];
    info[i] = SortInfo{CaseWeight(c), CaseClass(c)};
    const bool rises = i == 0 || !(c[att].continuous == cases[split + i - 1][att].continuous);
    entries[i] = static_cast<uint32_t>(i) | (rises ? NewValueBit : 0);
  }
  CutScanInput in =
      ScanInput(ctx, W, known, usable, na_info, tables.att_unknown_share[att], tables.outcome_weight[0],
                tables.outcome_weight[1], tally[1].data(), tally[3].data());
  in.entries = entries.data();
  in.count = count;
  in.info = info.data();
  in.value = [&cases, split, att](int i) { return cases[split + i][att].continuous; };
  WriteResult(ctx, att, ScanForCut(in));
}

// One continuous attribute scored at the node.
struct ContinuousScoring::Score {
  int att = 0;
  int list = 0;
  // The case order this attribute meets: the numbers in `head`, then the
  // cases of `tail` (entries of the list before, in value order).
  const int32_t* head = nullptr;
  int head_count = 0;
  const uint32_t* tail = nullptr;
  int tail_count = 0;
  // Its unknown and N/A cases, in that order: they open the order it
  // leaves, before its known cases in value order.
  std::vector<int32_t> apart;
  bool apart_found = false;
  // Too little usable weight: no sort, and the order it leaves is this one.
  bool sorted = true;
  std::vector<int32_t> after;

  bool gathered = false;

  std::vector<float> rows;  // [row * (ClassCount + 1) + class]: unknown, N/A, known
  double W = 0;
  double known = 0;
  double usable = 0;
  double na_info = 0;
  float unknown_share = 0;
  float unknown_weight = 0;
  float na_weight = 0;
  CutScanResult result;

  // Visits the numbers of the cases in the order this attribute meets;
  // `ahead` is asked for what the visit will read a few cases later.
  template <class Visit, class Ahead>
  void ForEachCase(const Visit& visit, const Ahead& ahead) const {
    for (int i = 0; i < head_count; ++i) {
      if (i + RecordsAhead < head_count) ahead(static_cast<uint32_t>(head[i + RecordsAhead]));
      visit(static_cast<uint32_t>(head[i]));
    }
    for (int i = 0; i < tail_count; ++i) {
      if (i + RecordsAhead < tail_count) ahead(EntryIndex(tail[i + RecordsAhead]));
      visit(EntryIndex(tail[i]));
    }
  }
  template <class Visit>
  void ForEachCase(const Visit& visit) const {
    ForEachCase(visit, [](uint32_t) {});
  }
};

struct ContinuousScoring::Running {
  explicit Running(WorkerPool* pool) : group(pool) {}
  WorkerPool::Group group;
};

ContinuousScoring::ContinuousScoring(const GrowContext& ctx, int first, int last, double W)
    : ctx_(ctx), first_(first), last_(last) {
  CaseOrders& orders = ctx.tables.orders;
  active_ = orders.held && orders.held_first == first && orders.held_last == last;
  if (!active_) return;
  const int n = last - first + 1;
  const float min_cases = ctx.options.MinCases;
  const Case* cases = ctx.problem.cases.data();
  handed_.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    if (i + RecordsAhead < n) __builtin_prefetch(cases[first + i + RecordsAhead] - 2);
    handed_[i] = CaseNumber(cases[first + i]);
  }
  // Float sums of n weights err by at most n units of their last place:
  // beyond that margin a usable weight is known to pass the test below.
  const double margin = W * std::min(1.0, 2.0 * n / (1 << 24)) + 1;

  running_ = std::make_unique<Running>(n >= SideBySideMin ? PoolOf(ctx) : nullptr);
  bool in_turn = false;  // an order left unsorted: the later ones are found step by step
  const int32_t* head = handed_.data();
  int head_count = n;
  const uint32_t* tail = nullptr;
  int tail_count = 0;
  for (size_t k = 0; k < orders.atts.size(); ++k) {
    auto s = std::make_unique<Score>();
    s->att = orders.atts[k];
    s->list = static_cast<int>(k);
    s->head = head;
    s->head_count = head_count;
    s->tail = tail;
    s->tail_count = tail_count;
    if (!orders.status[k].empty()) {
      if (k == 0 || in_turn) {
        s->ForEachCase([&](uint32_t number) {
          if (orders.StatusOf(s->list, number) != ValueStatus::Known)
            s->apart.push_back(static_cast<int32_t>(number));
        });
      } else {
        FindApart(*s);
      }
    }
    double apart_weight = 0;
    for (const int32_t number : s->apart) apart_weight += orders.info[number].weight;
    if (W - apart_weight < 2 * min_cases + margin) {
      Gather(*s);
      if (s->usable < 2 * min_cases) {
        // No sort: the known cases keep the order moving the others to the
        // front leaves them in.
        in_turn = true;
        s->sorted = false;
        s->after.reserve(static_cast<size_t>(n));
        s->ForEachCase([&](uint32_t number) { s->after.push_back(static_cast<int32_t>(number)); });
        int split = 0;
        for (int i = 0; i < n; ++i) {
          if (orders.StatusOf(s->list, static_cast<uint32_t>(s->after[i])) != ValueStatus::Known) {
            std::swap(s->after[i], s->after[split++]);
          }
        }
      }
    }
    if (s->sorted) {
      head = s->apart.data();
      head_count = static_cast<int>(s->apart.size());
      tail = orders.lists[k].data() + first + head_count;
      tail_count = n - head_count;
    } else {
      head = s->after.data();
      head_count = n;
      tail = nullptr;
      tail_count = 0;
    }
    Score* score = s.get();
    scores_.push_back(std::move(s));
    running_->group.Run([this, score, min_cases] {
      if (!score->gathered) Gather(*score);
      if (score->usable >= 2 * min_cases) Scan(*score);
    });
  }
}

void ContinuousScoring::FindApart(Score& s) {
  // The order an attribute leaves puts the cases whose value of it is
  // known after the others, in value order; the others keep the order
  // before. So a case's place in the order attribute k meets is set by the
  // last attribute before k whose value it has (the cases with none keep
  // the node's own order), then by that value and the case's number.
  CaseOrders& orders = ctx_.tables.orders;
  const int k = s.list;
  const uint32_t* list = orders.lists[k].data() + first_;
  const int n = last_ - first_ + 1;
  struct Place {
    int level;      // the last attribute before with a known value; -1: none
    uint64_t rest;  // its value and the case's number, or the place in the node's order
    int32_t number;
    bool operator<(const Place& o) const { return level != o.level ? level < o.level : rest < o.rest; }
  };
  std::vector<Place> places;
  for (int j = 0; j < n && (list[j] & ApartBit); ++j) {
    const uint32_t number = EntryIndex(list[j]);
    int level = k - 1;
    while (level >= 0 && orders.StatusOf(level, number) != ValueStatus::Known) --level;
    uint64_t rest;
    if (level >= 0) {
      rest =
          OrderKey(orders.case_of[number][orders.atts[level]].continuous, static_cast<int32_t>(number), 30);
    } else {
      // Unknown for every attribute before: among the first attribute's
      // unknown cases, which keep the node's order.
      if (first_apart_.empty()) {
        const std::vector<int32_t>& apart = scores_[0]->apart;
        for (size_t i = 0; i < apart.size(); ++i) first_apart_.push_back({apart[i], static_cast<int32_t>(i)});
        std::sort(first_apart_.begin(), first_apart_.end());
      }
      const auto at = std::lower_bound(first_apart_.begin(), first_apart_.end(),
                                       std::pair<int32_t, int32_t>{static_cast<int32_t>(number), -1});
      rest = static_cast<uint64_t>(at->second);
    }
    places.push_back(Place{level, rest, static_cast<int32_t>(number)});
  }
  std::sort(places.begin(), places.end());
  s.apart.reserve(places.size());
  for (const Place& p : places) s.apart.push_back(p.number);
  s.apart_found = true;
}

ContinuousScoring::~ContinuousScoring() = default;

void ContinuousScoring::Gather(Score& s) const {
  const CaseOrders& orders = ctx_.tables.orders;
  const int class_count = ctx_.problem.ClassCount;
  const size_t stride = static_cast<size_t>(class_count) + 1;
  const bool check = !orders.status[s.list].empty();
  // N/A counts apart except for the class attribute, which is never scored.
  s.rows.assign(3 * stride, 0.0f);
  float* rows = s.rows.data();
  const SortInfo* info = orders.info.data();
  const uint8_t* status = orders.status[s.list].data();
  const auto ahead = [info, status, check](uint32_t number) {
    __builtin_prefetch(&info[number]);
    if (check) __builtin_prefetch(&status[number >> 2]);
  };
  double sum = 0;
  if (check) {
    s.ForEachCase(
        [&](uint32_t number) {
          const SortInfo c = info[number];
          sum += c.weight;
          const ValueStatus status = orders.StatusOf(s.list, number);
          const size_t row = status == ValueStatus::Known ? 2 : status == ValueStatus::Unknown ? 0 : 1;
          rows[row * stride + c.case_class] += c.weight;
        },
        ahead);
  } else {
    float* known = rows + 2 * stride;
    s.ForEachCase(
        [&](uint32_t number) {
          const SortInfo c = info[number];
          sum += c.weight;
          known[c.case_class] += c.weight;
        },
        ahead);
  }
  const int n = last_ - first_ + 1;
  s.W = ctx_.tables.all_weights_one ? n : sum;
  if (check) {
    double unknown = 0;
    double na = 0;
    for (int k = 1; k <= class_count; ++k) {
      unknown += rows[k];
      na += rows[stride + k];
    }
    s.unknown_weight = static_cast<float>(unknown);
    s.na_weight = static_cast<float>(na);
    s.na_info = WeightedEntropy(rows + stride, 1, class_count, ctx_.tables.Terms());
  }
  s.known = s.W - s.unknown_weight;
  s.usable = s.known - s.na_weight;
  s.unknown_share = static_cast<float>(1 - s.known / s.W);
  s.gathered = true;
}

void ContinuousScoring::Scan(Score& s) const {
  const CaseOrders& orders = ctx_.tables.orders;
  const size_t stride = static_cast<size_t>(ctx_.problem.ClassCount) + 1;
  const int n = last_ - first_ + 1;
  const int apart = static_cast<int>(s.apart.size());
  const uint32_t* entries = orders.lists[s.list].data() + first_ + apart;
  CutScanInput in = ScanInput(ctx_, s.W, s.known, s.usable, s.na_info, s.unknown_share, s.unknown_weight,
                              s.na_weight, s.rows.data() + stride, s.rows.data() + 2 * stride);
  in.entries = entries;
  in.count = n - apart;
  in.info = orders.info.data();
  const Case* case_of = orders.case_of.data();
  const int att = s.att;
  in.value = [entries, case_of, att](int i) { return case_of[EntryIndex(entries[i])][att].continuous; };
  s.result = ScanForCut(in);
}

bool ContinuousScoring::Scores(int att) const {
  if (!active_) return false;
  const std::vector<int>& list_of = ctx_.tables.orders.list_of;
  return att < static_cast<int>(list_of.size()) && list_of[att] >= 0;
}

void ContinuousScoring::WriteOrder(int upto) {
  if (upto == written_) return;
  written_ = upto;
  ForgetTalliesAhead(ctx_);  // they read the cases in the order before
  const Score& s = *scores_[upto - 1];
  const CaseOrders& orders = ctx_.tables.orders;
  const Case* case_of = orders.case_of.data();
  Case* cases = ctx_.problem.cases.data() + first_;
  int i = 0;
  if (s.sorted) {
    for (const int32_t number : s.apart) cases[i++] = case_of[number];
    const uint32_t* known = orders.lists[s.list].data() + first_ + s.apart.size();
    const int count = last_ - first_ + 1 - static_cast<int>(s.apart.size());
    for (int j = 0; j < count; ++j) cases[i++] = case_of[EntryIndex(known[j])];
  } else {
    for (const int32_t number : s.after) cases[i++] = case_of[number];
  }
}

void ContinuousScoring::OrderCasesBefore(int att) {
  if (!active_) return;
  int upto = 0;
  while (upto < static_cast<int>(scores_.size()) && scores_[upto]->att < att) ++upto;
  if (upto > written_) WriteOrder(upto);
}

void ContinuousScoring::Finish() {
  if (!active_) return;
  running_->group.Wait();
  for (const std::unique_ptr<Score>& s : scores_) {
    ctx_.tables.att_unknown_share[s->att] = s->unknown_share;
    WriteResult(ctx_, s->att, s->result);
  }
  if (!scores_.empty()) WriteOrder(static_cast<int>(scores_.size()));
}

int ContinuousScoring::Possible(int att) const {
  for (const std::unique_ptr<Score>& s : scores_) {
    if (s->att == att) return s->na_weight > 0.5 ? 3 : 2;
  }
  return 2;
}

void SortByValue(const GrowContext& ctx, int first, int last, int att) {
  if (ctx.options.PlainEngine) {
    PlainSortByValue(ctx.problem.cases, first, last, att);
  } else {
    SortCasesByValue(ctx.problem.cases, first, last, att, ctx.tables.value_sort);
  }
}

void ReleaseSortScratch(ConstructionTables& tables) {
  tables.value_sort = ValueSortScratch();
  tables.sort_info = std::vector<SortInfo>();
  tables.case_outcome = std::vector<uint8_t>();
  tables.classes_ahead_last = -1;
  ReleaseCaseOrders(tables.orders);
}

void SnapThresholds(const GrowContext& ctx, TreeNode& tree) {
  Problem& problem = ctx.problem;
  std::vector<TreeNode*> pending;
  for (int a = 1; a <= problem.AttributeCount; ++a) {
    const Attribute& attribute = problem.attributes[a];
    if (attribute.value_count != 0 || (attribute.status & StatusCollect)) continue;

    int sorted_first = -1;  // first position of the sorted known values, once arranged
    pending.assign(1, &tree);
    while (!pending.empty()) {
      TreeNode* node = pending.back();
      pending.pop_back();
      if (node->IsLeaf()) continue;
      for (int i = node->forks; i >= 1; --i) {
        if (node->branches[i]) pending.push_back(node->branches[i].get());
      }
      if (node->type != ThresholdTest || node->att != a) continue;

      const int last = ctx.case_count - 1;
      if (sorted_first < 0) {
        sorted_first = GroupByOutcome(ctx, 0, 0, last, *node) + 1;
        sorted_first = GroupByOutcome(ctx, 1, sorted_first, last, *node) + 1;
        SortByValue(ctx, sorted_first, last, a);
      }
      if (sorted_first > last) continue;  // no known value to snap to

      // The largest training value not above the cut.
      int lo = sorted_first;
      int hi = last;
      while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (problem.cases[mid][a].continuous > node->cut) {
          hi = mid - 1;
        } else {
          lo = mid;
        }
      }
      node->cut = node->low = node->high = problem.cases[lo][a].continuous;
    }
  }
}

}  // namespace trevik
