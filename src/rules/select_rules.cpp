#include "rules/select_rules.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "model/value_text.h"
#include "rules/rule_context.h"
#include "tree/classify.h"
#include "tree/info.h"

namespace trevik {

namespace {

constexpr double Log2E = 1.4426950408889634;

// The log2 table's entry i: log2(i), with entry 0 = -1e38. Worked out when
// needed, as a stored table would take 8 bytes per training case.
double Log2Table(int i) { return i == 0 ? -1e38 : std::log(static_cast<double>(i)) * Log2E; }

bool Usable(const Problem& problem, int a) {
  return (problem.attributes[a].status & (StatusIgnore | StatusExcluded)) == 0 && a != problem.ClassAttribute;
}

int ValuesInSet(const ValueSet& set, int value_count) {
  int count = 0;
  for (int v = 1; v <= value_count; ++v) {
    if (InSet(set, v)) ++count;
  }
  return count;
}

}  // namespace

std::vector<float> ClassFrequencies(const RuleContext& ctx) {
  std::vector<float> freq(static_cast<size_t>(ctx.problem.ClassCount) + 1, 0);
  TallyClasses(ctx, freq, 0, ctx.case_count - 1);
  return freq;
}

void CaseClassesAndWeights(const Problem& problem, int case_count, std::vector<int>& classes,
                           std::vector<float>& weights) {
  const size_t count = static_cast<size_t>(case_count);
  classes.resize(count);
  weights.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const Case c = problem.cases[i];
    classes[i] = CaseClass(c);
    weights[i] = CaseWeight(c);
  }
}

void EnsureLogTables(RuleTables& tables, int limit) {
  std::vector<double>& fact = tables.Log2FactTable;
  const size_t size = static_cast<size_t>(limit) + 1;
  if (fact.size() >= size) return;
  // Exactly the size needed. A later, larger need carries the running sum on
  // from the last entry, which gives the same values as summing afresh.
  fact.reserve(size);
  if (fact.empty()) fact.push_back(0);
  for (size_t i = fact.size(); i < size; ++i) fact.push_back(fact[i - 1] + Log2Table(static_cast<int>(i)));
}

void BuildAttributeBits(RuleTables& tables, const Problem& problem, int case_count) {
  const int n = case_count;
  int usable = 0;
  tables.AttributeTestBits.assign(static_cast<size_t>(problem.AttributeCount) + 1, 0);
  tables.ValuesPresent.assign(static_cast<size_t>(problem.AttributeCount) + 1, 0);
  std::vector<int> count;
  for (int a = 1; a <= problem.AttributeCount; ++a) {
    if (!Usable(problem, a)) continue;
    ++usable;
    const Attribute& att = problem.attributes[a];
    if (att.status & StatusOrdered) {
      tables.AttributeTestBits[a] = static_cast<float>(1 + 0.5 * Log2Table(att.value_count - 1));
    } else if (att.value_count > 0) {
      count.assign(static_cast<size_t>(att.value_count) + 1, 0);
      for (int i = 0; i < n; ++i) {
        // Unknown values (0) and numbers outside the list are not counted.
        const int v = ValueNumber(problem.cases[i][a]);
        if (v >= 1 && v <= att.value_count) ++count[v];
      }
      double bits = 0;
      int present = 0;
      for (int v = 1; v <= att.value_count; ++v) {
        if (count[v] == 0) continue;
        ++present;
        bits += (Log2Table(n) - Log2Table(count[v])) * count[v] / n;
      }
      tables.AttributeTestBits[a] = static_cast<float>(bits);
      tables.ValuesPresent[a] = present;
    }
  }
  tables.AttributeChoiceBits = Log2Table(usable);
  tables.attribute_bits_ready = true;
}

double ConditionBits(const RuleTables& tables, const Problem& problem, const Condition& condition) {
  const int a = condition.TestAtt;
  const Attribute& att = problem.attributes[a];
  if (condition.Kind == SubsetTest && !(att.status & StatusOrdered)) {
    const int m = tables.ValuesPresent[a];
    int k = ValuesInSet(condition.Subset, att.value_count);
    if (k > m - 1) k = m - 1;
    k = std::clamp(k, 0, std::max(m, 0));
    return tables.AttributeChoiceBits +
           (tables.Log2FactTable[m] - tables.Log2FactTable[k] - tables.Log2FactTable[m - k]);
  }
  return tables.AttributeChoiceBits + tables.AttributeTestBits[a];
}

