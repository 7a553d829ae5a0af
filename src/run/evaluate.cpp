/*
 * Runs classifiers over a range of cases and reports size, errors and cost per trial, with a
 * confusion matrix and a rule utility summary where they apply. EvaluateClassifiers classifies by
 * each trial separately, then, when boosting, has TallyCurrentClassifier collect the trials' joint
 * votes. Tied votes stay open in a HeldOutTally until Settle decides them with random draws, so a
 * caller can take the tally and settle it later. Cross-validation does so, and shares the header,
 * boosted row and matrix writers here to keep its output alike.
 */
#include "run/evaluate.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "model/value_text.h"
#include "run/job_state.h"

namespace trevik {

namespace {

// Largest class count that still gets a confusion matrix (class letters a .. t).
constexpr int MaxMatrixClasses = 20;

// Makes the ruleset classification tally bands while it is in scope.
class BandTallyScope {
 public:
  BandTallyScope(RuleClassifyState& state, UtilityBandTally* tally) : state_(state) { state_.bands = tally; }
  // Runs on an exception as well, so the state does not keep a pointer to a tally that has gone
  // out of scope.
  ~BandTallyScope() { state_.bands = nullptr; }
  BandTallyScope(const BandTallyScope&) = delete;
  BandTallyScope& operator=(const BandTallyScope&) = delete;

