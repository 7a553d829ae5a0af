#include "tree/winnow.h"

#include <algorithm>
#include <utility>

#include "run/job_state.h"
#include "tree/classify.h"
#include "tree/continuous.h"
#include "tree/grow.h"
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
void GrowTrialTree(JobState& job, int half) {
  WinnowState& w = job.winnow;
  Problem& problem = job.problem;
  w.saved_case_count = problem.CaseCount;
  problem.CaseCount = half;
  ResetCaseWeights(job);
  job.tables.leaf_ratio = 0;
  GrowTree(job, 0, half - 1, 0, w.trial_tree);
  SimplifyTree(job, *w.trial_tree, true);
  SnapThresholds(job, *w.trial_tree);
  problem.CaseCount = w.saved_case_count;
  w.saved_case_count = -1;
}

// Marks, with trial number k, every attribute the trial tree uses whose
// removal lowers the hold-out errors below `errs`.
void MarkHarmfulAttributes(JobState& job, int k, float errs, int half) {
  WinnowState& w = job.winnow;
  Problem& problem = job.problem;
  const int n = problem.CaseCount;
  for (int a = 1; a <= problem.AttributeCount; ++a) {
    job.progress.StopIfRequested();
    if (w.largest_weight[a] == 0) continue;
    w.never_used[a] = false;
    SwitchOff(problem, a);
    const float e = HoldOutErrors(job, *w.trial_tree, half, n - 1);
    if (e < errs) w.marked_in_trial[a] = k;  // only a strict decrease counts
    SwitchOn(problem, a);
  }
}

void ReportWinnowed(JobState& job) {
  WinnowState& w = job.winnow;
  Problem& problem = job.problem;
  bool any = false;
  for (int a = 1; a <= problem.AttributeCount; ++a) {
    if (w.marked_in_trial[a] == 0 && !w.never_used[a]) continue;
    if ((problem.attributes[a].status & (StatusIgnore | StatusExcluded)) == 0) SwitchOff(problem, a);
    if (!any) job.report.Write("\nAttributes winnowed:\n");
    any = true;
    job.report.Printf("    %s\n", problem.attributes[a].name.c_str());
  }
  if (any) {
    job.tables.attributes_winnowed = true;
  } else {
    job.report.Write("\nNo attributes winnowed\n");
  }
}

}  // namespace

void WinnowAttributes(JobState& job) {
  Problem& problem = job.problem;
  WinnowState& w = job.winnow;
  w = WinnowState{};
  w.active = true;
  w.saved_order = problem.cases;
  SplitCasesByClass(problem);
  const int n = problem.CaseCount;
  const int half = n / 2;

  const size_t slots = static_cast<size_t>(problem.AttributeCount) + 1;
  w.marked_in_trial.assign(slots, 0);
  w.largest_weight.assign(slots, 0.0f);
  w.never_used.assign(slots, false);
  for (int a = 1; a <= problem.AttributeCount; ++a) w.never_used[a] = Usable(problem, a);

  float previous_errs = 0;
  for (int k = 1;; ++k) {
    job.progress.StopIfRequested();
    GrowTrialTree(job, half);
    const float errs = HoldOutErrors(job, *w.trial_tree, half, n - 1);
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
    MarkHarmfulAttributes(job, k, errs, half);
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

  ReportWinnowed(job);
  // The trial trees' sort tables would be held while the final tree's,
  // twice as long, are made.
  ReleaseSortScratch(job.tables);
  problem.cases = std::move(w.saved_order);
  job.winnow = WinnowState{};
  job.progress.current_stage = 0;  // no stage text is shown for the return to idle
}

float HoldOutErrors(JobState& job, const TreeNode& tree, int first, int last) {
  double errs = 0;
  for (int i = first; i <= last; ++i) {
    const Case c = job.problem.cases[i];
    const int predicted = ClassifyByTree(job, c, &tree);
    const int real = CaseClass(c);
    if (predicted != real) errs += job.costs.present() ? job.costs.Cost(predicted, real) : 1;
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
  node.switched_off_branch = heaviest;
  for (int v = 1; v <= node.forks; ++v) RecordUsage(*node.branches[v], largest_weight);
}

void SplitCasesByClass(Problem& problem) {
  std::vector<Case>& cases = problem.cases;
  std::vector<bool> to_back(static_cast<size_t>(problem.ClassCount) + 1, false);
  int i = 0;
  int back = problem.CaseCount - 1;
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

void ReleaseWinnowState(JobState& job) {
  if (job.winnow.saved_case_count >= 0) job.problem.CaseCount = job.winnow.saved_case_count;
  job.winnow = WinnowState{};
}

}  // namespace trevik