double RuleBits(const RuleTables& tables, const Problem& problem, const Rule& rule) {
  double bits = 0;
  for (int k = 1; k <= rule.ConditionCount; ++k) bits += ConditionBits(tables, problem, rule.Conditions[k]);
  const int q = rule.ConditionCount;
  return bits + Log2Table(q) - tables.Log2FactTable[q];
}

double CodeLength(const RuleTables& tables, int case_count, int class_count, int rule_count, double rule_bits,
                  double errors) {
  const int n = case_count;
  // After boosting's weight floor the weighted errors can exceed the case
  // count, and an estimated change can take them just below 0.
  const int e = static_cast<int>(std::clamp(RoundHalfAway(errors), 0.0, static_cast<double>(n)));
  const double rule_part = std::max(0.0, rule_bits - tables.Log2FactTable[rule_count]);
  const double choice = tables.Log2FactTable[n] - tables.Log2FactTable[e] - tables.Log2FactTable[n - e];
  return 0.25 * rule_part + choice + errors + errors * Log2Table(class_count - 1);
}

RuleSelection::RuleSelection(const RuleContext& ctx, RuleSet& rules)
    : ctx_(ctx),
      rules_(rules),
      rule_count_(rules.RuleCount),
      case_count_(ctx.case_count),
      class_count_(ctx.problem.ClassCount) {
  class_freq_ = ClassFrequencies(ctx);
  selected_.assign(static_cast<size_t>(rule_count_) + 1, 0);
  toggle_error_change_.assign(static_cast<size_t>(rule_count_) + 1, 0);
  CaseClassesAndWeights(ctx.problem, case_count_, case_class_, case_weight_);
}

