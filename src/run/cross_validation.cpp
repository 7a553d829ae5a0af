/*
 * Shuffles the training cases, deals them into folds, and for each fold builds a classifier on the
 * other folds and tests it on the cases held out. Computing and writing are kept apart: RunFold
 * returns captured text and unsettled votes, and FoldWriter settles those votes and writes the
 * block. Because settling draws from the run's generator, folds must reach FoldWriter::Write in
 * fold order, starting from the state in which MakeFoldOrder left the generator.
 * RunCrossValidation picks the route: one fold alone for a later merge, folds side by side, or
 * folds in sequence. Finish needs the results of the folds already written.
 */
#include "run/cross_validation.h"

#include <cmath>
#include <utility>

#include "run/boost.h"
#include "run/evaluate.h"
#include "run/fold_part.h"
#include "run/fold_runner.h"
#include "tree/classify.h"

namespace trevik {
namespace {

// Positions in a FoldResult. A further field needs a larger FoldResult array and larger sums and
// loops in FoldWriter::Finish.
enum FoldField { TreeSizeField, TreeErrorField, RuleSizeField, RuleErrorField, TreeCostField, RuleCostField };

// Writes what was captured when a fold ends early (a stop, an error), as
// the report would hold it had the fold written directly.
class FoldCapture {
 public:
  explicit FoldCapture(Report& report) : report_(report) { report_.StartCapture(); }
  ~FoldCapture() {
    if (!active_) return;
    try {
      report_.Write(report_.EndCapture());
    } catch (...) {  // unwinding already: the report keeps less
    }
  }
  FoldCapture(const FoldCapture&) = delete;
  FoldCapture& operator=(const FoldCapture&) = delete;
  std::string Take() {
    // Cleared before the capture ends, so the destructor does not end it a second time.
    active_ = false;
    return report_.EndCapture();
  }

 private:
  Report& report_;
  bool active_ = true;
};

// The fold asked for of a job that computes one fold alone, left in its
// part with what the merge needs of the run.
void RunFoldAlone(JobState& job, const std::vector<Case>& fold_order, const FoldPlan& plan) {
  FoldPart& part = *job.fold_part;
  part.folds = plan.folds;
  part.cases = plan.cases;
  part.preamble = job.report.memory();
  part.computed = part.fold < plan.folds;
  if (!part.computed) return;  // the folds were lowered to the number of cases
  ArrangeFold(job.problem.cases, fold_order, plan, part.fold);
  part.outcome = RunFold(job, plan, part.fold);
}

}  // namespace

// The standard error of the mean from running sums. For 10, 20 and 30 the sums are 60 and 1400, m
// is 20, the variance is (1400 - 1200) / 2 / 3 = 33.3 and the result about 5.77.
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
    // The partner comes from position i onwards, so places already filled stay as they are. The
    // last position draws too, though it can only swap with itself: GeneratorAfterFoldOrder counts
    // on one draw per case.
    int j = static_cast<int>(job.random.RandomFraction() * (n - i) + i);
    std::swap(order[i], order[j]);
  }
  // Group the cases by class, keeping the shuffled order within a class.
  for (int a = 0; a < n;) {
    const int k = CaseClass(order[a]);
    int b = a;
    // Throughout the scan a .. b holds class k and b + 1 .. p - 1 holds other classes, so swapping
    // with b + 1 extends the block by one. The next block then starts at b + 1.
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
    // Taking every Folds-th case spreads each class block over the folds, and fold sizes differ by
    // at most one. With 10 cases and 3 folds, fold 0 gets positions 0, 3, 6 and 9, fold 1 gets 1,
    // 4 and 7, and fold 2 gets 2, 5 and 8. Each fold ends up as one contiguous run of the result.
    for (int p = f; p < n; p += job.options.Folds) dealt.push_back(order[p]);
  }
  return dealt;
}

RandomGenerator GeneratorAfterFoldOrder(int seed, int cases) {
  // The shuffle draws once per case.
  RandomGenerator random;
  random.ResetRandom(seed);
  for (int i = 0; i < cases; ++i) random.RandomFraction();
  return random;
}

void ArrangeFold(std::vector<Case>& cases, const std::vector<Case>& fold_order, const FoldPlan& plan, int f) {
  const int n = plan.cases;
  const int start = plan.Start(f);
  // Reads the fold order as a circle beginning at the fold's start, so the cases held out are
  // those just before it. With 10 cases, start 4 and 4 held out, positions 4 .. 9 come first for
  // training and 0 .. 3 last.
  for (int i = 0; i < n; ++i) cases[i] = fold_order[(start + i) % n];
}

