#include "run/boost.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "classifier_file/classifier_file.h"
#include "rules/form_rules.h"
#include "rules/ruleset_text.h"
#include "run/evaluate.h"
#include "run/tree_text.h"
#include "tree/continuous.h"
#include "tree/grow.h"
#include "tree/prune.h"

namespace trevik {
namespace {

// Base weight of a case: 1, or its class's cost weight factor.
float BaseWeight(const JobState& job, Case c) { return job.costs.WeightFactor(CaseClass(c)); }

void ReportReduction(JobState& job, int trials, const char* why) {
  job.report.Printf(trials == 1 ? "\n*** boosting reduced to %d trial since last classifier is very %s\n"
                                : "\n*** boosting reduced to %d trials since last classifier is very %s\n",
                    trials, why);
}

// Re-weights the cases after trial t: wrongly classified cases gain, the
// others lose weight. Returns false when boosting stops here.
bool Reweight(JobState& job, const GrowContext& grow, int t, const std::vector<uint8_t>& case_wrong,
              double& boost_factor_product, int& first_grown_case) {
  Problem& problem = job.problem;
  const int n = grow.case_count;
  int wrong = 0;
  double wrong_weight = 0;
  for (int i = 0; i < n; ++i) {
    if (case_wrong[i] != 0) {
      ++wrong;
      wrong_weight += CaseWeight(problem.cases[i]);
    }
  }
  double e = wrong_weight / n;

  if (e < 1e-6) {
    job.options.Trials = t + 1;
    ReportReduction(job, job.options.Trials, "accurate");
    return false;
  }
  if (job.classifiers.pruned[t]->IsLeaf() || e >= 0.49) {
    job.options.Trials = t == 0 ? 1 : t;
    ReportReduction(job, job.options.Trials, "inaccurate");
    return false;
  }

  double a = (1 + 0.5 / (1 - e)) * 0.5;
  double b = (0.5 - e) * n / wrong * 0.5;
  boost_factor_product *= a;
  // From here on the weights differ from 1: growing and pruning must sum
  // them instead of counting cases.
  job.tables.all_weights_one = false;
  for (int i = 0; i < n; ++i) {
    float& w = CaseWeight(problem.cases[i]);
    if (case_wrong[i] != 0) {
      w = static_cast<float>(w + b);
    } else {
      w = static_cast<float>(w * a);
      if (w < 0.001) w = 0.001f;
    }
  }

  const int size0 = TreeSize(*job.classifiers.pruned[0]);
  if (t == 0) job.tables.leaf_ratio = static_cast<float>(1.1 * size0 / n);
  if (n - 1 > 4000 && boost_factor_product <= 0.5) {
    // Large data: leave out of growing the lightest cases, up to a tenth of
    // the total count in weight.
    SortByValue(grow, 0, n - 1, -1);
    // The sum is tested before each case is added, so the last case counted
    // may take it past the limit.
    const double limit = 0.1 * (n - 1);
    double sum = 0;
    int count = 0;
    while (count < n && CaseWeight(problem.cases[count]) <= 0.5 && sum < limit) {
      sum += CaseWeight(problem.cases[count]);
      ++count;
    }
    first_grown_case = count;
    job.tables.leaf_ratio = static_cast<float>(1.1 * size0 / (n - sum));
  }
  return true;
}

void BuildTrial(JobState& job, const GrowContext& grow, int t, int first_grown_case) {
  Problem& problem = job.problem;
  Classifiers& classifiers = job.classifiers;
  const ConstructionOptions& options = job.options;
  const int n = grow.case_count;
  classifiers.current_trial = t;
  classifiers.last_built = t;

  job.progress.SetStage(StageConstructingTree);
  job.progress.AddProgress(-static_cast<float>(n));
  GrowTree(grow, first_grown_case, n - 1, 0, classifiers.grown[t]);

  // Growing used the boosted weights; pruning and rules use them blended
  // with the base weights.
  if (t > 0) {
    for (int i = 0; i < n; ++i) {
      float& w = CaseWeight(problem.cases[i]);
      w = static_cast<float>((w + BaseWeight(job, problem.cases[i])) * 0.5);
    }
  }

  job.progress.SetStage(StageSimplifyingTree);
  job.progress.AddProgress(-static_cast<float>(n));
  // Nothing reads the unpruned tree once pruning starts, so it is pruned in
  // place rather than copied: a copy would double the largest tree held.
  classifiers.pruned[t] = std::move(classifiers.grown[t]);
  SimplifyTree(grow, *classifiers.pruned[t], t == 0);
  SnapThresholds(grow, *classifiers.pruned[t]);
  if (options.FuzzyThresholds) SetSoftBounds(grow, *classifiers.pruned[t]);
  // Writing the tree and forming and selecting rules do not sort.
  ReleaseSortScratch(job.tables);

  const size_t printed_from = job.report.memory().size();
  if (!options.RuleSets) {
    WriteTree(job, *classifiers.pruned[t], "Decision tree:");
  } else {
    classifiers.rulesets[t] = FormRules(job.Rules(n), *classifiers.pruned[t]);
    WriteRuleSet(job.RuleTextOf(), *classifiers.rulesets[t], "Rules:");
    job.report.Write("\nDefault class: " + problem.ClassName(classifiers.rulesets[t]->DefaultClass) + "\n");
  }
  if (job.record != nullptr) job.record->classifier_texts.push_back(job.report.memory().substr(printed_from));

  if (t > 0) {
    for (int i = 0; i < n; ++i) {
      float& w = CaseWeight(problem.cases[i]);
      w = 2 * w - BaseWeight(job, problem.cases[i]);
    }
  }
}

void SaveClassifiers(JobState& job) {
  for (int t = 0; t < job.options.Trials; ++t) {
    if (job.options.RuleSets) {
      SaveRuleSet(job.ClassifierFile(), *job.classifiers.rulesets[t], ".rules");
    } else {
      SaveTree(job.ClassifierFile(), *job.classifiers.pruned[t], ".tree");
    }
  }
  CloseClassifierFile(job.ClassifierFile());
}

}  // namespace

void ReleaseTrial(JobState& job, int trial) {
  Classifiers& classifiers = job.classifiers;
  if (trial < static_cast<int>(classifiers.grown.size())) classifiers.grown[trial].reset();
  if (trial < static_cast<int>(classifiers.pruned.size())) classifiers.pruned[trial].reset();
  if (trial < static_cast<int>(classifiers.rulesets.size())) classifiers.rulesets[trial].reset();
}

void BuildClassifiers(JobState& job, int case_count) {
  Problem& problem = job.problem;
  Classifiers& classifiers = job.classifiers;
  const GrowContext grow = job.Grow(case_count);
  if (job.options.Trials < 1) job.options.Trials = 1;  // always at least one classifier
  // Whether each case was misclassified by the last trial; needed only
  // between trials.
  std::vector<uint8_t> case_wrong(job.options.Trials > 1 ? case_count : 0, 0);
  ResetCaseWeights(grow);
  if (job.record != nullptr) job.record->classifier_texts.clear();
  job.tables.leaf_ratio = 0;
  double boost_factor_product = 1;
  int first_grown_case = 0;

  const size_t table_size = static_cast<size_t>(job.options.Trials) + 1;
  if (classifiers.grown.size() < table_size) classifiers.grown.resize(table_size);
  if (classifiers.pruned.size() < table_size) classifiers.pruned.resize(table_size);
  if (job.options.RuleSets && classifiers.rulesets.size() < table_size)
    classifiers.rulesets.resize(table_size);

  for (int t = 0; t < job.options.Trials; ++t) {
    if (job.options.Trials > 1) {
      job.report.Printf("\n-----  Trial %d:  -----\n", t);
      job.progress.ShowCounter("Trial", t);
    }
    BuildTrial(job, grow, t, first_grown_case);
    if (t == job.options.Trials - 1) break;

    const RuleClassifyContext classify = job.RuleClassify();
    for (int i = 0; i < case_count; ++i) {
      Case c = problem.cases[i];
      int predicted = job.options.RuleSets ? ClassifyByRuleSet(classify, c, *classifiers.rulesets[t])
                                           : ClassifyByTree(classify, c, classifiers.pruned[t].get());
      // A case given no class (0) does not count as misclassified.
      case_wrong[i] = predicted != CaseClass(c) && predicted != 0;
    }
    if (!Reweight(job, grow, t, case_wrong, boost_factor_product, first_grown_case)) break;
  }

  job.progress.ShowCounter("", -1);
  if (job.options.Boost && job.options.Trials <= 2) {
    job.report.Write("\n*** boosting abandoned (too few classifiers)\n");
    job.options.Trials = 1;
  }
  if (!job.options.CrossValidate) SaveClassifiers(job);
}

}  // namespace trevik
