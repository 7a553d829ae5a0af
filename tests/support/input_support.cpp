/*
 * Feeds inline text to the names and case readers through an in-memory TextSource, and turns a
 * JobEnded exception into a false result.
 */
#include "support/input_support.h"

#include "input/case_reader.h"
#include "input/names_reader.h"

namespace trevik::testing {

std::unique_ptr<JobState> NewJobState(bool in_job) {
  auto job = std::make_unique<JobState>();
  if (in_job) {
    job->report.OpenInMemory();
    // The pointer leads into the heap-allocated JobState, so it stays valid when the unique_ptr is
    // handed to the caller.
    job->errors.output = &job->report;
  }
  return job;
}

bool ReadNamesText(JobState& job, const std::string& text) {
  TextSource file;
  file.OpenText(text);
  job.errors.CurrentFileName = "t.names";
  try {
    ReadNamesFile(job, file);
  } catch (const JobEnded&) {
    return false;
  }
  return true;
}

bool ReadCasesText(JobState& job, const std::string& text, bool training, bool keep_unknown_class) {
  TextSource file;
  file.OpenText(text);
  job.errors.CurrentFileName = "t.data";
  try {
    ReadCases(job, file, training, keep_unknown_class);
  } catch (const JobEnded&) {
    return false;
  }
  return true;
}

std::unique_ptr<JobState> ReadNamesText(const std::string& names) {
  std::unique_ptr<JobState> job = NewJobState(false);
  // The result is dropped, so the caller gets the state even when the reading ended early.
  ReadNamesText(*job, names);
  return job;
}

}  // namespace trevik::testing