FoldOutcome RunFold(JobState& job, const FoldPlan& plan, int f) {
  Report& report = job.report;
  const bool rulesets = job.options.RuleSets;
  const int n = plan.cases;
  const int h = plan.HeldOut(f);
  // BuildClassifiers lowers Trials when boosting stops early; without restoring this value the
  // next fold would begin with the reduced number.
  const int kept_trials = job.options.Trials;
  FoldOutcome outcome;
  outcome.fold = f;
  outcome.held_out = h;

  // From here to Take the report text is held back, so it can travel in the outcome and be written
  // when the fold's turn comes.
  FoldCapture capture(report);
  job.progress.ShowCounter("Fold", f);
  report.Printf("\n\n[ Fold %d ]\n", f);
  // Equal values keep the order of the training cases as the fold arranges them.
  NumberCases(job.problem.cases, n - h);
  BuildClassifiers(job, n - h);

  // Read again after building, since the number of trials may have dropped.
  const int trials = job.options.Trials;
  // A boosted classifier has no single size; -1 makes Finish leave out the size column.
  outcome.tree_size = trials > 1 ? -1.0f : static_cast<float>(TreeSize(*job.classifiers.pruned[0]));
  TallyCurrentClassifier(job, n - h, n - 1, false, outcome.tree);
  if (rulesets) {
    outcome.rule_size = trials > 1 ? -1.0f : static_cast<float>(job.classifiers.rulesets[0]->RuleCount);
    TallyCurrentClassifier(job, n - h, n - 1, true, outcome.rules);
  }

  report.Printf("\nEvaluation on hold-out data (%d cases):\n", h);
  outcome.boost_row = job.options.Boost && trials > 1;
  // Given boost_votes, the evaluation stops short of the boosted row. FoldWriter::Write adds that
  // row after the captured text, once the votes are settled.
  EvaluateClassifiers(job, n - h, n - 1, false, nullptr, &outcome.boost_votes);
  outcome.text = capture.Take();

  // Goes by last_built, not Trials, because a rejected last trial has been built too: if trial 2
  // proves inaccurate, Trials becomes 2 while trials 0 .. 2 hold trees.
  for (int t = 0; t <= job.classifiers.last_built; ++t) ReleaseTrial(job, t);
  job.classifiers.last_built = -1;
  job.options.Trials = kept_trials;
  return outcome;
}

FoldSetting FoldSettingOf(const JobState& job) {
  FoldSetting setting;
  setting.rulesets = job.options.RuleSets;
  setting.class_count = job.problem.ClassCount;
  // A blank entry 0 lets class numbers, which start at 1, index the names directly.
  setting.class_names.assign(1, "");
  for (int c = 1; c <= job.problem.ClassCount; ++c) setting.class_names.push_back(job.problem.ClassName(c));
  setting.costs = job.costs;
  return setting;
}

FoldWriter::FoldWriter(Report& report, FoldSetting setting, int folds, CrossValidationRecord* kept)
    : report_(report), setting_(std::move(setting)), kept_(kept) {
  results_.reserve(folds);
  // Same layout as the matrix in evaluate.cpp: a row per real class and a column per predicted
  // one, each with an extra index 0.
  confusion_.assign(static_cast<size_t>(setting_.class_count + 1) * (setting_.class_count + 1), 0);
  if (kept_ != nullptr) *kept_ = CrossValidationRecord{};
}

// Must be called once per fold, in fold order: each call moves `random` on to where the next
// fold's draws begin.
void FoldWriter::Write(const FoldOutcome& fold, RandomGenerator& random) {
  const Costs& costs = setting_.costs;
  const bool rulesets = setting_.rulesets;
  // The draws in the order a fold in sequence takes them: the summary's
  // tree, its rulesets, then the evaluation block's boosted row.
  const TallyResult tree = Settle(fold.tree, random, costs);
  const TallyResult rules = rulesets ? Settle(fold.rules, random, costs) : TallyResult{};
  report_.Write(fold.text);
  if (fold.boost_row) {
    const TallyResult boost = Settle(fold.boost_votes, random, costs);
    WriteBoostRow(report_, rulesets, costs.present(), boost.errors, boost.cost, fold.held_out);
  }

  // Keeps the divisions below defined when a fold holds out nothing.
  const int divisor = fold.held_out > 0 ? fold.held_out : 1;
  // Zeroed first, so the rule fields add 0 to the sums of Finish when the run has no rulesets.
  FoldResult result{};
  result[TreeSizeField] = fold.tree_size;
  result[TreeErrorField] = static_cast<float>(100.0 * tree.errors / divisor);
  result[TreeCostField] = static_cast<float>(tree.cost / divisor);
  if (rulesets) {
    result[RuleSizeField] = fold.rule_size;
    result[RuleErrorField] = static_cast<float>(100.0 * rules.errors / divisor);
    result[RuleCostField] = static_cast<float>(rules.cost / divisor);
  }
  results_.push_back(result);

  // The summary is of the classifier the report stands for.
  const TallyResult& reported = rulesets ? rules : tree;
  for (size_t k = 0; k < confusion_.size() && k < reported.confusion.size(); ++k)
    confusion_[k] += reported.confusion[k];
  if (kept_ != nullptr) {
    kept_->folds.push_back(
        {fold.held_out, rulesets ? fold.rule_size : fold.tree_size, reported.errors, reported.cost});
  }
}

