// Shared pieces of the fuzz targets: a job state whose report lives in
// memory, a scratch folder for targets that need real files, the fixed
// names model the case, costs and classifier targets read against, and
// splitting one input into several files at a marker line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fixed_model.h"
#include "run/job_state.h"

namespace trevik::fuzz {

// Separates the files packed into one input: names, data, and so on.
inline constexpr const char* FileMarker = "\n@@@\n";

// A fresh job state; with `in_job` its report is open in memory and takes
// the errors, as in a construction job.
std::unique_ptr<JobState> NewJob(bool in_job);
// Reads `text` as t.names / t.data; false when the reading ended the job.
bool ReadNames(JobState& job, const std::string& text);
bool ReadData(JobState& job, const std::string& text, bool training, bool keep_unknown_class);
bool ReadCosts(JobState& job, const std::string& text);

// One folder per process under the temporary folder, removed at exit.
const std::string& ScratchFolder();
void WriteScratchFile(const std::string& name, const std::string& bytes);
void RemoveScratchFile(const std::string& name);

// The input split at each FileMarker (at most `parts` pieces; the last
// takes the rest).
std::vector<std::string> SplitInput(const uint8_t* data, size_t size, size_t parts);

// Checks that the cases of job.problem hold only values the rest of the
// system can use; aborts (a fuzzer finding) when one does not.
void CheckCases(const JobState& job);

}  // namespace trevik::fuzz
