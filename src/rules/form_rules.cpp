#include "rules/form_rules.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "rules/rule_context.h"
#include "rules/select_rules.h"
#include "tree/classify.h"
#include "tree/info.h"

namespace trevik {

namespace {

// Per-case flags of one path condition, packed: a deep tree over many cases
// would otherwise need depth x cases bytes.
class CaseFlags {
 public:
  void Reset(int count) { words_.assign(static_cast<size_t>(count) / 64 + 1, 0); }
  void Set(int i) { words_[static_cast<size_t>(i) >> 6] |= uint64_t{1} << (i & 63); }
  std::vector<uint64_t>& words() { return words_; }
  const std::vector<uint64_t>& words() const { return words_; }

 private:
  std::vector<uint64_t> words_;
};

// Calls f(i) for every flagged case i, in case order.
template <class F>
void ForEachFlagged(const CaseFlags& flags, F&& f) {
  const std::vector<uint64_t>& words = flags.words();
  for (size_t w = 0; w < words.size(); ++w) {
    for (uint64_t bits = words[w]; bits != 0; bits &= bits - 1) {
      f(static_cast<int>(w * 64 + static_cast<size_t>(__builtin_ctzll(bits))));
    }
  }
}

// The working tables of one tree and the candidate list being built.
class RuleFormer {
 public:
  RuleFormer(const RuleContext& ctx, const TreeNode& tree);
  RuleSet Form(const TreeNode& tree);

 private:
  void Walk(const TreeNode& node, int depth);
  void SetPathCondition(Condition& condition, const TreeNode& node, int branch) const;
  bool CodeCases(const TreeNode& node);
  uint32_t CodeBeyond(const TreeNode& node) const;
  void MarkFailures(const TreeNode& node, const Condition& condition, int d);
  void UnmarkFailures(int d);
  void Simplify(int n, int target);
  void ComputeDroppedTables(int n, int target);
  void ComputeDroppedCounts(int n, int target);
  void DropCondition(int k);
  bool AddRule(int n, int rule_class, float cover, float correct, float prior);

