// Evaluation blocks of the report: errors (and costs) of each trial's
// classifier and of the boosted vote on the current cases, the confusion
// matrix, and the rule utility summary of a ruleset built with bands.
#pragma once

#include <string>
#include <vector>

#include "rules/rule_classify.h"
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
// given, receives the block's figures.
void EvaluateClassifiers(JobState& job, int first, int last, bool with_confusion_matrix,
                         EvaluationRecord* record = nullptr);
// `matrix` is [real * (ClassCount + 1) + predicted]; nothing is written for
// more than 20 classes.
void WriteConfusionMatrix(JobState& job, const std::vector<int>& matrix);
// Leaves holding more than 0.05 cases, not counting below an N/A branch
// that holds less than 0.01.
int TreeSize(const TreeNode& tree);
// Band ends for `rules` rules in min(`bands`, `rules`) bands: entry b
// (1 .. band_count - 1) is b x rules / bands rounded half away from zero.
UtilityBandTally MakeUtilityBands(int bands, int rules);

}  // namespace trevik