void RuleSelection::Prepare() {
  const Problem& problem = ctx_.problem;
  RuleTables& tables = ctx_.rule_tables;
  int limit = std::max(
      {case_count_, rule_count_, problem.ClassCount, problem.AttributeCount, problem.max_value_count});
  // A rule has as many conditions as its tree is deep; the log tables must
  // reach that too.
  for (int r = 1; r <= rule_count_; ++r) limit = std::max(limit, rules_.Rules[r].ConditionCount);
  EnsureLogTables(tables, limit + 1);
  if (!tables.attribute_bits_ready) BuildAttributeBits(tables, problem, case_count_);

  rule_bits_.assign(static_cast<size_t>(rule_count_) + 1, 0);
  covered_cases_.assign(static_cast<size_t>(rule_count_) + 1, {});
  // rule_end[i]: how many rules cover case i; later where its list of rules
  // ends in rules_of_case (case i's list starts where case i - 1's ends).
  std::vector<int> rule_end(static_cast<size_t>(case_count_), 0);
  for (int r = 1; r <= rule_count_; ++r) rule_bits_[r] = RuleBits(tables, problem, rules_.Rules[r]);
  // The rules are tested on a block of cases at a time, so that the block's
  // records stay in the cache while every rule reads them. A first round
  // counts each rule's cases, so that each list is allocated at exactly its
  // length; a second fills the lists, each in ascending case order.
  constexpr int Block = 2048;
  const RuleClassifyContext classify = ctx_.RuleClassify();
  auto each_firing = [&](auto&& f) {
    for (int first = 0; first < case_count_; first += Block) {
      const int end = std::min(case_count_, first + Block);
      for (int r = 1; r <= rule_count_; ++r) {
        const Rule& rule = rules_.Rules[r];
        for (int i = first; i < end; ++i) {
          if (RuleFires(classify, rule, problem.cases[i])) f(r, i);
        }
      }
    }
  };
  std::vector<size_t> covered(static_cast<size_t>(rule_count_) + 1, 0);
  each_firing([&](int r, int i) {
    ++covered[r];
    ++rule_end[i];
  });
  size_t total = 0;
  for (int r = 1; r <= rule_count_; ++r) {
    covered_cases_[r].reserve(covered[r]);
    total += covered[r];
  }
  each_firing([&](int r, int i) { covered_cases_[r].push_back(i); });
  // The lists of the rules covering each case, one after another, each in
  // ascending rule order. Positions are ints: more entries than an int can
  // count would not fit in memory beside the case lists anyway.
  if (total > static_cast<size_t>(std::numeric_limits<int>::max())) throw std::bad_alloc();
  int end = 0;
  for (int i = 0; i < case_count_; ++i) {
    end += rule_end[i];
    rule_end[i] = end - rule_end[i];  // for now where the list starts: the next free entry
  }
  std::vector<int> rules_of_case(total);
  for (int r = 1; r <= rule_count_; ++r) {
    for (int i : covered_cases_[r]) rules_of_case[rule_end[i]++] = r;
  }

  // Rule r's list: the earlier rules that overlap it (added while they were
  // processed, so ascending), r itself, then the later ones in order.
  overlapping_rules_.assign(static_cast<size_t>(rule_count_) + 1, {});
  for (int r = 1; r <= rule_count_; ++r) overlapping_rules_[0].push_back(r);
  std::vector<int> mark(static_cast<size_t>(rule_count_) + 1, 0);
  std::vector<int> later;
  for (int r = 1; r <= rule_count_; ++r) {
    later.clear();
    for (int i : covered_cases_[r]) {
      const int first = i == 0 ? 0 : rule_end[i - 1];
      for (int k = first; k < rule_end[i]; ++k) {
        const int other = rules_of_case[k];
        if (other > r && mark[other] != r) {
          mark[other] = r;
          later.push_back(other);
        }
      }
    }
    std::sort(later.begin(), later.end());
    overlapping_rules_[r].push_back(r);
    for (int other : later) {
      overlapping_rules_[r].push_back(other);
      overlapping_rules_[other].push_back(r);
    }
  }

  // The vote tables are taken only once the tables above are given back
  // (assigning `{}` would keep their memory).
  rules_of_case = std::vector<int>();
  rule_end = std::vector<int>();
  class_votes_.assign(static_cast<size_t>(case_count_) * class_count_, 0);
  top_class_.assign(static_cast<size_t>(case_count_), 0);
  second_class_.assign(static_cast<size_t>(case_count_), 0);
}

void RuleSelection::InitialSelection() {
  const float min_cases = ctx_.options.MinCases;
  std::vector<uint8_t> claimed(static_cast<size_t>(case_count_), 0);
  std::vector<uint8_t> considered(static_cast<size_t>(rule_count_) + 1, 0);
  for (int k = 1; k <= class_count_; ++k) {
    if (!(class_freq_[k] > 0)) continue;
    double remaining = class_freq_[k];
    while (remaining > 0) {
      // A rule is taken at most once, whether it was selected or left out.
      int best = 0;
      for (int r = 1; r <= rule_count_; ++r) {
        const Rule& rule = rules_.Rules[r];
        if (rule.Class != k || considered[r] || selected_[r] || !(rule.Correct >= min_cases)) continue;
        if (best == 0 || rule.VoteWeight > rules_.Rules[best].VoteWeight) best = r;
      }
      if (best == 0) break;
      double gain = 0;
      for (int i : covered_cases_[best]) {
        if (case_class_[i] == k && !claimed[i]) gain += case_weight_[i];
      }
      if (gain >= 0.5 * rules_.Rules[best].Correct) {
        selected_[best] = 1;
        for (int i : covered_cases_[best]) {
          if (case_class_[i] == k) claimed[i] = 1;
        }
        remaining -= gain;
      } else {
        considered[best] = 1;
      }
    }
  }
}

void RuleSelection::UpdateTopClasses(int i) {
  const int* votes = VotesOf(i);
  int top = 0, second = 0;
  for (int c = 1; c <= class_count_; ++c) {
    // Only positive votes rank; the lower class ranks higher on equal votes.
    const int vote = votes[c - 1];
    if (vote <= 0) continue;
    if (top == 0 || vote > votes[top - 1]) {
      second = top;
      top = c;
    } else if (second == 0 || vote > votes[second - 1]) {
      second = c;
    }
  }
  top_class_[i] = top;
  second_class_[i] = second;
}

