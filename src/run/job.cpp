/*
 * Runs one construction job from its header to its cleanup: it reads names, cases and costs,
 * winnows if asked, then either cross-validates or builds classifiers and evaluates them on
 * training and test data. Two entry points, one for files and one for a data set in memory,
 * prepare the job with StartJob, open the report and hand over to RunOpenJob, which turns a
 * JobEnded or a failed allocation into an outcome. All steps share the JobState, and their order
 * matters: the tables are sized from what was read, and the test cases replace the training cases.
 */
#include "run/job.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <new>
#include <optional>
#include <string_view>

#include "classifier_file/classifier_file.h"
#include "input/case_reader.h"
#include "input/costs.h"
#include "input/names_reader.h"
#include "model/release.h"
#include "platform/files.h"
#include "run/attribute_usage.h"
#include "run/boost.h"
#include "run/cross_validation.h"
#include "run/evaluate.h"
#include "tree/grow.h"
#include "tree/winnow.h"

namespace trevik {
namespace {

constexpr const char* ProductName = "Trevik";

using Clock = std::chrono::steady_clock;

// The options heading is written before the first option line only.
class OptionLines {
 public:
  explicit OptionLines(Report& report) : report_(report) {}
  template <typename... Args>
  void Line(const char* format, Args... args) {
    if (!heading_written_) {
      report_.Write("\n    Options:\n");
      heading_written_ = true;
    }
    report_.Printf(format, args...);
  }
  // A call without arguments picks this overload over the template, so its text goes out through
  // Write and a '%' in it needs no doubling.
  void Line(const char* text) {
    if (!heading_written_) {
      report_.Write("\n    Options:\n");
      heading_written_ = true;
    }
    report_.Write(text);
  }

