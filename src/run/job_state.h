// Everything one activity works on: a construction job, or the prediction
// and cross-reference windows, which load a classifier into the same state.
// Emptied piece by piece by CleanupJob.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "classifier_file/classifier_file.h"
#include "input/costs.h"
#include "input/random.h"
#include "model/error_reporter.h"
#include "model/problem.h"
#include "model/report.h"
#include "rules/rule_tables.h"
#include "rules/ruleset.h"
#include "run/options.h"
#include "run/progress.h"
#include "run/run_record.h"
#include "tree/classify.h"
#include "tree/construction_tables.h"
#include "tree/tree_node.h"
#include "tree/winnow_state.h"

namespace trevik {

class ValueRequestHook;

// The classifiers of trials 0 .. Trials.
struct Classifiers {
  std::vector<Tree> grown;                       // tree being grown; moved to `pruned` to be pruned
  std::vector<Tree> pruned;                      // pruned tree per trial
  std::vector<std::unique_ptr<RuleSet>> rulesets;  // with RuleSets
  int last_built = -1;                           // last trial built, -1 for none
  int current_trial = 0;                         // trial being built (rules record it)
};

struct JobState {
  JobState() : errors(problem) {}
  JobState(const JobState&) = delete;
  JobState& operator=(const JobState&) = delete;

  Problem problem;
  ConstructionOptions options;   // the job's own copy
  Costs costs;
  ConstructionTables tables;
  Classifiers classifiers;
  ClassifyState classify;
  RuleTables rule_tables;
  WinnowState winnow;
  RandomGenerator random;
  HoldOutGenerator holdout_random;
  ErrorReporter errors;
  Report report;                 // FileStem.out while a job runs
  ClassifierFileState classifier_file;  // the classifier file being written or read
  Progress* progress = nullptr;  // null: nothing shown, never stopped
  // Called before an implicit definition reads an attribute's slot; set only
  // while interactive prediction runs.
  ValueRequestHook* value_request = nullptr;
  // Filled by a construction job with its figures when set; never read by it.
  RunRecord* record = nullptr;

  std::string folder;            // folder of the data set ("" = current directory)
  std::string file_stem;         // FileStem: file name without folder and ".data"
  // Where the report and the classifier are written and the classifier is
  // read, when not beside the data set: folder and file name without
  // extension. Empty: folder and file_stem.
  std::string output_folder;
  std::string output_stem;
  int current_stage = 0;
  std::string classifier_saved;  // the classifier file this job saved ("iris.tree"), or ""
  int DataRecordCount = 0;       // records of FileStem.data, counted when sampling
  bool rereading = false;        // hold-out pass over FileStem.data
  long long job_time = 0;        // calendar time at the job's start
  int job_year = 0;              // local year at the job's start (TimestampBase)
  int job_month = 0;
  int job_day = 0;

  // Path of FileStem + extension; sets CurrentFileName for messages.
  std::string StemPath(const std::string& extension) {
    errors.CurrentFileName = file_stem + extension;
    return folder.empty() ? errors.CurrentFileName : folder + "/" + errors.CurrentFileName;
  }
  // Path of the report or classifier file with this extension; sets
  // CurrentFileName to the file's name for messages.
  std::string OutputPath(const std::string& extension) {
    if (output_stem.empty()) return StemPath(extension);
    errors.CurrentFileName = output_stem + extension;
    return output_folder.empty() ? errors.CurrentFileName : output_folder + "/" + errors.CurrentFileName;
  }
  // The folder and name of the report and classifier files, without extension.
  const std::string& OutputFolder() const { return output_stem.empty() ? folder : output_folder; }
  const std::string& OutputStem() const { return output_stem.empty() ? file_stem : output_stem; }
  bool InJob() const { return report.IsOpen(); }

  void SetStage(int stage) {
    current_stage = stage;
    if (progress != nullptr) progress->SetStage(stage);
  }
  void AddProgress(float x) {
    if (progress != nullptr) progress->AddProgress(x);
  }
  void ShowCounter(const char* label, int n) {
    if (progress != nullptr) progress->ShowCounter(label, n);
  }
  bool StopRequested() { return progress != nullptr && progress->StopRequested(); }
  // Ends the job (throws JobEnded) when the user has asked to stop.
  void StopIfRequested() {
    if (StopRequested()) {
      ShowCounter("", -1);
      throw JobEnded{JobEnded::Reason::Stopped};
    }
  }
};

}  // namespace trevik