void RuleSelection::FillVotes() {
  std::fill(class_votes_.begin(), class_votes_.end(), 0);
  for (int r = 1; r <= rule_count_; ++r) {
    if (!selected_[r]) continue;
    const Rule& rule = rules_.Rules[r];
    for (int i : covered_cases_[r]) class_votes_[VoteIndex(i, rule.Class)] += rule.VoteWeight;
  }
  for (int i = 0; i < case_count_; ++i) UpdateTopClasses(i);
}

void RuleSelection::Toggle(int r) {
  const Rule& rule = rules_.Rules[r];
  const int change = selected_[r] ? -rule.VoteWeight : rule.VoteWeight;
  for (int i : covered_cases_[r]) {
    class_votes_[VoteIndex(i, rule.Class)] += change;
    UpdateTopClasses(i);
  }
  selected_[r] = !selected_[r];
}

double RuleSelection::Errors() const {
  double errors = 0;
  for (int i = 0; i < case_count_; ++i) {
    if (top_class_[i] != case_class_[i]) errors += case_weight_[i];
  }
  return errors;
}

float RuleSelection::ToggleErrorChange(int r) const {
  const Rule& rule = rules_.Rules[r];
  const int h = rule.Class;
  float change = 0;
  for (int i : covered_cases_[r]) {
    const int* votes = VotesOf(i);
    const int top = top_class_[i], y = case_class_[i];
    const float w = case_weight_[i];
    // Class 0 (no class with a positive vote) has no entry; its vote is 0.
    const int top_vote = top == 0 ? 0 : votes[top - 1];
    if (selected_[r]) {
      if (h != top) continue;
      const int second = second_class_[i];
      const int m = rule.VoteWeight + (second == 0 ? 0 : votes[second - 1]) - top_vote;
      if (m > 0 || (m == 0 && second < top)) change += w * ((top == y) - (second == y));
    } else {
      if (h == top) continue;
      const int m = rule.VoteWeight + votes[h - 1] - top_vote;
      if (m > 0 || (m == 0 && h < top)) change += w * ((top == y) - (h == y));
    }
  }
  return change;
}

void RuleSelection::RecomputeToggleErrorChanges(int last_toggled) {
  for (int r : overlapping_rules_[last_toggled]) {
    if (r != last_toggled) toggle_error_change_[r] = ToggleErrorChange(r);
  }
}

void RuleSelection::HillClimb() {
  const RuleTables& tables = ctx_.rule_tables;
  FillVotes();
  int s = 0;
  double bits = 0;
  for (int r = 1; r <= rule_count_; ++r) {
    if (selected_[r]) {
      ++s;
      bits += rule_bits_[r];
    }
  }
  int last = 0;  // 0: every rule's change is computed afresh
  for (;;) {
    ctx_.progress.StopIfRequested();
    const double errors = Errors();
    RecomputeToggleErrorChanges(last);
    const double current = CodeLength(tables, case_count_, class_count_, s, bits, errors);
    double best = current;
    int candidate = 0;
    for (int r = 1; r <= rule_count_; ++r) {
      double cost;
      if (selected_[r]) {
        cost = CodeLength(tables, case_count_, class_count_, s - 1, bits - rule_bits_[r],
                          errors + toggle_error_change_[r]);
      } else if (errors >= 0.001) {
        cost = CodeLength(tables, case_count_, class_count_, s + 1, bits + rule_bits_[r],
                          errors + toggle_error_change_[r]);
      } else {
        continue;
      }
      // A removal may also leave the length unchanged.
      if (cost < best || (cost == best && selected_[r])) {
        best = cost;
        candidate = r;
      }
    }
    if (candidate == 0) break;
    if (selected_[candidate]) {
      --s;
      bits -= rule_bits_[candidate];
    } else {
      ++s;
      bits += rule_bits_[candidate];
    }
    Toggle(candidate);
    toggle_error_change_[candidate] = -toggle_error_change_[candidate];
    ctx_.progress.AddProgress(1);
    last = candidate;
  }
}