 private:
  Report& report_;
  bool heading_written_ = false;
};

// Takes the clock once for the job: the year used in reading the names and the time in the report
// header come from the same moment. tm_year counts from 1900 and tm_mon from 0, hence the offsets.
void TakeJobDate(JobState& job, std::tm& local) {
  std::time_t now = std::time(nullptr);
  job.job_time = static_cast<long long>(now);
  localtime_r(&now, &local);
  job.job_year = local.tm_year + 1900;
  job.job_month = local.tm_mon + 1;
  job.job_day = local.tm_mday;
}

// Opens FileStem + extension for reading. A missing file is error 0 when it
// is `required` and otherwise simply not read; a file that is there but
// cannot be read (a folder, a FIFO, no permission) is error 0 with the cause.
// With the data set in memory, the names and costs files are its texts.
bool OpenInput(JobState& job, TextSource& file, const char* extension, bool required) {
  const std::string path = job.StemPath(extension);
  if (job.memory_input != nullptr) {
    // Anything but ".names" gets the costs text here, so with a data set in memory this may be
    // asked for those two files only; cases come from the tables through ReadCaseTable.
    const std::optional<std::string>& text =
        std::string_view(extension) == ".names" ? job.memory_input->names : job.memory_input->costs;
    if (text) file.OpenText(*text);
    if (text || !required) return text.has_value();
    job.errors.ReportError(ErrorCode::CannotOpenFile, "", "");
    return false;
  }
  if (file.OpenFile(path, &job.errors)) return true;
  if (file.missing() && !required) return false;
  job.errors.ReportError(ErrorCode::CannotOpenFile, "", file.missing() ? "" : ": " + file.failure());
  return false;
}

// Fills the problem in a fixed order: the names define the attributes and classes that the cases
// and costs are then read against. What was found is written to the report along the way.
void ReadTrainingData(JobState& job) {
  Problem& problem = job.problem;
  TextSource names;
  OpenInput(job, names, ".names", true);
  ReadNamesFile(problem, job.errors, names, job.job_year);

  if (problem.ClassAttribute != 0) {
    job.report.Write("\nClass specified by attribute `" + problem.attributes[problem.ClassAttribute].name +
                     "'\n");
  }
  for (int a = 1; a <= problem.AttributeCount; ++a) {
    problem.attributes[a].has_unknown = false;
    problem.attributes[a].has_not_applicable = false;
  }

  job.progress.SetStage(StageReadingTraining);
  TextSource data;
  if (job.memory_input != nullptr) {
    // The path returned is not used; the call matches the one OpenInput makes when the cases come
    // from a file.
    job.StemPath(".data");
  } else {
    OpenInput(job, data, ".data", true);
  }
  // Without LockSample the seed is the low 12 bits of the clock, 0 to 4095; a clock value of 5000
  // gives 904. It is set once, before the cases are read, and stays in job.options for the second
  // reading of .data that a sampled run makes in EvaluateOnTestData.
  if (!job.options.LockSample) job.options.SampleSeed = static_cast<int>(std::time(nullptr) & 0xFFF);
  if (job.memory_input != nullptr) {
    ReadCaseTable(job.Reading(), job.memory_input->training, true);
  } else {
    ReadCases(job.Reading(), data, true, false);
  }
  job.report.Printf("\nRead %d cases (%d attributes) from ", problem.CaseCount, problem.AttributeCount);
  job.report.Write(job.file_stem + ".data\n");

  if (!job.options.IgnoreCosts) {
    TextSource costs;
    // The costs file may be missing: OpenInput then returns false without a message, and job.costs
    // stays empty as ResetRunState left it.
    if (OpenInput(job, costs, ".costs", false)) {
      ReadCostsFile(problem, job.errors, costs, job.costs, job.options.MinCases);
      if (job.costs.present())
        job.report.Write("Read misclassification costs from " + job.file_stem + ".costs\n");
    }
  }

  if (problem.list_mode != AttributeListMode::None) {
    bool included = problem.list_mode == AttributeListMode::Included;
    job.report.Printf("\nAttributes %s:\n", included ? "included" : "excluded");
    for (int a = 1; a <= problem.AttributeCount; ++a) {
      bool excluded = (problem.attributes[a].status & StatusExcluded) != 0;
      // One test serves both lists: in included mode it prints the attributes without the excluded
      // flag, otherwise those with it.
      if (excluded != included) job.report.Write("    " + problem.attributes[a].name + "\n");
    }
  }
}

// Replaces the training cases with the test cases and evaluates the classifiers on them. Without
// test data it returns before anything is freed or written to the report.
void EvaluateOnTestData(JobState& job) {
  // With a sample the hold-out part of FileStem.data is the test set.
  TextSource test;
  const char* extension = job.options.SampleFraction != 0 ? ".data" : ".test";
  const MemoryDataSet* memory = job.memory_input;
  const CaseTable* table = nullptr;
  if (memory != nullptr) {
    job.StemPath(extension);
    // The table stays null when the memory data set has no test cases, which ends the evaluation
    // quietly, as a missing .test file does.
    table = job.options.SampleFraction != 0 ? &memory->training : memory->test ? &*memory->test : nullptr;
    if (table == nullptr) return;
  } else if (!OpenInput(job, test, extension, false)) {
    return;
  }
  // The test cases go into the same problem, so the training cases must be released first and all
  // work on them be finished by now.
  job.problem.FreeCases();
  job.progress.SetStage(StageReadingTest);
  job.report.Write("\n");
  if (table != nullptr) {
    ReadCaseTable(job.Reading(), *table, false);
  } else {
    ReadCases(job.Reading(), test, false, false);
  }
  job.report.Printf("\nEvaluation on test data (%d cases):\n", job.problem.CaseCount);
  job.progress.SetStage(StageEvaluatingTest);
  job.progress.AddProgress(-static_cast<float>(job.problem.CaseCount) * job.options.Trials);
  // The range includes both ends, hence CaseCount - 1. Figures are kept only when the caller
  // supplied a record.
  EvaluateClassifiers(job, 0, job.problem.CaseCount - 1, true,
                      job.record != nullptr ? &job.record->test : nullptr);
}

// The data set's counts and names, for a caller that keeps the figures.
void RecordDataSet(JobState& job) {
  RunRecord& record = *job.record;
  const Problem& problem = job.problem;
  record.training_cases = problem.CaseCount;
  record.attributes = problem.AttributeCount;
  record.classes = problem.ClassCount;
  // Entry 0 is a filler, so that names can be looked up by class number, which starts at 1; the
  // attribute names below follow the same pattern.
  record.class_names.assign(1, "");
  for (int c = 1; c <= problem.ClassCount; ++c) record.class_names.push_back(problem.ClassName(c));
  record.attribute_names.assign(1, "");
  for (int a = 1; a <= problem.AttributeCount; ++a)
    record.attribute_names.push_back(problem.attributes[a].name);
  record.costs = job.costs.present();
}

// The job proper, after the header and options block. A step that cannot go on leaves by an
// exception, which RunOpenJob catches, so nothing here checks for failure between steps.
void RunJobSteps(JobState& job, Clock::time_point start) {
  ReadTrainingData(job);
  if (job.record != nullptr) RecordDataSet(job);
  if (!job.options.Boost) job.options.Trials = 1;
  // A hand-edited settings file may hold any number: at least one trial is
  // always built, and the tables have one entry more than there are trials.
  if (job.options.Trials < 1) job.options.Trials = 1;

  job.progress.SetStage(StageAllocatingTables);
  // Needs the data read and Trials settled, since the sizes come from the class and attribute
  // counts and from the options. Winnowing below already works on these tables.
  AllocateRunTables(job);

  if (job.options.Winnow) {
    job.progress.SetStage(StageWinnowing);
    // The negative amount announces the size of the stage ahead, here one unit per attribute; the
    // evaluation stages announce one unit per case and trial.
    job.progress.AddProgress(-static_cast<float>(job.problem.AttributeCount));
    WinnowAttributes(job.Grow(), job.winnow, job.report);
  }

  if (job.options.CrossValidate) {
    // Cross-validation takes the place of building and evaluating one classifier, so the test data
    // is not read on this path.
    RunCrossValidation(job);
  } else {
    BuildClassifiers(job, job.problem.CaseCount);
    if (job.record != nullptr) {
      // Read after building, so the record holds the value of Trials that BuildClassifiers leaves.
      job.record->trials_built = job.options.Trials;
      job.record->usage = FinalClassifierUsage(job);
    }
    // Evaluation needs only the classifiers: the working tables of growing,
    // pruning and rule selection (some as long as the training set) go now.
    job.tables = ConstructionTables{};
    job.rule_tables = RuleTables{};
    job.report.Printf("\n\nEvaluation on training data (%d cases):\n", job.problem.CaseCount);
    job.progress.SetStage(StageEvaluatingTraining);
    job.progress.AddProgress(-static_cast<float>(job.problem.CaseCount) * job.options.Trials);
    EvaluateClassifiers(job, 0, job.problem.CaseCount - 1, true,
                        job.record != nullptr ? &job.record->training : nullptr);
    // Comes last because it frees the training cases evaluated just above.
    EvaluateOnTestData(job);
  }

  // The start was taken before the report was opened, so time spent waiting for a retry of the
  // output file is included. The steady clock keeps changes of the system time out of it.
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  job.report.Printf("\n\nTime: %.1f secs\n", static_cast<double>(static_cast<float>(seconds)));
  if (job.record != nullptr) {
    job.record->seconds = static_cast<float>(seconds);
    // Set after all other steps: a run that ends by an exception never gets here.
    job.record->finished = true;
  }
}

}  // namespace

std::string OutputFileRetryText(const std::string& stem, const std::string& reason) {
  std::string text = "File " + stem + ".out in use by another application.\n";
  if (!reason.empty()) text += "Cause: " + reason + ".\n";
  return text + "(Perhaps it is open in an editor?)\nPlease close file and then click Retry\n";
}

// Builds the text from plain numbers, without reading the clock or the locale, so the same values
// give the same text.
std::string HeaderDateText(int year, int month, int day, int weekday, int hour, int minute, int second) {
  static const char* const DayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const MonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char text[64];
  // The double remainder keeps the table index in range for negative values too: weekday -1 gives
  // (-1 + 7) % 7 = 6, "Sat", and month 0 gives 11, "Dec". The day is padded to three columns and
  // the time to two digits, as in "Jan  5 09:03:07".
  std::snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", DayNames[((weekday % 7) + 7) % 7],
                MonthNames[((month - 1) % 12 + 12) % 12], day, hour, minute, second, year);
  return text;
}