 private:
  RuleClassifyState& state_;
};

// Percentages and averages are doubles: the count times 100 divided once.
double Percent(int count, int divisor) { return 100.0 * count / divisor; }

struct Tally {
  int errors = 0;
  double cost = 0;  // cost[predicted][real] summed over the errors
};

// A case given no class (0) counts as an error here, unlike in the re-weighting between trials.
void Count(JobState& job, Case c, int predicted, Tally& tally, std::vector<int>* matrix) {
  const int real = CaseClass(c);
  if (predicted != real) {
    ++tally.errors;
    if (job.costs.present()) tally.cost += job.costs.Cost(predicted, real);
  }
  // Rows are real classes and columns predicted ones, ClassCount + 1 wide so that index 0 has
  // room. With 3 classes, real 2 predicted as 3 lands at 2 * 4 + 3 = 11.
  if (matrix != nullptr) ++(*matrix)[static_cast<size_t>(real) * (job.problem.ClassCount + 1) + predicted];
}

void WriteUtilitySummary(JobState& job, const UtilityBandTally& tally, int divisor) {
  Report& report = job.report;
  const bool costs = job.costs.present();
  report.Printf("\nRule utility summary:\n\n\tRules\t      Errors%s\n\t-----\t      ------%s\n",
                costs ? "   Cost" : "", costs ? "   ----" : "");
  // Stops before band_count: the last band would be the whole ruleset, whose errors the main table
  // already shows. Bands are cumulative, hence the "1-" before the rule number unless the band is
  // rule 1 alone.
  for (int b = 1; b < tally.band_count; ++b) {
    const int rules = tally.band_rules[b];
    const int errors = tally.band_errors[b];
    report.Printf("\t%s%d\t %4d(%4.1f%%)", rules == 1 ? "" : "1-", rules, errors, Percent(errors, divisor));
    if (costs) report.Printf("%7.1f", tally.band_cost[b] / divisor);
    report.Write("\n");
  }
}

}  // namespace

// The spacing matches the Printf widths of the rows in EvaluateClassifiers, WriteBoostRow and
// FoldWriter::Finish, so a change to one needs the others checked.
EvaluationHeader EvaluationHeaderLines(bool rulesets, bool costs) {
  if (!rulesets) {
    if (!costs) return {"    Decision Tree   ", "  ----------------  ", "  Size      Errors  "};
    return {"       Decision Tree       ", "  -----------------------  ", "  Size      Errors   Cost  "};
  }
  if (!costs) return {"        Rules     ", "  ----------------", "    No      Errors"};
  return {"           Rules         ", "  -----------------------", "    No      Errors   Cost"};
}

// Counts the leaves that hold more than 0.05 of case weight, so nearly empty leaves do not add to
// the size and the result can be 0. Branches 1 .. forks of a test node must not be null.
int TreeSize(const TreeNode& tree) {
  // An explicit stack: a tree can be as deep as it has cases.
  int size = 0;
  std::vector<const TreeNode*> pending{&tree};
  while (!pending.empty()) {
    const TreeNode* node = pending.back();
    pending.pop_back();
    if (node->IsLeaf()) {
      if (node->case_weight > 0.05) ++size;
      continue;
    }
    // The next line reads branch 1, which a node without forks may not have.
    if (node->forks < 1) continue;
    // Branch 1 is passed over with everything below it when almost no weight reached it.
    const int first = node->branches[1]->case_weight < 0.01 ? 2 : 1;
    for (int v = first; v <= node->forks; ++v) pending.push_back(node->branches[v].get());
  }
  return size;
}

// Sets the last rule of each band, spaced evenly over the ruleset. For 5 bands and 12 rules the
// steps of 2.4 round to 2, 5, 7 and 10; the fifth band, all 12 rules, is not stored. With 10 bands
// and 3 rules only 3 bands are made, ending at 1 and 2.
UtilityBandTally MakeUtilityBands(int bands, int rules) {
  UtilityBandTally tally;
  tally.band_count = std::min(bands, rules);
  // One entry at least, so that an empty ruleset still has an entry 0.
  const size_t entries = static_cast<size_t>(std::max(tally.band_count, 1));
  tally.band_rules.assign(entries, 0);
  tally.band_errors.assign(entries, 0);
  tally.band_cost.assign(entries, 0.0);
  for (int b = 1; b < tally.band_count; ++b) {
    tally.band_rules[b] = static_cast<int>(RoundHalfAway(static_cast<double>(b) * rules / tally.band_count));
  }
  return tally;
}

void WriteBoostRow(Report& report, bool rulesets, bool costs, int errors, double cost, int cases) {
  const int divisor = std::max(1, cases);
  report.Printf(rulesets ? "boost\t  %9d(%4.1f%%)" : "boost\t       %4d(%4.1f%%)", errors,
                Percent(errors, divisor));
  if (costs) report.Printf("%7.2f", cost / divisor);
  report.Write("   <<\n");
}

// Adds cases first .. last to the tally without drawing random numbers for ties here; whoever
// calls Settle must supply the generator.
void TallyCurrentClassifier(JobState& job, int first, int last, bool rulesets, HeldOutTally& tally) {
  const Problem& problem = job.problem;
  const int trials = job.options.Trials;
  tally.Start(problem.ClassCount, trials > 1);
  const VoteContext vote = job.Vote();
  VoteChoice choice;
  for (int i = first; i <= last; ++i) {
    Case c = problem.cases[i];
    if (trials > 1) {
      DeferVote(vote, c, trials - 1, rulesets, choice);
    } else {
      // A single classifier gives one definite class, so nothing is left tied.
      choice.tied.clear();
      choice.other = rulesets ? ClassifyByRuleSet(vote, c, *job.classifiers.rulesets[0])
                              : ClassifyByTree(vote, c, job.classifiers.pruned[0].get());
    }
    tally.Add(CaseClass(c), choice, job.costs);
  }
}

void EvaluateClassifiers(JobState& job, int first, int last, bool with_confusion_matrix,
                         EvaluationRecord* record, HeldOutTally* boost_votes) {
  Problem& problem = job.problem;
  Report& report = job.report;
  const ConstructionOptions& options = job.options;
  const int trials = options.Trials;
  const bool rulesets = options.RuleSets;
  const bool costs = job.costs.present();
  // Boosting that fell back to one trial is reported as a plain classifier, without trial numbers
  // or a boosted row.
  const bool boosted = options.Boost && trials > 1;
  const int divisor = std::max(1, last - first + 1);  // CasesEvaluated
  if (record != nullptr) *record = EvaluationRecord{};

  std::vector<int> matrix;
  if (with_confusion_matrix)
    matrix.assign(static_cast<size_t>(problem.ClassCount + 1) * (problem.ClassCount + 1), 0);

  // The option itself is never changed: a block with fewer rules than bands
  // uses one band per rule without touching UtilityBands.
  const bool use_bands = options.UtilityBands != 0 && rulesets && trials == 1;
  UtilityBandTally bands;
  if (use_bands) bands = MakeUtilityBands(options.UtilityBands, job.classifiers.rulesets[0]->RuleCount);

  const EvaluationHeader header = EvaluationHeaderLines(rulesets, costs);
  report.Write("\n");
  report.Write(std::string(boosted ? "Trial" : "") + "\t" + header.line1 + "\n");
  report.Write(std::string(boosted ? "-----" : "") + "\t" + header.line2 + "\n");
  report.Write("\t" + header.line3 + "\n");
  report.Write("\n");

  for (int t = 0; t < trials; ++t) {
    Tally tally;
    // When boosting, the matrix is to describe the joint vote and is taken from the settled tally
    // below, so single trials do not count into it.
    std::vector<int>* counted = with_confusion_matrix && !boosted ? &matrix : nullptr;
    {
      BandTallyScope scope(job.rule_classify, use_bands ? &bands : nullptr);
      const RuleClassifyContext classify = job.RuleClassify();
      for (int i = first; i <= last; ++i) {
        Case c = problem.cases[i];
        const int predicted = rulesets ? ClassifyByRuleSet(classify, c, *job.classifiers.rulesets[t])
                                       : ClassifyByTree(classify, c, job.classifiers.pruned[t].get());
        Count(job, c, predicted, tally, counted);
        job.progress.AddProgress(1);
      }
    }
    const int size = rulesets ? job.classifiers.rulesets[t]->RuleCount : TreeSize(*job.classifiers.pruned[t]);
    if (boosted) report.Printf("%4d", t);
    report.Printf("\t  %4d %4d(%4.1f%%)", size, tally.errors, Percent(tally.errors, divisor));
    if (costs) report.Printf("%7.2f", tally.cost / divisor);
    // The arrow marks the row that stands for the classifier as a whole; with boosting,
    // WriteBoostRow puts it on the joint row instead.
    report.Printf("%s\n", t == 0 && !boosted ? "   <<" : "");
    if (record != nullptr) record->rows.push_back({t, size, tally.errors, tally.cost});
  }

  if (boosted) {
    HeldOutTally own_votes;
    HeldOutTally& votes = boost_votes != nullptr ? *boost_votes : own_votes;
    TallyCurrentClassifier(job, first, last, rulesets, votes);
    // The caller now owns the rest: it settles the votes and writes the row. On this path the
    // record keeps its trial rows but is not marked done, and no matrix is written.
    if (boost_votes != nullptr) return;
    TallyResult settled = Settle(votes, job.random, job.costs);
    WriteBoostRow(report, rulesets, costs, settled.errors, settled.cost, last - first + 1);
    if (with_confusion_matrix) matrix = std::move(settled.confusion);
    // Trial -1 marks the joint row, which has no size of its own.
    if (record != nullptr) record->rows.push_back({-1, 0, settled.errors, settled.cost});
  }

  if (record != nullptr) {
    record->cases = last - first + 1;
    record->confusion = matrix;
    record->done = true;
  }
  if (with_confusion_matrix) WriteConfusionMatrix(job, matrix);
  if (use_bands && !options.CrossValidate) WriteUtilitySummary(job, bands, divisor);
}

void WriteConfusionMatrix(JobState& job, const std::vector<int>& matrix) {
  WriteConfusionMatrix(job.report, job.problem.ClassCount, job.problem.ClassNames(), matrix);
}

void WriteConfusionMatrix(Report& report, int classes, const std::vector<std::string>& class_names,
                          const std::vector<int>& matrix) {
  // Beyond this many classes nothing is printed, not even a heading.
  if (classes > MaxMatrixClasses) return;
  const auto cell = [&](int real, int predicted) {
    return matrix[static_cast<size_t>(real) * (classes + 1) + predicted];
  };

  int largest = 10000;  // so the columns stay 6 wide until a count reaches 99900
  for (int i = 1; i <= classes; ++i) {
    for (int j = 1; j <= classes; ++j) largest = std::max(largest, cell(i, j));
  }
  // At the starting value, log10(10100) rounds down to 4 and the width is 6; a count of 99900
  // gives log10(100000) = 5 and width 7. A cell thus keeps at least one space before its digits.
  const int width = static_cast<int>(std::floor(std::log10(largest + 100.0))) + 2;

  report.Write("\n\n\t");
  for (int i = 1; i <= classes; ++i) report.Printf("%*s(%c)", width - 3, " ", 'a' + i - 1);
  report.Write("    <-classified as\n\t");
  // The precision cuts the dashes to two fewer than the column width: at width 6, two spaces and
  // four dashes.
  for (int i = 1; i <= classes; ++i) report.Printf("%*.*s", width, width - 2, "----------");
  report.Write("\n");
  for (int i = 1; i <= classes; ++i) {
    report.Write("\t");
    for (int j = 1; j <= classes; ++j) {
      // Zero cells stay blank so the errors stand out. Row and column 0 are not printed, so a row
      // can add up to less than its class's cases when some were given no class.
      if (cell(i, j) != 0) {
        report.Printf(" %*d", width - 1, cell(i, j));
      } else {
        report.Printf("%*s", width, " ");
      }
    }
    report.Printf("    (%c): class %s\n", 'a' + i - 1, class_names[i].c_str());
  }
}

}  // namespace trevik
