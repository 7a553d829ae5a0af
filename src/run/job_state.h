// Everything one activity works on: a construction job, or the prediction
// and cross-reference windows, which load a classifier into the same state.
// Emptied piece by piece by CleanupJob. The layers below take only the
// pieces they use, through the contexts made here.
#pragma once

#include <string>

#include "classifier_file/classifier_file.h"
#include "input/case_reader.h"
#include "input/costs.h"
#include "input/random.h"
#include "model/error_reporter.h"
#include "model/options.h"
#include "model/problem.h"
#include "model/progress.h"
#include "model/report.h"
#include "model/stem_path.h"
#include "rules/classifiers.h"
#include "rules/rule_classify.h"
#include "rules/rule_context.h"
#include "rules/rule_tables.h"
#include "rules/ruleset_text.h"
#include "run/run_record.h"
#include "tree/classify.h"
#include "tree/construction_tables.h"
#include "tree/grow_context.h"
#include "tree/winnow_state.h"

namespace trevik {

class ValueRequestHook;
struct FoldPart;
struct MemoryDataSet;

struct JobState {
  JobState() : errors(problem) {}
  JobState(const JobState&) = delete;
  JobState& operator=(const JobState&) = delete;

  Problem problem;
  ConstructionOptions options;  // the job's own copy
  Costs costs;
  ConstructionTables tables;
  Classifiers classifiers;
  ClassifyState classify;
  RuleClassifyState rule_classify;
  RuleTables rule_tables;
  WinnowState winnow;
  RandomGenerator random;
  HoldOutGenerator holdout_random;
  ErrorReporter errors;
  Report report;                        // FileStem.out while a job runs
  ClassifierFileState classifier_file;  // the classifier file being written or read
  JobProgress progress;                 // the stage, and where progress and stop requests go
  // The data set when it is held in memory rather than in the files of
  // FileStem (RunMemoryJob); not owned.
  const MemoryDataSet* memory_input = nullptr;
  // Called before an implicit definition reads an attribute's slot; set only
  // while interactive prediction runs.
  ValueRequestHook* value_request = nullptr;
  // Filled by a construction job with its figures when set; never read by it.
  RunRecord* record = nullptr;
  // Set for a job that computes one fold of a cross-validation alone
  // (fold_part->fold): the fold and what merging the folds needs of the run
  // go there, and the report stays in memory.
  FoldPart* fold_part = nullptr;

  std::string folder;     // folder of the data set ("" = current directory)
  std::string file_stem;  // FileStem: file name without folder and ".data"
  // Where the report and the classifier are written and the classifier is
  // read, when not beside the data set: folder and file name without
  // extension. Empty: folder and file_stem.
  std::string output_folder;
  std::string output_stem;
  std::string classifier_saved;  // the classifier file this job saved ("iris.tree"), or ""
  int DataRecordCount = 0;       // records of FileStem.data, counted when sampling
  long long job_time = 0;        // calendar time at the job's start
  int job_year = 0;              // local year at the job's start (TimestampBase)
  int job_month = 0;
  int job_day = 0;

  // Path of FileStem + extension; sets CurrentFileName for messages.
  std::string StemPath(const std::string& extension) {
    return trevik::StemPath(errors, folder, file_stem, extension);
  }
  // Path of the report or classifier file with this extension; sets
  // CurrentFileName to the file's name for messages.
  std::string OutputPath(const std::string& extension) {
    return trevik::OutputPath(errors, folder, file_stem, output_folder, output_stem, extension);
  }
  // The folder and name of the report and classifier files, without extension.
  const std::string& OutputFolder() const { return output_stem.empty() ? folder : output_folder; }
  const std::string& OutputStem() const { return output_stem.empty() ? file_stem : output_stem; }
  bool InJob() const { return report.IsOpen(); }

  // Reading a case file into the problem, with the sample of the options.
  CaseReading Reading() {
    return {
        problem,       errors,
        report,        progress,
        value_request, {options.SampleFraction, options.SampleSeed, random, holdout_random, DataRecordCount}};
  }
  // Growing on training cases 0 .. case_count - 1 (all of them by default).
  GrowContext Grow(int case_count) {
    return {problem, tables, options, costs, progress, classify, case_count};
  }
  GrowContext Grow() { return Grow(problem.CaseCount); }
  // Forming and selecting the rules of the trial being built.
  RuleContext Rules(int case_count) {
    return {Grow(case_count), rule_tables, rule_classify, classifiers.current_trial};
  }
  RuleContext Rules() { return Rules(problem.CaseCount); }
  ClassifyContext Classify() { return {problem, costs, classify}; }
  RuleClassifyContext RuleClassify() { return {Classify(), rule_classify}; }
  VoteContext Vote() { return {RuleClassify(), classifiers, options, random}; }
  RuleText RuleTextOf() { return {report, problem, options.Trials}; }
  ClassifierFileContext ClassifierFile() {
    return {problem,       errors,      classifier_file,  options,  costs,     folder, file_stem,
            output_folder, output_stem, classifier_saved, job_year, job_month, job_day};
  }
};

}  // namespace trevik