void WriteReportHeader(JobState& job, const std::string& suffix) {
  std::string title = std::string(ProductName) + suffix + " [Release " + Release + "]";
  std::tm local{};
  // Uses the time taken by TakeJobDate, so the header agrees with job_year; 0 means no time was
  // taken, and the current one serves.
  std::time_t now = job.job_time != 0 ? static_cast<std::time_t>(job.job_time) : std::time(nullptr);
  localtime_r(&now, &local);
  job.report.Write("\n" + title + "  \t" +
                   HeaderDateText(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday,
                                  local.tm_hour, local.tm_min, local.tm_sec));
  // The row is as long as the title alone, without the tab and date. It starts on a new line
  // because HeaderDateText ends with one.
  job.report.Write(std::string(title.size(), '-') + "\n");
}

// Lists only what differs from the usual settings, so a run with none of these writes no block at
// all. Trials and Folds must have been adjusted to the Boost and CrossValidate options before
// this.
void WriteOptionsBlock(JobState& job) {
  const ConstructionOptions& o = job.options;
  OptionLines lines(job.report);
  // The products are formed in single precision, as the options are stored.
  float sample_percent = o.SampleFraction * 100;
  float cf_percent = o.PruneCF * 100;
  if (o.Winnow) lines.Line("\tWinnow attributes\n");
  if (o.RuleSets) lines.Line("\tRule-based classifiers\n");
  if (o.UtilityBands != 0) lines.Line("\tRule utility ordering (1/%d's)\n", o.UtilityBands);
  if (o.Trials != 1) lines.Line("\t%d boosting trials\n", o.Trials);
  if (o.Subsets) lines.Line("\tTests on discrete attribute groups\n");
  if (sample_percent != 0)
    lines.Line("\tUse %g%% of data for training\n", static_cast<double>(sample_percent));
  if (o.FuzzyThresholds) lines.Line("\tProbability thresholds\n");
  // The exact comparison works for the usual level: 0.25 has an exact binary form, and times 100
  // it is exactly 25, so no line is written.
  if (cf_percent != 25) lines.Line("\tPruning confidence level %g%%\n", static_cast<double>(cf_percent));
  if (o.MinCases != 2)
    lines.Line("\tTest requires 2 branches with >= %g cases\n", static_cast<double>(o.MinCases));
  if (o.Folds != 0) lines.Line("\tCross-validate using %d folds\n", o.Folds);
  if (o.IgnoreCosts) lines.Line("\tFocus on errors (ignore costs file)\n");
}

