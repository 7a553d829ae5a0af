#include "run/cross_validation.h"

#include <array>
#include <cmath>
#include <utility>

#include "run/boost.h"
#include "run/evaluate.h"
#include "tree/classify.h"

namespace trevik {
namespace {

enum FoldField { TreeSizeField, TreeErrorField, RuleSizeField, RuleErrorField, TreeCostField, RuleCostField };
using FoldResult = std::array<float, 6>;

struct FoldTotals {
  std::vector<int> confusion;  // [real * (ClassCount + 1) + predicted]
};

// Classifies the held-out cases first .. last with the tree (or the ruleset)
// of the fold and records size, error percentage and average cost; `kept`,
// when given, receives the size and the counts behind them.
void EvaluateFold(JobState& job, int first, int last, bool rulesets, FoldResult& result, FoldTotals* totals,
                  FoldRecord* kept = nullptr) {
  Problem& problem = job.problem;
  const int h = last - first + 1;
  const int trials = job.options.Trials;
  const int classes = problem.ClassCount;
  float size;
  if (trials > 1) {
    size = -1;
  } else {
    size = rulesets ? static_cast<float>(job.classifiers.rulesets[0]->RuleCount)
                    : static_cast<float>(TreeSize(*job.classifiers.pruned[0]));
  }
  int errors = 0;
  double cost = 0;
  const VoteContext vote = job.Vote();
  for (int i = first; i <= last; ++i) {
    Case c = problem.cases[i];
    int predicted;
    if (trials > 1) {
      predicted = ClassifyByVote(vote, c, trials - 1, rulesets);
    } else if (rulesets) {
      predicted = ClassifyByRuleSet(vote, c, *job.classifiers.rulesets[0]);
    } else {
      predicted = ClassifyByTree(vote, c, job.classifiers.pruned[0].get());
    }
    if (predicted != CaseClass(c)) {
      ++errors;
      if (job.costs.present()) cost += job.costs.Cost(predicted, CaseClass(c));
    }
    if (totals != nullptr) ++totals->confusion[CaseClass(c) * (classes + 1) + predicted];
  }
  const int divisor = h > 0 ? h : 1;
  result[rulesets ? RuleSizeField : TreeSizeField] = size;
  result[rulesets ? RuleErrorField : TreeErrorField] = static_cast<float>(100.0 * errors / divisor);
  result[rulesets ? RuleCostField : TreeCostField] = static_cast<float>(cost / divisor);
  if (kept != nullptr) {
    kept->cases = h;
    kept->size = size;
    kept->errors = errors;
    kept->cost = cost;
  }
}

void WriteFoldSummary(JobState& job, const std::vector<FoldResult>& results, CrossValidationRecord* kept) {
  Report& report = job.report;
  const bool rulesets = job.options.RuleSets;
  const bool costs = job.costs.present();
  const int folds = static_cast<int>(results.size());
  const EvaluationHeader header = EvaluationHeaderLines(rulesets, costs);

  report.Write("\n\n[ Summary ]\n\n");
  report.Write("Fold\t" + header.line1 + "\n");
  report.Write("----\t" + header.line2 + "\n");
  report.Write("\t" + header.line3 + "\n");
  report.Write("\n");

  bool show_sizes = true;
  for (const FoldResult& r : results) {
    if (r[TreeSizeField] < 1) show_sizes = false;
  }
  const int size_field = rulesets ? RuleSizeField : TreeSizeField;
  const int error_field = rulesets ? RuleErrorField : TreeErrorField;
  const int cost_field = rulesets ? RuleCostField : TreeCostField;

  double sum[6] = {}, sum_sq[6] = {};
  for (int f = 0; f < folds; ++f) {
    const FoldResult& r = results[f];
    report.Printf("%4d\t", f);
    if (show_sizes) {
      report.Printf(" %5g", static_cast<double>(r[size_field]));
    } else {
      report.Write("     *");
    }
    report.Printf(" %10.1f%%", static_cast<double>(r[error_field]));
    if (costs) report.Printf("%7.2f", static_cast<double>(r[cost_field]));
    report.Write("\n");
    for (int k = 0; k < 6; ++k) {
      sum[k] += r[k];
      sum_sq[k] += r[k] * r[k];  // the square of a float field, formed in float
    }
  }

  auto write_row = [&](const char* label, auto value) {
    report.Write(label);
    if (show_sizes) {
      report.Printf("%6.1f", value(size_field));
    } else {
      report.Write("      ");
    }
    report.Printf(" %10.1f%%", value(error_field));
    if (costs) report.Printf("%7.2f", value(cost_field));
  };
  const auto mean = [&](int k) { return sum[k] / folds; };
  const auto se = [&](int k) { return StandardError(sum[k], sum_sq[k], folds); };
  write_row("\n  Mean\t", mean);
  write_row("\n  SE\t", se);
  report.Write("\n");
  if (kept != nullptr) {
    kept->sizes_shown = show_sizes;
    kept->mean_size = mean(size_field);
    kept->mean_error_percent = mean(error_field);
    kept->mean_cost = mean(cost_field);
    kept->se_size = se(size_field);
    kept->se_error_percent = se(error_field);
    kept->se_cost = se(cost_field);
  }
}

}  // namespace

double StandardError(double sum, double sum_sq, int n) {
  if (n < 2) return 0.0;
  double m = sum / n;
  double variance = (sum_sq - n * m * m) / (n - 1) / n;
  return variance > 0 ? std::sqrt(variance) : 0.0;
}

std::vector<Case> MakeFoldOrder(JobState& job) {
  Problem& problem = job.problem;
  const int n = problem.CaseCount;
  std::vector<Case> order(problem.cases.begin(), problem.cases.begin() + n);
  job.random.ResetRandom(job.options.SampleSeed);
  for (int i = 0; i < n; ++i) {
    int j = static_cast<int>(job.random.RandomFraction() * (n - i) + i);
    std::swap(order[i], order[j]);
  }
  // Group the cases by class, keeping the shuffled order within a class.
  for (int a = 0; a < n;) {
    const int k = CaseClass(order[a]);
    int b = a;
    for (int p = a + 1; p < n; ++p) {
      if (CaseClass(order[p]) == k) {
        std::swap(order[p], order[b + 1]);
        ++b;
      }
    }
    a = b + 1;
  }
  // Deal the grouped cases round the folds.
  std::vector<Case> dealt;
  dealt.reserve(n);
  for (int f = 0; f < job.options.Folds; ++f) {
    for (int p = f; p < n; p += job.options.Folds) dealt.push_back(order[p]);
  }
  return dealt;
}

void RunCrossValidation(JobState& job) {
  Problem& problem = job.problem;
  Report& report = job.report;
  if (problem.CaseCount < 2) {
    // Folds would divide by zero, and one case trains on nothing.
    report.Write("\n*** cross-validation needs at least 2 cases\n");
    return;
  }
  if (job.options.Folds < 1) {
    // Only a hand-edited settings file gets here; the fold sizes would
    // divide by zero.
    report.Printf("\n*** cannot cross-validate with %d folds\n", job.options.Folds);
    return;
  }
  if (job.options.Folds > problem.CaseCount) {
    report.Write("\n*** folds reduced to number of cases\n");
    job.options.Folds = problem.CaseCount;
  }
  const int folds = job.options.Folds;
  const std::vector<Case> fold_order = MakeFoldOrder(job);
  const int n = problem.CaseCount;
  const int q = n / folds;
  const int r = n % folds;
  const int kept_trials = job.options.Trials;
  const bool rulesets = job.options.RuleSets;
  const int classes = problem.ClassCount;

  std::vector<FoldResult> results(folds, FoldResult{});
  CrossValidationRecord* kept = job.record != nullptr ? &job.record->cross_validation : nullptr;
  if (kept != nullptr) {
    *kept = CrossValidationRecord{};
    kept->folds.resize(folds);
  }
  FoldTotals totals;
  totals.confusion.assign(static_cast<size_t>(classes + 1) * (classes + 1), 0);
  int position = 0;

  for (int f = 0; f < folds; ++f) {
    job.progress.ShowCounter("Fold", f);
    report.Printf("\n\n[ Fold %d ]\n", f);
    const int h = f < folds - r ? q : q + 1;

    // The fold's training cases come first, its hold-out cases after them.
    for (int i = 0; i < n; ++i) problem.cases[i] = fold_order[(position + i) % n];
    NumberCases(problem.cases, n - h);
    position = (position + n - h) % n;
    BuildClassifiers(job, n - h);

    FoldRecord* fold_kept = kept != nullptr ? &kept->folds[f] : nullptr;
    EvaluateFold(job, n - h, n - 1, false, results[f], rulesets ? nullptr : &totals,
                 rulesets ? nullptr : fold_kept);
    if (rulesets) EvaluateFold(job, n - h, n - 1, true, results[f], &totals, fold_kept);

    report.Printf("\nEvaluation on hold-out data (%d cases):\n", h);
    EvaluateClassifiers(job, n - h, n - 1, false);

    for (int t = 0; t <= job.classifiers.last_built; ++t) ReleaseTrial(job, t);
    job.classifiers.last_built = -1;
    job.options.Trials = kept_trials;
  }

  job.progress.ShowCounter("", -1);
  WriteFoldSummary(job, results, kept);
  WriteConfusionMatrix(job, totals.confusion);
  if (kept != nullptr) {
    kept->confusion = totals.confusion;
    kept->done = true;
  }
  problem.cases = fold_order;
}

}  // namespace trevik
