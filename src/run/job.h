// The construction job: one complete run that reads the data set, builds the
// classifiers the options ask for, evaluates them, writes FileStem.out and
// releases everything it allocated.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "run/job_state.h"
#include "run/progress.h"

namespace trevik {

// Runs a whole job on `job` (which must be empty) for the data set
// folder/stem with a copy of `options`, reporting to `progress`. Ends with
// CleanupJob and progress.FinishJob(outcome); returns the outcome. The
// caller keeps its own options; the job's seed is left in job.options.
JobOutcome RunConstructionJob(JobState& job, Progress& progress, const ConstructionOptions& options,
                              const std::string& folder, const std::string& stem);

// A data set held in memory in place of the files of FileStem (the Python
// module): the texts of the names and costs files and the cases of the data
// and test files.
struct MemoryDataSet {
  std::optional<std::string> names;
  std::optional<std::string> costs;  // none: no costs file
  CaseTable training;
  std::optional<CaseTable> test;  // none: no test file
};

// As RunConstructionJob, on `data`, named `stem` in the report: the report
// stays in job.report.memory() and the classifier file is kept in `written`
// under its extension (".tree" or ".rules"); nothing else is written.
JobOutcome RunMemoryJob(JobState& job, Progress& progress, const ConstructionOptions& options,
                        const MemoryDataSet& data, const std::string& stem,
                        std::map<std::string, std::string>& written);

// The report header: an empty line, the title with the date, a row of '-'.
void WriteReportHeader(JobState& job, const std::string& suffix);
// The options block ("\n    Options:\n" and one line per option in force).
void WriteOptionsBlock(JobState& job);
// The per-trial classifier arrays, the construction, classification and
// rule tables, for the cases and options of `job`.
void AllocateRunTables(JobState& job);
// Empties the problem and classifier state.
void ResetRunState(JobState& job);
// Releases everything the run holds; safe at any point and twice.
void CleanupJob(JobState& job);

// The text of the box shown while FileStem.out cannot be made: the file,
// the cause (when known) on a line of its own, and what to do.
std::string OutputFileRetryText(const std::string& stem, const std::string& reason);

// The date text of the report header: "Www Mmm dd hh:mm:ss yyyy\n".
std::string HeaderDateText(int year, int month, int day, int weekday, int hour, int minute, int second);

}  // namespace trevik