// Also called for each fold's own job, after its problem and options are filled in. Trials must
// not be negative: cast to size_t, -2 would become a huge count.
void AllocateRunTables(JobState& job) {
  const ConstructionOptions& options = job.options;
  const size_t trials = static_cast<size_t>(options.Trials) + 1;
  job.classifiers.grown.clear();
  // Clearing before resizing makes all entries new rather than keeping classifiers from before; 10
  // trials give 11 entries.
  job.classifiers.grown.resize(trials);
  job.classifiers.pruned.clear();
  job.classifiers.pruned.resize(trials);
  AllocateTreeTables(job.problem, job.tables, job.options);
  AllocateClassifyTables(job.classify, job.problem.ClassCount, options.Boost);
  if (options.RuleSets) {
    // One zeroed entry per attribute number, plus the unused entry 0.
    job.rule_tables.ValuesPresent.assign(static_cast<size_t>(job.problem.AttributeCount) + 1, 0);
    job.classifiers.rulesets.resize(trials);
  }
}

// Leaves alone what the caller attached to the job, such as record, fold_part and memory_input,
// and keeps the options apart from Trials.
void ResetRunState(JobState& job) {
  job.problem = Problem{};
  job.costs = Costs{};
  job.tables = ConstructionTables{};
  job.classifiers = Classifiers{};
  job.classify = ClassifyState{};  // the standard walker and tester
  job.rule_classify = RuleClassifyState{};
  job.rule_tables = RuleTables{};
  job.winnow = WinnowState{};
  job.errors.ErrorCount = 0;
  job.errors.reading_case = 0;
  job.progress.current_stage = 0;
  // Done here as well as in RunJobSteps because the options block is written in between: with
  // Boost off, a leftover Trials of 10 would be listed there as boosting trials.
  if (!job.options.Boost) job.options.Trials = 1;
}

