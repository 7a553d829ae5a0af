/*
 * Decides which attributes to switch off before the real tree is grown, by growing trial trees on
 * the first half of the class-balanced cases and counting their errors on the second half. Each
 * round measures its tree as grown, then again with one used attribute off at a time, and switches
 * off those whose absence helped. Rounds end when nothing is marked, or when the errors rise,
 * which takes back the last round. Status flags in the problem carry the decisions from round to
 * round and on to the caller, while the case order is restored at the end.
 */
#include "tree/winnow.h"

#include <algorithm>
#include <utility>

#include "tree/classify.h"
#include "tree/continuous.h"
#include "tree/grow.h"
#include "tree/grow_context.h"
#include "tree/prune.h"

namespace trevik {
namespace {

bool Usable(const Problem& problem, int a) {
  return (problem.attributes[a].status & (StatusIgnore | StatusExcluded)) == 0 && a != problem.ClassAttribute;
}

void SwitchOff(Problem& problem, int a) { problem.attributes[a].status |= StatusExcluded; }
void SwitchOn(Problem& problem, int a) {
  problem.attributes[a].status = static_cast<uint8_t>(problem.attributes[a].status & ~StatusExcluded);
}

// Grows, simplifies and snaps the trial tree on the first `half` cases,
// which stand for the whole training set meanwhile.
void GrowTrialTree(const GrowContext& ctx, WinnowState& w, int half) {
  GrowContext on_half = ctx;
  on_half.case_count = half;
  ResetCaseWeights(on_half);
  ctx.tables.leaf_ratio = 0;
  GrowTree(on_half, 0, half - 1, 0, w.trial_tree);
  SimplifyTree(on_half, *w.trial_tree, true);
  SnapThresholds(on_half, *w.trial_tree);
}

// Marks, with trial number k, every attribute the trial tree uses whose
// removal lowers the hold-out errors below `errs`.
void MarkHarmfulAttributes(const GrowContext& ctx, WinnowState& w, int k, float errs, int half) {
  Problem& problem = ctx.problem;
  const int n = ctx.case_count;
  for (int a = 1; a <= problem.AttributeCount; ++a) {
    ctx.progress.StopIfRequested();
    // Zero is what the fill before RecordUsage left, so no test on this attribute was recorded; it
    // is not tried and keeps its never_used mark.
    if (w.largest_weight[a] == 0) continue;
    w.never_used[a] = false;
    SwitchOff(problem, a);
    const float e = HoldOutErrors(ctx.Classify(), *w.trial_tree, half, n - 1);
    if (e < errs) w.marked_in_trial[a] = k;  // only a strict decrease counts
    // Back on at once, so that the next attribute is measured with only itself off; the marked
    // ones go off together after the round.
    SwitchOn(problem, a);
  }
}

void ReportWinnowed(const GrowContext& ctx, const WinnowState& w, Report& report) {
  Problem& problem = ctx.problem;
  bool any = false;
  for (int a = 1; a <= problem.AttributeCount; ++a) {
    if (w.marked_in_trial[a] == 0 && !w.never_used[a]) continue;
    // Marked attributes are already off by now; this switches off the ones no trial tree used.
    if ((problem.attributes[a].status & (StatusIgnore | StatusExcluded)) == 0) SwitchOff(problem, a);
    if (!any) report.Write("\nAttributes winnowed:\n");
    any = true;
    report.Printf("    %s\n", problem.attributes[a].name.c_str());
  }
  if (any) {
    ctx.tables.attributes_winnowed = true;
  } else {
    report.Write("\nNo attributes winnowed\n");
  }
}

}  // namespace

void WinnowAttributes(const GrowContext& ctx, WinnowState& w, Report& report) {
  Problem& problem = ctx.problem;
  w = WinnowState{};
  w.active = true;
  w.saved_order = problem.cases;
  const int n = ctx.case_count;
  SplitCasesByClass(problem, n);
  const int half = n / 2;

  const size_t slots = static_cast<size_t>(problem.AttributeCount) + 1;
  w.marked_in_trial.assign(slots, 0);
  w.largest_weight.assign(slots, 0.0f);
  w.never_used.assign(slots, false);
  // Ignored attributes and the class start as false, so they are never reported as winnowed.
  for (int a = 1; a <= problem.AttributeCount; ++a) w.never_used[a] = Usable(problem, a);

  float previous_errs = 0;
  for (int k = 1;; ++k) {
    ctx.progress.StopIfRequested();
    GrowTrialTree(ctx, w, half);
    const float errs = HoldOutErrors(ctx.Classify(), *w.trial_tree, half, n - 1);
    // Equal errors let the rounds go on. With 10 errors in round 1 and 12 in round 2, the marks of
    // round 1 are taken back, while marks from rounds before the last stay.
    if (k > 1 && errs > previous_errs) {
      // The last removals made things worse: take them back and stop.
      for (int a = 1; a <= problem.AttributeCount; ++a) {
        if (w.marked_in_trial[a] != k - 1) continue;
        SwitchOn(problem, a);
        w.marked_in_trial[a] = 0;
      }
      break;
    }

    std::fill(w.largest_weight.begin(), w.largest_weight.end(), 0.0f);
    RecordUsage(*w.trial_tree, w.largest_weight);
    MarkHarmfulAttributes(ctx, w, k, errs, half);
    w.trial_tree.reset();

    bool marked = false;
    for (int a = 1; a <= problem.AttributeCount; ++a) {
      if (w.marked_in_trial[a] != k) continue;
      SwitchOff(problem, a);
      marked = true;
    }
    if (!marked) break;
    previous_errs = errs;
  }

  ReportWinnowed(ctx, w, report);
  // The trial trees' sort tables would be held while the final tree's,
  // twice as long, are made.
  ReleaseSortScratch(ctx.tables);
  // SplitCasesByClass has shuffled the cases, so the saved order must be moved back before the
  // state is cleared.
  problem.cases = std::move(w.saved_order);
  w = WinnowState{};
  ctx.progress.current_stage = 0;  // no stage text is shown for the return to idle
}

float HoldOutErrors(const ClassifyContext& ctx, const TreeNode& tree, int first, int last) {
  double errs = 0;
  for (int i = first; i <= last; ++i) {
    const Case c = ctx.problem.cases[i];
    const int predicted = ClassifyByTree(ctx, c, &tree);
    const int real = CaseClass(c);
    if (predicted != real) errs += ctx.costs.present() ? ctx.costs.Cost(predicted, real) : 1;
  }
  return static_cast<float>(errs);
}

void RecordUsage(TreeNode& node, std::vector<float>& largest_weight) {
  if (node.IsLeaf()) return;
  if (node.case_weight > largest_weight[node.att]) largest_weight[node.att] = node.case_weight;
  TreeNode* heaviest = node.branches[1].get();
  for (int v = 2; v <= node.forks; ++v) {
    if (node.branches[v]->case_weight > heaviest->case_weight) heaviest = node.branches[v].get();
  }
  // Ties keep the lowest branch: weights 3, 8, 8 choose branch 2. The pointer does not own the
  // node, which stays in branches.
  node.switched_off_branch = heaviest;
  for (int v = 1; v <= node.forks; ++v) RecordUsage(*node.branches[v], largest_weight);
}

void SplitCasesByClass(Problem& problem, int count) {
  std::vector<Case>& cases = problem.cases;
  // Indexed by class number, flipping each time the class is met. Classes A A B A B end as A B A B
  // A: the second A swaps with the last case, then the second B met with the one before it.
  std::vector<bool> to_back(static_cast<size_t>(problem.ClassCount) + 1, false);
  int i = 0;
  int back = count - 1;
  while (i <= back) {
    const int c = CaseClass(cases[i]);
    const bool move = to_back[c];
    to_back[c] = !to_back[c];
    if (move) {
      std::swap(cases[i], cases[back]);
      --back;  // the case now at i is examined next
    } else {
      ++i;
    }
  }
}

void ReleaseWinnowState(WinnowState& winnow) { winnow = WinnowState{}; }

}  // namespace trevik
