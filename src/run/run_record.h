// What a construction run measured, kept beside the report for callers that
// want the figures themselves (the command-line tool's summary): filled only
// when a caller asks for it, and never read by the run.
#pragma once

#include <string>
#include <vector>

namespace trevik {

// One classifier's line of an evaluation block.
struct EvaluationRow {
  int trial = 0;    // -1 for the boosted vote of all trials
  int size = 0;     // leaves or rules; 0 for the boosted vote
  int errors = 0;   // cases given another class than their own
  double cost = 0;  // misclassification cost summed over those cases
};

// One evaluation block (training or test data).
struct EvaluationRecord {
  bool done = false;
  int cases = 0;
  std::vector<EvaluationRow> rows;  // trials 0 .. Trials - 1, then the boosted vote
  // [real * (ClassCount + 1) + predicted], of the classifier the report marks
  // (the boosted vote when there is one); kept for any number of classes.
  std::vector<int> confusion;
};

// One fold of a cross-validation: the classifier the report summarises (the
// ruleset when rulesets are built, otherwise the tree).
struct FoldRecord {
  int cases = 0;   // held out
  float size = 0;  // -1 when several trials were built
  int errors = 0;
  double cost = 0;  // summed over the held-out cases
};

struct CrossValidationRecord {
  bool done = false;
  std::vector<FoldRecord> folds;
  bool sizes_shown = false;  // every fold has a size (no boosting)
  double mean_size = 0, mean_error_percent = 0, mean_cost = 0;
  double se_size = 0, se_error_percent = 0, se_cost = 0;
  std::vector<int> confusion;  // over the held-out cases of all folds
};

// How much the final classifier relies on one attribute.
struct AttributeUsage {
  int tests = 0;     // test nodes and rule conditions on the attribute
  double cases = 0;  // training weight reaching them (a rule: the cases it covers)
};

struct RunRecord {
  int training_cases = 0;  // after sampling and dropping unknown classes
  int attributes = 0;      // AttributeCount
  int classes = 0;
  std::vector<std::string> class_names;      // [1 .. classes]; [0] unused
  std::vector<std::string> attribute_names;  // [1 .. attributes]; [0] unused
  bool costs = false;                        // a cost matrix was used
  int trials_built = 0;               // after boosting was reduced or abandoned; 0 with cross-validation
  std::vector<AttributeUsage> usage;  // [1 .. attributes]; empty with cross-validation
  EvaluationRecord training, test;
  CrossValidationRecord cross_validation;
  // [t]: trial t's tree or ruleset as the report printed it, when the
  // report is kept in memory (empty text otherwise).
  std::vector<std::string> classifier_texts;
  float seconds = 0;      // the report's time line
  bool finished = false;  // the run got to its time line
};

}  // namespace trevik