// Assigning empty values releases the memory at once instead of when the job object goes. The
// report's contents and failure state are not reset, as RunOpenJob and callers of a job in memory
// read them afterwards.
void CleanupJob(JobState& job) {
  job.progress.SetStage(StageCleaningUp);
  job.report.Close();
  // The error output pointed at the report just closed, so it is detached before the remaining
  // steps.
  job.errors.output = nullptr;
  AbandonClassifierFile(job.ClassifierFile());
  ReleaseWinnowState(job.winnow);
  // The cases are freed while their problem is still whole; the problem itself is replaced only at
  // the end.
  job.problem.FreeCases();
  job.costs = Costs{};
  job.classifiers = Classifiers{};
  job.rule_tables = RuleTables{};
  job.tables = ConstructionTables{};
  job.classify = ClassifyState{};
  job.rule_classify = RuleClassifyState{};
  job.problem = Problem{};
  job.progress.SetStage(StageIdle);
}

namespace {

// Readies a job for either entry point. The options are copied before ResetRunState, which adjusts
// Trials in that copy; the caller's own stay unchanged.
void StartJob(JobState& job, Progress& progress, const ConstructionOptions& options,
              const std::string& folder, const std::string& stem) {
  job.progress.sink = &progress;
  job.errors.messages = &progress;
  job.options = options;
  job.folder = folder;
  job.file_stem = stem;
  job.classifier_saved.clear();
  std::tm local{};
  TakeJobDate(job, local);
  job.holdout_random.Reset();
  ResetRunState(job);
}

// The job from its header to FinishJob, with the report open; `out_stem`
// names the report in messages.
JobOutcome RunOpenJob(JobState& job, Progress& progress, Clock::time_point start,
                      const std::string& out_stem) {
  job.errors.output = &job.report;
  JobOutcome outcome = JobOutcome::Completed;
  try {
    WriteReportHeader(job, "");
    // Clears a fold count left over from the settings, so that the options block does not announce
    // a cross-validation that will not run.
    if (!job.options.CrossValidate) job.options.Folds = 0;
    WriteOptionsBlock(job);
    RunJobSteps(job, start);
  } catch (const JobEnded& ended) {
    // JobEnded is how a step ends the run early; a reason other than a stop or lack of memory
    // counts as a failure.
    switch (ended.reason) {
      case JobEnded::Reason::Stopped:
        outcome = JobOutcome::Stopped;
        break;
      case JobEnded::Reason::OutOfMemory:
        outcome = JobOutcome::OutOfMemory;
        break;
      default:
        outcome = JobOutcome::Failed;
        break;
    }
  } catch (const std::bad_alloc&) {
    progress.ShowMessage(OutOfMemoryText, "Fatal Error", MessageIcon::Error);
    outcome = JobOutcome::OutOfMemory;
  }
  if (outcome == JobOutcome::OutOfMemory) {
    // The report is the record of the run: it says why it ends here. With
    // memory this short even that may fail, and the box has been shown.
    try {
      job.report.Write("\n*** ");
      job.report.Write(OutOfMemoryText);
      job.report.Write("\n");
    } catch (const std::bad_alloc&) {
    }
  }
  // Cleanup closes the report, so the check that follows also sees a failure that shows up only on
  // closing.
  CleanupJob(job);
  // A report that could not be written completely is a failed run.
  if (job.report.failed()) {
    progress.ShowMessage("cannot write file " + out_stem + ".out: " + job.report.failure(), "Error",
                         MessageIcon::Error);
    // A run that was stopped or ran out of memory keeps that outcome, since it says more than a
    // plain failure.
    if (outcome == JobOutcome::Completed) outcome = JobOutcome::Failed;
  }
  progress.FinishJob(outcome);
  // The progress object belongs to the caller and may not live as long as the job, so its pointers
  // are dropped once FinishJob has been told.
  job.progress.sink = nullptr;
  job.errors.messages = nullptr;
  return outcome;
}

}  // namespace