void RuleSelection::ChooseDefaultClass() {
  std::vector<uint8_t> covered(static_cast<size_t>(case_count_), 0);
  for (int r = 1; r <= rule_count_; ++r) {
    if (!selected_[r]) continue;
    for (int i : covered_cases_[r]) covered[i] = 1;
  }
  std::vector<double> uncovered(static_cast<size_t>(class_count_) + 1, 0);
  double total = 0.001;
  for (int i = 0; i < case_count_; ++i) {
    if (covered[i]) continue;
    const int y = case_class_[i];
    if (y >= 0 && y <= class_count_) uncovered[y] += case_weight_[i];
  }
  for (int k = 1; k <= class_count_; ++k) total += uncovered[k];
  auto score = [&](int k) { return class_freq_[k] / case_count_ + (uncovered[k] + 1) / (total + 2); };
  int best = rules_.DefaultClass;
  double best_score = score(best);
  for (int k = 1; k <= class_count_; ++k) {
    const double k_score = score(k);
    if (k_score > best_score) {
      best = k;
      best_score = k_score;
    }
  }
  rules_.DefaultClass = best;
}

void RuleSelection::OrderByClass(std::vector<int>& order) {
  // order[p] is the rule at position p; swapping mirrors moving the records.
  int placed = 0;
  for (int k = 1; k <= class_count_; ++k) {
    for (;;) {
      int best = 0;
      for (int p = placed + 1; p <= rule_count_; ++p) {
        const int r = order[p];
        if (!selected_[r] || rules_.Rules[r].Class != k) continue;
        if (best == 0 || rules_.Rules[r].VoteWeight > rules_.Rules[order[best]].VoteWeight) best = p;
      }
      if (best == 0) break;
      ++placed;
      std::swap(order[placed], order[best]);
    }
  }
}

void RuleSelection::OrderByUtility(std::vector<int>& order) {
  std::vector<int> removed;
  int last = 0;
  for (;;) {
    ctx_.progress.StopIfRequested();
    RecomputeToggleErrorChanges(last);
    int best = 0;
    for (int r = 1; r <= rule_count_; ++r) {
      if (!selected_[r]) continue;
      // The least useful first; on equal changes the longer rule.
      if (best == 0 || toggle_error_change_[r] < toggle_error_change_[best] ||
          (toggle_error_change_[r] == toggle_error_change_[best] && rule_bits_[r] > rule_bits_[best])) {
        best = r;
      }
    }
    if (best == 0) break;
    Toggle(best);
    toggle_error_change_[best] = -toggle_error_change_[best];
    removed.push_back(best);
    last = best;
  }
  // The rule removed last, whose absence costs most, comes first.
  int position = 0;
  for (auto it = removed.rbegin(); it != removed.rend(); ++it) {
    order[++position] = *it;
    selected_[*it] = 1;
  }
}

void RuleSelection::OrderAndKeepSelected() {
  std::vector<int> order(static_cast<size_t>(rule_count_) + 1);
  for (int p = 0; p <= rule_count_; ++p) order[p] = p;
  int s = 0;
  for (int r = 1; r <= rule_count_; ++r) s += selected_[r];
  if (ctx_.options.UtilityBands != 0) {
    OrderByUtility(order);
  } else {
    OrderByClass(order);
  }
  std::vector<Rule> kept(1);
  kept.reserve(static_cast<size_t>(s) + 1);
  for (int p = 1; p <= s; ++p) {
    kept.push_back(std::move(rules_.Rules[order[p]]));
    kept.back().Number = p;
  }
  rules_.Rules = std::move(kept);
  rules_.RuleCount = s;
}

void SelectRules(const RuleContext& ctx, RuleSet& rules) {
  ctx.progress.SetStage(StageSelectingRules);
  ctx.progress.AddProgress(-static_cast<float>(rules.RuleCount));
  RuleSelection selection(ctx, rules);
  selection.Prepare();
  selection.InitialSelection();
  selection.HillClimb();
  selection.ChooseDefaultClass();
  selection.OrderAndKeepSelected();
}

}  // namespace trevik
