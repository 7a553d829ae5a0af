// Helpers for tests that read names and case files from inline text: a job
// state whose report is kept in memory, so errors are written and counted
// as in a construction job.
#pragma once

#include <memory>
#include <string>

#include "run/job_state.h"

namespace trevik::testing {

// A fresh JobState. With `in_job` its report is open in memory and takes the
// errors; without it the readers behave as outside a job (silent).
std::unique_ptr<JobState> NewJobState(bool in_job = true);
// Reads `text` as t.names; false when the reading ended the job.
bool ReadNamesText(JobState& job, const std::string& text);
// Reads `text` as t.data; false when the reading ended the job.
bool ReadCasesText(JobState& job, const std::string& text, bool training = true,
                   bool keep_unknown_class = false);
// A job state with `names` read outside a job (a names file without errors).
std::unique_ptr<JobState> ReadNamesText(const std::string& names);

}  // namespace trevik::testing