// Gets the report open, and with it the lock for the data set, before any input is read or any
// older file removed.
JobOutcome RunConstructionJob(JobState& job, Progress& progress, const ConstructionOptions& options,
                              const std::string& folder, const std::string& stem) {
  Clock::time_point start = Clock::now();
  StartJob(job, progress, options, folder, stem);
  const std::string out_path = job.OutputPath(".out");
  const std::string out_stem = job.OutputStem();
  std::string reason;
  // A fold computed alone writes no report: whoever merges the folds does.
  if (job.fold_part != nullptr) job.report.OpenInMemory();
  // A report in memory is already open and skips the loop. Otherwise opening is repeated for as
  // long as RetryOutputFile answers true.
  for (LockedCreate opened;
       !job.report.IsOpen() && (opened = job.report.Open(out_path, reason)) != LockedCreate::Created;) {
    // The lock on the report stands for the files of the run: another run
    // is writing this report and classifier, and nothing of ours may touch them.
    const bool locked = opened == LockedCreate::Locked;
    if (locked) progress.RunRefused("another run on " + out_stem + " is in progress");
    // A locked report ends the job without offering a retry, as the test on locked comes first.
    if (locked || !progress.RetryOutputFile(OutputFileRetryText(out_stem, reason),
                                            "cannot write file " + out_stem + ".out: " + reason)) {
      CleanupJob(job);
      progress.FinishJob(JobOutcome::Failed);
      return JobOutcome::Failed;
    }
  }
  // Holding the lock, no other run of this data set is writing: temporary
  // files of a run that was killed can go.
  if (job.fold_part == nullptr)
    RemoveStaleTemporaries(job.OutputFolder(), out_stem, {".out", ".tree", ".rules"});
  return RunOpenJob(job, progress, start, out_stem);
}

JobOutcome RunMemoryJob(JobState& job, Progress& progress, const ConstructionOptions& options,
                        const MemoryDataSet& data, const std::string& stem,
                        std::map<std::string, std::string>& written) {
  Clock::time_point start = Clock::now();
  StartJob(job, progress, options, "", stem);
  // Both pointers refer to the caller's objects, which must last through RunOpenJob: the data is
  // read there, and cleanup still deals with the classifier file.
  job.memory_input = &data;
  job.classifier_file.memory = &written;
  job.report.OpenInMemory();
  JobOutcome outcome = RunOpenJob(job, progress, start, stem);
  // Detached before returning, so that a later run of the same job on files does not turn to this
  // data set.
  job.memory_input = nullptr;
  job.classifier_file.memory = nullptr;
  return outcome;
}

}  // namespace trevik
