// Evaluation blocks of the report: errors (and costs) of each trial's
// classifier and of the boosted vote on the current cases, the confusion
// matrix, and the rule utility summary of a ruleset built with bands.
#pragma once

#include <string>
#include <vector>

#include "model/report.h"
#include "rules/rule_classify.h"
#include "run/held_out_tally.h"
#include "run/run_record.h"
#include "tree/tree_node.h"

namespace trevik {

struct JobState;

// The three label lines above an evaluation table (also used by the fold
// summary of cross-validation).
struct EvaluationHeader {
  std::string line1, line2, line3;
};
EvaluationHeader EvaluationHeaderLines(bool rulesets, bool costs);

// Writes one evaluation block for cases first .. last and trials
// 0 .. Trials - 1, with the confusion matrix when asked; `record`, when
// given, receives the block's figures. With `boost_votes` the block stops
// before the boosted vote's row: its votes are left there, for the caller
// to settle with the generator's draws and write with WriteBoostRow (no
// confusion matrix or record then).
void EvaluateClassifiers(JobState& job, int first, int last, bool with_confusion_matrix,
                         EvaluationRecord* record = nullptr, HeldOutTally* boost_votes = nullptr);
// The boosted vote's row of an evaluation block over `cases` cases.
void WriteBoostRow(Report& report, bool rulesets, bool costs, int errors, double cost, int cases);
// Counts cases first .. last as classified by the current classifier: the
// vote of trials 0 .. Trials - 1 when there are several (its draws left to
// Settle), else the ruleset or the tree of trial 0.
void TallyCurrentClassifier(JobState& job, int first, int last, bool rulesets, HeldOutTally& tally);
// `matrix` is [real * (ClassCount + 1) + predicted]; nothing is written for
// more than 20 classes.
void WriteConfusionMatrix(JobState& job, const std::vector<int>& matrix);
// The same for classes 1 .. `classes` named by `class_names`.
void WriteConfusionMatrix(Report& report, int classes, const std::vector<std::string>& class_names,
                          const std::vector<int>& matrix);
// Leaves holding more than 0.05 cases, not counting below an N/A branch
// that holds less than 0.01.
int TreeSize(const TreeNode& tree);
// Band ends for `rules` rules in min(`bands`, `rules`) bands: entry b
// (1 .. band_count - 1) is b x rules / bands rounded half away from zero.
UtilityBandTally MakeUtilityBands(int bands, int rules);

}  // namespace trevik