  const RuleContext ctx_;
  const Problem& problem_;
  const int case_count_;
  std::vector<float> class_freq_;  // [0 .. ClassCount] weight per class, all training cases
  std::vector<Condition> path_;    // [1 .. depth] condition at each depth of the path
  std::vector<CaseFlags> fails_;   // [1 .. depth] cases failing the condition at that depth
  // Per case: how many path conditions it fails, and the sum of their depths
  // (when exactly one fails, the sum names it). Working copies for Simplify.
  // The sums are only read when they name one depth, so unsigned 32-bit sums
  // that wrap around on the way still give it exactly.
  std::vector<int> fail_count_, working_count_;
  std::vector<uint32_t> fail_depth_sum_, working_depth_sum_;
  // Every case's weight and class (CaseClassesAndWeights): each rule's
  // passes over all cases read them instead of the records.
  std::vector<float> weight_;
  std::vector<int> class_;
  // Per case, what the test of coded_node_ makes of its value (see
  // CodeCases); a subtree's walk codes its own tests over it.
  std::vector<uint8_t> code_;
  const TreeNode* coded_node_ = nullptr;
  std::vector<AttValue> probe_;        // one case's slots, to ask the tester about one value
  std::vector<uint8_t> dropped_;       // [1 .. depth]
  std::vector<float> dropped_cover_;   // [0 .. depth]; [0] the rule as it stands
  std::vector<float> dropped_errors_;  // [0 .. depth]
  std::vector<double> estimate_;       // [0 .. depth] Laplace error estimates
  // When every weight is 1 the tables are exact counts, which do not depend
  // on the order the cases are added in: a rule's simplification then goes
  // through the cases that fail at most one remaining condition (`near_`)
  // only, and adds the cases covered to every entry at once.
  bool counts_ = false;
  std::vector<int> near_;
  RuleSet candidates_;
};

RuleFormer::RuleFormer(const RuleContext& ctx, const TreeNode& tree)
    : ctx_(ctx), problem_(ctx.problem), case_count_(ctx.case_count) {
  const int depth = TreeDepth(tree);
  path_.resize(static_cast<size_t>(depth) + 1);
  fails_.resize(static_cast<size_t>(depth) + 1);
  for (CaseFlags& flags : fails_) flags.Reset(case_count_);
  fail_count_.assign(static_cast<size_t>(case_count_), 0);
  fail_depth_sum_.assign(static_cast<size_t>(case_count_), 0);
  dropped_.assign(static_cast<size_t>(depth) + 1, 0);
  dropped_cover_.assign(static_cast<size_t>(depth) + 1, 0);
  dropped_errors_.assign(static_cast<size_t>(depth) + 1, 0);
  estimate_.assign(static_cast<size_t>(depth) + 1, 0);
  class_freq_ = ClassFrequencies(ctx);
  CaseClassesAndWeights(problem_, case_count_, class_, weight_);
  code_.resize(static_cast<size_t>(case_count_));
  probe_.resize(problem_.attributes.size() + 1);
  counts_ = !ctx.options.PlainEngine && case_count_ < (1 << 24) &&
            std::all_of(weight_.begin(), weight_.end(), [](float w) { return w == 1.0f; });
}

RuleSet RuleFormer::Form(const TreeNode& tree) {
  candidates_.DefaultClass = tree.node_class;
  Walk(tree, 0);
  return std::move(candidates_);
}

void RuleFormer::SetPathCondition(Condition& condition, const TreeNode& node, int branch) const {
  condition.Kind = node.type;
  condition.TestAtt = node.att;
  condition.Cut = node.cut;
  condition.Outcome = branch;
  condition.Subset.clear();
  if (node.type != SubsetTest) return;
  const ValueSet& set = node.elts[branch];
  int count = 0, only = 0;
  for (int v = 1; v <= problem_.attributes[node.att].value_count && count < 2; ++v) {
    if (InSet(set, v)) {
      ++count;
      only = v;
    }
  }
  if (count == 1) {
    condition.Kind = ValueTest;
    condition.Outcome = only;
  } else {
    condition.Subset = set;
  }
}

void RuleFormer::Walk(const TreeNode& node, int depth) {
  if (!node.IsLeaf()) {
    const int d = depth + 1;
    Condition& condition = path_[d];
    for (int branch = 1; branch <= node.forks; ++branch) {
      SetPathCondition(condition, node, branch);
      MarkFailures(node, condition, d);
      if (node.branches[branch]) Walk(*node.branches[branch], d);
      UnmarkFailures(d);
    }
  }

  if (depth > 0 && node.case_weight >= 1) {
    ctx_.progress.StopIfRequested();
    working_count_ = fail_count_;
    working_depth_sum_ = fail_depth_sum_;
    int target = ctx_.costs.present() ? MajorityClass(node.freq, 1, problem_.ClassCount) : node.node_class;
    Simplify(depth, target);
  }
  if (node.IsLeaf()) ctx_.progress.AddProgress(node.case_weight);
}

// Codes every case by what node's test makes of its value, so that each
// branch's condition reads one byte a case instead of the case's record:
// a threshold test by its outcome (0 unknown, 1 not applicable, 2 and 3 the
// two sides), a test of a discrete attribute by the value number, with all
// numbers above the attribute's values and the node's branches as one code,
// which no branch's condition admits. False where no code fits in a byte,
// or where the tests must go through the job's hooks.
bool RuleFormer::CodeCases(const TreeNode& node) {
  if (ctx_.rule_classify.condition_hook != nullptr) return false;
  if (coded_node_ == &node) return true;
  const int att = node.att;
  const std::vector<Case>& cases = problem_.cases;
  constexpr int Ahead = 16;  // records asked for ahead of their turn
  if (node.type == ThresholdTest) {
    const float cut = node.cut;
    for (int i = 0; i < case_count_; ++i) {
      if (i + Ahead < case_count_) __builtin_prefetch(cases[i + Ahead] + att);
      const int outcome = ThresholdOutcome(problem_, att, cases[i][att], cut);
      code_[i] = static_cast<uint8_t>(outcome < 0 ? 0 : outcome);
    }
  } else {
    const uint32_t beyond = CodeBeyond(node);
    if (beyond > 255) return false;
    for (int i = 0; i < case_count_; ++i) {
      if (i + Ahead < case_count_) __builtin_prefetch(cases[i + Ahead] + att);
      code_[i] = static_cast<uint8_t>(std::min(static_cast<uint32_t>(ValueNumber(cases[i][att])), beyond));
    }
  }
  coded_node_ = &node;
  return true;
}

uint32_t RuleFormer::CodeBeyond(const TreeNode& node) const {
  return static_cast<uint32_t>(std::max(problem_.attributes[node.att].value_count, node.forks)) + 1;
}

// Sets the flags of the cases that fail the condition at depth d, and counts
// the failure in their tallies.
void RuleFormer::MarkFailures(const TreeNode& node, const Condition& condition, int d) {
  CaseFlags& fails = fails_[d];
  fails.Reset(case_count_);
  if (!CodeCases(node)) {
    const RuleClassifyContext classify = ctx_.RuleClassify();
    for (int i = 0; i < case_count_; ++i) {
      if (!TestCondition(classify, problem_.cases[i], condition)) fails.Set(i);
    }
  } else {
    // The condition's verdict on every code: on a threshold's outcome
    // directly, on a value number from the tester itself.
    uint8_t admits[256] = {};
    if (node.type == ThresholdTest) {
      for (int code = 1; code <= 3; ++code) admits[code] = code == condition.Outcome;
    } else {
      const uint32_t beyond = CodeBeyond(node);
      Case probe = probe_.data() + 1;
      for (uint32_t code = 0; code <= beyond; ++code) {
        probe[node.att] = DiscreteAttValue(static_cast<int>(code));
        admits[code] = StandardConditionTester(problem_, probe, condition);
      }
    }
    std::vector<uint64_t>& words = fails.words();
    for (int i = 0; i < case_count_; ++i) {
      words[static_cast<size_t>(i) >> 6] |= static_cast<uint64_t>(admits[code_[i]] == 0) << (i & 63);
    }
  }
  ForEachFlagged(fails, [&](int i) {
    ++fail_count_[i];
    fail_depth_sum_[i] += static_cast<uint32_t>(d);
  });
}

void RuleFormer::UnmarkFailures(int d) {
  ForEachFlagged(fails_[d], [&](int i) {
    --fail_count_[i];
    fail_depth_sum_[i] -= static_cast<uint32_t>(d);
  });
}

// DroppedCover[k] and DroppedErrors[k]: the weight of the cases that the rule
// would cover without condition k (k = 0: the rule as it stands), and of those
// among them not of the target class. Each entry adds its cases in case order
// in single precision, as the tables are floats.
void RuleFormer::ComputeDroppedTables(int n, int target) {
  std::vector<int> remaining;
  for (int k = 1; k <= n; ++k) {
    if (!dropped_[k]) remaining.push_back(k);
  }
  for (int k = 0; k <= n; ++k) dropped_cover_[k] = dropped_errors_[k] = 0;
  for (int i = 0; i < case_count_; ++i) {
    const int count = working_count_[i];
    if (count > 1) continue;
    const float w = weight_[i];
    const bool wrong = class_[i] != target;
    if (count == 0) {
      dropped_cover_[0] += w;
      if (wrong) dropped_errors_[0] += w;
      for (int k : remaining) {
        dropped_cover_[k] += w;
        if (wrong) dropped_errors_[k] += w;
      }
    } else {
      const int k = static_cast<int>(working_depth_sum_[i]);
      dropped_cover_[k] += w;
      if (wrong) dropped_errors_[k] += w;
    }
  }
}

// The same tables as ComputeDroppedTables when every weight is 1, from the
// cases of near_.
void RuleFormer::ComputeDroppedCounts(int n, int target) {
  for (int k = 0; k <= n; ++k) dropped_cover_[k] = dropped_errors_[k] = 0;
  float covered = 0, wrong = 0;
  for (const int i : near_) {
    const bool error = class_[i] != target;
    if (working_count_[i] == 0) {
      covered += 1;
      if (error) wrong += 1;
    } else {
      const int k = static_cast<int>(working_depth_sum_[i]);
      dropped_cover_[k] += 1;
      if (error) dropped_errors_[k] += 1;
    }
  }
  for (int k = 0; k <= n; ++k) {
    if (k > 0 && dropped_[k]) continue;
    dropped_cover_[k] += covered;
    dropped_errors_[k] += wrong;
  }
}

// Drops condition k from the rule being simplified: the cases failing it
// fail one condition fewer.
void RuleFormer::DropCondition(int k) {
  dropped_[k] = 1;
  ForEachFlagged(fails_[k], [&](int i) {
    --working_count_[i];
    working_depth_sum_[i] -= static_cast<uint32_t>(k);
    if (counts_ && working_count_[i] == 1) near_.push_back(i);
  });
}

void RuleFormer::Simplify(int n, int target) {
  for (int k = 0; k <= n; ++k) dropped_[k] = 0;
  if (counts_) {
    near_.clear();
    for (int i = 0; i < case_count_; ++i) {
      if (working_count_[i] <= 1) near_.push_back(i);
    }
  }
  int remaining = n;
  for (;;) {
    if (counts_) {
      ComputeDroppedCounts(n, target);
    } else {
      ComputeDroppedTables(n, target);
    }
    for (int k = 0; k <= n; ++k) {
      if (k > 0 && dropped_[k]) continue;
      if (dropped_errors_[k] > dropped_cover_[k]) dropped_errors_[k] = dropped_cover_[k];
      // Single-precision quotient, as the operands are floats.
      estimate_[k] = dropped_cover_[k] < 0.0001 ? 0.5 : (dropped_errors_[k] + 1) / (dropped_cover_[k] + 2);
    }
    int best = 0;
    for (int k = 1; k <= n; ++k) {
      // On equal estimates the later (deeper) condition goes first.
      if (!dropped_[k] && (best == 0 || estimate_[k] <= estimate_[best])) best = k;
    }
    if (remaining <= 1 || best == 0 || estimate_[best] > estimate_[0]) break;
    DropCondition(best);
    --remaining;
  }

  if (dropped_cover_[0] <= 0.99) return;

  float prior = class_freq_[target] / case_count_;
  float cover = dropped_cover_[0];
  float correct = dropped_cover_[0] - dropped_errors_[0];
  if (ctx_.costs.present()) {
    const float factor = ctx_.costs.WeightFactor(target);
    prior = prior / factor;
    double sum = 0;  // a sum over cases: double, stored as the float field
    for (int i = 0; i < case_count_; ++i) {
      if (working_count_[i] != 0) continue;
      sum += weight_[i] / ctx_.costs.WeightFactor(class_[i]);
    }
    cover = static_cast<float>(sum);
    correct = (dropped_cover_[0] - dropped_errors_[0]) / factor;
  }
  AddRule(n, target, cover, correct, prior);
}

bool RuleFormer::AddRule(int n, int rule_class, float cover, float correct, float prior) {
  // The condition whose removal would admit the most cases comes first; ties
  // go to the lower depth.
  std::vector<uint8_t> taken(static_cast<size_t>(n) + 1, 0);
  std::vector<Condition> conditions(1);
  for (;;) {
    int best = 0;
    for (int k = 1; k <= n; ++k) {
      if (dropped_[k] || taken[k]) continue;
      if (best == 0 || dropped_cover_[k] > dropped_cover_[best]) best = k;
    }
    if (best == 0) break;
    taken[best] = 1;
    conditions.push_back(path_[best]);
  }
  const int count = static_cast<int>(conditions.size()) - 1;
  const int vote_weight = static_cast<int>((correct + 1) * 1000 / (cover + 2) + 0.5);

  for (int r = 1; r <= candidates_.RuleCount; ++r) {
    Rule& rule = candidates_.Rules[r];
    if (SameRule(rule, conditions, count, rule_class)) {
      if (vote_weight > rule.VoteWeight) rule.VoteWeight = vote_weight;
      return false;
    }
  }

  Rule rule;
  rule.Number = candidates_.RuleCount + 1;
  rule.TrialNumber = ctx_.trial;
  rule.ConditionCount = count;
  rule.Conditions = std::move(conditions);
  rule.Class = rule_class;
  rule.Cover = cover;
  rule.Correct = correct;
  rule.Prior = prior;
  rule.VoteWeight = vote_weight;
  candidates_.RuleCount = rule.Number;
  candidates_.Rules.push_back(std::move(rule));
  return true;
}

}  // namespace

int TreeDepth(const TreeNode& node) {
  int deepest = 0;
  if (!node.IsLeaf()) {
    for (int i = 1; i <= node.forks; ++i) {
      if (node.branches[i]) {
        int d = TreeDepth(*node.branches[i]);
        if (d > deepest) deepest = d;
      }
    }
  }
  return 1 + deepest;
}

bool SameRule(const Rule& rule, const std::vector<Condition>& conditions, int condition_count,
              int rule_class) {
  if (rule.ConditionCount != condition_count || rule.Class != rule_class) return false;
  for (int k = 1; k <= condition_count; ++k) {
    const Condition& a = rule.Conditions[k];
    const Condition& b = conditions[k];
    if (a.Kind != b.Kind || a.TestAtt != b.TestAtt) return false;
    switch (a.Kind) {
      case ValueTest:
        if (a.Outcome != b.Outcome) return false;
        break;
      case ThresholdTest:
        if (a.Outcome != b.Outcome || a.Cut != b.Cut) return false;
        break;
      case SubsetTest:
        if (a.Subset != b.Subset) return false;
        break;
      default:
        break;
    }
  }
  return true;
}

RuleSet FormCandidateRules(const RuleContext& ctx, const TreeNode& tree) {
  ctx.progress.SetStage(StageFormingRules);
  ctx.progress.AddProgress(-static_cast<float>(ctx.case_count));
  RuleFormer former(ctx, tree);
  return former.Form(tree);
}

std::unique_ptr<RuleSet> FormRules(const RuleContext& ctx, const TreeNode& tree) {
  auto ruleset = std::make_unique<RuleSet>(FormCandidateRules(ctx, tree));
  SelectRules(ctx, *ruleset);
  return ruleset;
}

}  // namespace trevik
