#include "tree/info.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "tree/grow_context.h"

namespace trevik {
namespace {

const WholeTerms no_whole_terms;

}  // namespace

const WholeTerms& WholeTerms::None() { return no_whole_terms; }

void WholeTerms::Fill(int count) {
  count = std::clamp(count, 0, Max);
  terms_.resize(static_cast<size_t>(count));
  for (int k = 1; k < count; ++k) terms_[k] = TermOf(k);
  count_ = count;
}

namespace {

template <class Term>
double EntropyBy(const float* values, int first, int last, Term term) {
  double total = 0;
  double sum = 0;
  for (int i = first; i <= last; ++i) {
    const double e = values[i];
    total += e;
    if (e > 0) sum += term(e);
  }
  return total > 0 ? term(total) - sum : 0 - sum;
}

}  // namespace

double WeightedEntropy(const float* values, int first, int last, const WholeTerms& terms) {
  // Without terms the loop takes no look at them: most such tallies are
  // fractions, and the check alone cost a few percent.
  if (&terms == &WholeTerms::None()) return EntropyBy(values, first, last, TermOf);
  return EntropyBy(values, first, last, [&terms](double x) { return terms.Of(x); });
}

void ClearTally(const GrowContext& ctx, int last_row) {
  ConstructionTables& tables = ctx.tables;
  for (int v = 0; v <= last_row; ++v) {
    std::fill(tables.tally[v].begin() + 1, tables.tally[v].end(), 0.0f);
    tables.outcome_weight[v] = 0;
  }
}

namespace {

// The class weights per value of `att` over cases first .. last into rows
// 0 .. n of `tally` (classes 1 .. ClassCount), which start at 0, and their
// sums into outcome_weight 0 .. n.
void CountValues(const Problem& problem, int att, int first, int last, std::vector<std::vector<float>>& tally,
                 std::vector<float>& outcome_weight) {
  const int n = problem.attributes[att].value_count;
  const Case* cases = problem.cases.data();
  for (int i = first; i <= last; ++i) {
    if (i + RecordsAhead <= last) __builtin_prefetch(cases[i + RecordsAhead] + att);
    const Case c = cases[i];
    int v = ValueNumber(c[att]);
    if (v > n) v = 0;  // not a value of the attribute: counted as unknown
    tally[v][CaseClass(c)] += CaseWeight(c);
  }
  // Row sums are taken in double and stored in the float table.
  for (int v = 0; v <= n; ++v) {
    double sum = 0;
    for (int k = 1; k <= problem.ClassCount; ++k) sum += tally[v][k];
    outcome_weight[v] = static_cast<float>(sum);
  }
}

// Discrete attributes tallied in one pass over the cases at most.
constexpr int TalliedTogether = 16;

// CountValues of atts[from .. to - 1] into readies[from .. to - 1] (whose
// cells start at 0), in one pass over the cases: neighbouring attributes
// share the cache lines of a case's record, which a pass per attribute would
// fetch again. Each entry still adds its weights in case order.
void CountValuesTogether(const Problem& problem, const std::vector<int>& atts, int from, int to, int first,
                         int last, std::vector<ReadyTally>& readies) {
  const int count = to - from;
  if (count <= 0) return;
  const int stride = problem.ClassCount + 1;
  std::vector<int> att(count), limit(count);
  std::vector<float*> cells(count);
  for (int j = 0; j < count; ++j) {
    att[j] = atts[from + j];
    limit[j] = problem.attributes[att[j]].value_count;
    cells[j] = readies[from + j].cells.data();
  }
  const int low = *std::min_element(att.begin(), att.end());
  const int high = *std::max_element(att.begin(), att.end());
  const Case* cases = problem.cases.data();
  for (int i = first; i <= last; ++i) {
    if (i + RecordsAhead <= last) {
      // Every cache line of the record that holds one of the values.
      const char* from_byte = reinterpret_cast<const char*>(cases[i + RecordsAhead] + low);
      const char* to_byte = reinterpret_cast<const char*>(cases[i + RecordsAhead] + high);
      for (std::ptrdiff_t line = 0; line < to_byte - from_byte; line += 64)
        __builtin_prefetch(from_byte + line);
      __builtin_prefetch(to_byte);
    }
    const Case c = cases[i];
    const float w = CaseWeight(c);
    const int k = CaseClass(c);
    for (int j = 0; j < count; ++j) {
      int v = ValueNumber(c[att[j]]);
      if (v > limit[j]) v = 0;  // not a value of the attribute: counted as unknown
      cells[j][v * stride + k] += w;
    }
  }
  for (int j = 0; j < count; ++j) {
    ReadyTally& ready = readies[from + j];
    for (int v = 0; v <= limit[j]; ++v) {
      // Row sums are taken in double and stored in the float table.
      const float* row = cells[j] + v * stride;
      double sum = 0;
      for (int k = 1; k < stride; ++k) sum += row[k];
      ready.outcome_weight[v] = static_cast<float>(sum);
    }
  }
}

ReadyTally* ReadyTallyOf(ConstructionTables& tables, int att, int first, int last) {
  if (!tables.node_scoring || static_cast<size_t>(att) >= tables.ready_slot.size()) return nullptr;
  const size_t slot = static_cast<size_t>(tables.ready_slot[att]);
  if (slot >= tables.ready_tallies.size()) return nullptr;
  ReadyTally& ready = tables.ready_tallies[slot];
  if (ready.att == att && ready.node == tables.node_serial && ready.first == first && ready.last == last)
    return &ready;
  return nullptr;
}

}  // namespace

bool TallyMadeAhead(const GrowContext& ctx, int att, int first, int last) {
  return ReadyTallyOf(ctx.tables, att, first, last) != nullptr;
}

void ForgetTalliesAhead(const GrowContext& ctx) {
  for (ReadyTally& ready : ctx.tables.ready_tallies) ready.att = 0;
}

void TallyAhead(const GrowContext& ctx, const std::vector<int>& atts, int first, int last) {
  ConstructionTables& tables = ctx.tables;
  const Problem& problem = ctx.problem;
  const int count = static_cast<int>(atts.size());
  if (tables.ready_tallies.size() < atts.size()) tables.ready_tallies.resize(atts.size());
  if (tables.ready_slot.size() < static_cast<size_t>(problem.AttributeCount) + 1) {
    tables.ready_slot.assign(static_cast<size_t>(problem.AttributeCount) + 1, 0);
  }
  for (int i = 0; i < count; ++i) {
    ReadyTally& ready = tables.ready_tallies[i];
    const size_t n = static_cast<size_t>(problem.attributes[atts[i]].value_count);
    ready.cells.assign((n + 1) * (static_cast<size_t>(problem.ClassCount) + 1), 0.0f);
    ready.outcome_weight.assign(n + 1, 0.0f);
    ready.att = 0;  // until it is counted
  }
  // Only nodes this large pay for handing attributes to other threads.
  constexpr int SideBySideMin = 1 << 12;
  RunInPieces(ctx, count, last - first + 1 >= SideBySideMin ? count : 1, [&](int from, int to) {
    // A few attributes a pass: their tallies then stay in the core's
    // nearest cache, and a pass still reads a record's values line by line.
    for (int group = from; group < to; group += TalliedTogether) {
      CountValuesTogether(problem, atts, group, std::min(group + TalliedTogether, to), first, last,
                          tables.ready_tallies);
    }
  });
  for (int i = 0; i < count; ++i) {
    ReadyTally& ready = tables.ready_tallies[i];
    tables.ready_slot[atts[i]] = i;
    ready.att = atts[i];
    ready.node = tables.node_serial;
    ready.first = first;
    ready.last = last;
  }
}

void TallyValues(const GrowContext& ctx, int att, int first, int last) {
  ConstructionTables& tables = ctx.tables;
  const Problem& problem = ctx.problem;
  const int n = problem.attributes[att].value_count;
  ClearTally(ctx, n);
  if (ReadyTally* ready = ReadyTallyOf(tables, att, first, last)) {
    const int stride = problem.ClassCount + 1;
    for (int v = 0; v <= n; ++v) {
      const float* row = ready->cells.data() + v * stride;
      std::copy(row + 1, row + stride, tables.tally[v].begin() + 1);
      tables.outcome_weight[v] = ready->outcome_weight[v];
    }
    ready->att = 0;
  } else {
    CountValues(problem, att, first, last, tables.tally, tables.outcome_weight);
  }
  double total = 0;
  for (int v = 0; v <= n; ++v) total += tables.outcome_weight[v];
  tables.att_unknown_share[att] = total > 0 ? static_cast<float>(tables.outcome_weight[0] / total) : 0.0f;
}

double KnownClassInfo(const GrowContext& ctx, double known_weight, int n) {
  if (known_weight < 0.00001) return 0;
  ConstructionTables& tables = ctx.tables;
  const int class_count = ctx.problem.ClassCount;
  for (int k = 1; k <= class_count; ++k) {
    double sum = 0;
    for (int v = 1; v <= n; ++v) sum += tables.tally[v][k];
    tables.node_class_weight[k] = static_cast<float>(sum);
  }
  return WeightedEntropy(tables.node_class_weight, 1, class_count, tables.Terms()) / known_weight;
}

double InformationGain(const GrowContext& ctx, double base_info, float unknown_share, int n,
                       double known_weight) {
  if (known_weight == 0) return -1;
  double sum = 0;
  for (int v = 1; v <= n; ++v) {
    sum += WeightedEntropy(ctx.tables.tally[v], 1, ctx.problem.ClassCount, ctx.tables.Terms());
  }
  const double after = sum / known_weight;
  return base_info > after ? (base_info - after) * (1 - unknown_share) : 0;
}

void EvaluateDiscrete(const GrowContext& ctx, int att, int first, int last, float W) {
  ConstructionTables& tables = ctx.tables;
  const int n = ctx.problem.attributes[att].value_count;
  TallyValues(ctx, att, first, last);
  const double known = W - tables.outcome_weight[0];  // float difference

  int sizable = 0;
  for (int v = 1; v <= n; ++v) {
    if (tables.outcome_weight[v] >= ctx.options.MinCases) ++sizable;
  }
  if (sizable < 2) return;

  tables.att_gain[att] = static_cast<float>(
      InformationGain(ctx, KnownClassInfo(ctx, known, n), tables.att_unknown_share[att], n, known));
  // The unknown outcome counts as an outcome of its own here.
  tables.att_split_info[att] =
      static_cast<float>(WeightedEntropy(tables.outcome_weight, 0, n, tables.Terms()) / W);
}

void EvaluateOrdered(const GrowContext& ctx, int att, int first, int last, float W) {
  ConstructionTables& tables = ctx.tables;
  const int n = ctx.problem.attributes[att].value_count;
  const int class_count = ctx.problem.ClassCount;
  const float min_cases = ctx.options.MinCases;
  TallyValues(ctx, att, first, last);
  if (n < 3) return;
  const double known = W - tables.outcome_weight[0];  // float difference
  const double base = KnownClassInfo(ctx, known, n);

  // Rows become: 1 "N/A", 2 the low group (value 2), 3 the high group
  // (values 3 .. n), then the rows of values 3 .. n in rows 4 .. n + 1.
  std::vector<std::vector<float>>& tally = tables.tally;
  std::fill(tally[n + 1].begin(), tally[n + 1].end(), 0.0f);
  std::rotate(tally.begin() + 3, tally.begin() + n + 1, tally.begin() + n + 2);
  for (int k = 1; k <= class_count; ++k) {
    double sum = 0;
    for (int v = 3; v <= n; ++v) sum += tally[v + 1][k];
    tally[3][k] = static_cast<float>(sum);
  }
  // Outcome weights of the three-way split: unknown, "N/A", low, high.
  double high = 0;
  for (int v = 3; v <= n; ++v) high += tables.outcome_weight[v];
  float split[4] = {tables.outcome_weight[0], tables.outcome_weight[1], tables.outcome_weight[2],
                    static_cast<float>(high)};

  int tests = 0;
  double best_gain = -1;
  double best_split_info = 0;
  int best_cut = 0;
  for (int k = 3; k <= n; ++k) {
    if (split[2] >= min_cases && split[3] >= min_cases) {
      ++tests;
      const double gain = InformationGain(ctx, base, tables.att_unknown_share[att], 3, known);
      if (gain > best_gain) {  // the earlier cut wins ties
        best_gain = gain;
        best_split_info = WeightedEntropy(split, 0, 3, tables.Terms()) / W;
        best_cut = k - 1;
      }
    }
    // Value k (now in row k + 1) moves from the high to the low group.
    for (int c = 1; c <= class_count; ++c) {
      tally[2][c] += tally[k + 1][c];
      tally[3][c] -= tally[k + 1][c];
    }
    split[2] += tables.outcome_weight[k];
    split[3] -= tables.outcome_weight[k];
  }

  if (tests > 1) best_gain -= Log2(static_cast<double>(tests)) / W;
  if (best_gain > 0) {
    tables.att_gain[att] = static_cast<float>(best_gain);
    tables.att_split_info[att] = static_cast<float>(best_split_info);
    tables.att_cut[att] = static_cast<float>(best_cut);
  }
}

double TallyClasses(const GrowContext& ctx, std::vector<float>& array, int first, int last) {
  ConstructionTables& tables = ctx.tables;
  std::fill(array.begin(), array.begin() + ctx.problem.ClassCount + 1, 0.0f);
  // The cases from `ahead` on are those of a branch whose weights and
  // classes were taken before its cases were grouped.
  int ahead = last + 1;
  if (tables.classes_ahead_last == last && tables.classes_ahead_first >= first &&
      static_cast<size_t>(last) < tables.sort_info.size()) {
    ahead = tables.classes_ahead_first;
  }
  tables.classes_ahead_last = -1;
  const Case* cases = ctx.problem.cases.data();
  double weight = 0;
  for (int i = first; i < ahead; ++i) {
    if (i + RecordsAhead < ahead) __builtin_prefetch(cases[i + RecordsAhead] - 1);  // weight and class
    const Case c = cases[i];
    const float w = CaseWeight(c);
    array[CaseClass(c)] += w;
    weight += w;
  }
  const SortInfo* info = tables.sort_info.data();
  for (int i = ahead; i <= last; ++i) {
    const float w = info[i].weight;
    array[info[i].case_class] += w;
    weight += w;
  }
  return weight;
}

int MajorityClass(const float* array, int first, int last) {
  int best = first;
  for (int i = first + 1; i <= last; ++i) {
    // The excess is a float difference; a near-tie keeps the lower index.
    if (array[i] - array[best] > 0.000001) best = i;
  }
  return best;
}

double WeightOf(const GrowContext& ctx, int first, int last) {
  double sum = 0;
  const Case* cases = ctx.problem.cases.data();
  for (int i = first; i <= last; ++i) {
    if (i + RecordsAhead <= last) __builtin_prefetch(cases[i + RecordsAhead] - 1);  // the weight
    sum += CaseWeight(cases[i]);
  }
  return sum;
}

}  // namespace trevik