void FoldWriter::Finish() {
  Report& report = report_;
  const bool rulesets = setting_.rulesets;
  const bool costs = setting_.costs.present();
  const int folds = static_cast<int>(results_.size());
  const EvaluationHeader header = EvaluationHeaderLines(rulesets, costs);

  report.Write("\n\n[ Summary ]\n\n");
  report.Write("Fold\t" + header.line1 + "\n");
  report.Write("----\t" + header.line2 + "\n");
  report.Write("\t" + header.line3 + "\n");
  report.Write("\n");

  bool show_sizes = true;
  for (const FoldResult& r : results_) {
    // One boosted fold, marked -1, is enough to drop the column for all, as a mean over real sizes
    // and markers would mean nothing. The tree's field serves for rulesets too, since RunFold
    // marks both sizes alike.
    if (r[TreeSizeField] < 1) show_sizes = false;
  }
  const int size_field = rulesets ? RuleSizeField : TreeSizeField;
  const int error_field = rulesets ? RuleErrorField : TreeErrorField;
  const int cost_field = rulesets ? RuleCostField : TreeCostField;

  double sum[6] = {}, sum_sq[6] = {};
  for (int f = 0; f < folds; ++f) {
    const FoldResult& r = results_[f];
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
  // Every fold weighs the same whatever its size: 50% errors on 4 cases and 0% on 3 give a mean of
  // 25%, not 2 errors in 7. At least one fold must have been written.
  const auto mean = [&](int k) { return sum[k] / folds; };
  const auto se = [&](int k) { return StandardError(sum[k], sum_sq[k], folds); };
  write_row("\n  Mean\t", mean);
  write_row("\n  SE\t", se);
  report.Write("\n");
  WriteConfusionMatrix(report, setting_.class_count, setting_.class_names, confusion_);
  if (kept_ != nullptr) {
    kept_->sizes_shown = show_sizes;
    kept_->mean_size = mean(size_field);
    kept_->mean_error_percent = mean(error_field);
    kept_->mean_cost = mean(cost_field);
    kept_->se_size = se(size_field);
    kept_->se_error_percent = se(error_field);
    kept_->se_cost = se(cost_field);
    kept_->confusion = confusion_;
    kept_->done = true;
  }
}

void RunCrossValidation(JobState& job) {
  Problem& problem = job.problem;
  Report& report = job.report;
  // A job for one fold keeps what the merge of the folds needs also when
  // there are none.
  if (job.fold_part != nullptr) {
    job.fold_part->folds = 0;
    job.fold_part->cases = problem.CaseCount;
    job.fold_part->computed = false;
    job.fold_part->setting = FoldSettingOf(job);
  }
  if (problem.CaseCount < 2) {
    // Folds would divide by zero, and one case trains on nothing.
    report.Write("\n*** cross-validation needs at least 2 cases\n");
    if (job.fold_part != nullptr) job.fold_part->preamble = report.memory();
    return;
  }
  if (job.options.Folds < 1) {
    // Only a hand-edited settings file gets here; the fold sizes would
    // divide by zero.
    report.Printf("\n*** cannot cross-validate with %d folds\n", job.options.Folds);
    if (job.fold_part != nullptr) job.fold_part->preamble = report.memory();
    return;
  }
  if (job.options.Folds > problem.CaseCount) {
    report.Write("\n*** folds reduced to number of cases\n");
    // More folds than cases would leave some with nothing to hold out. With 5 cases and 10 folds
    // asked for, 5 folds remain, each holding out one case.
    job.options.Folds = problem.CaseCount;
  }
  // Must precede any writing of folds: it reseeds job.random, and the votes are settled with the
  // draws that follow the shuffle.
  const std::vector<Case> fold_order = MakeFoldOrder(job);
  const FoldPlan plan{job.options.Folds, problem.CaseCount};
  if (job.fold_part != nullptr) {
    RunFoldAlone(job, fold_order, plan);
    // ArrangeFold rotated the cases for its fold; this puts back the common fold order, not the
    // order before the shuffle.
    problem.cases = fold_order;
    return;
  }

  FoldWriter writer(report, FoldSettingOf(job), plan.folds,
                    job.record != nullptr ? &job.record->cross_validation : nullptr);
  if (FoldsRunSideBySide(job, plan)) {
    RunFoldsSideBySide(job, fold_order, plan,
                       [&](const FoldOutcome& fold) { writer.Write(fold, job.random); });
  } else {
    for (int f = 0; f < plan.folds; ++f) {
      ArrangeFold(problem.cases, fold_order, plan, f);
      writer.Write(RunFold(job, plan, f), job.random);
    }
  }
  job.progress.ShowCounter("", -1);
  writer.Finish();
  problem.cases = fold_order;
}

}  // namespace trevik
