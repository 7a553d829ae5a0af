// Reading one case file of a data set for the Python module's data frames:
// the names file and the cases, with every message the reader reports.
#pragma once

#include <string>
#include <vector>

#include "run/job_state.h"

namespace trevik {

// Reads FileStem.names and then FileStem + extension into job.problem as a
// construction job reads its training data (values of collected attributes
// gathered, messages written), keeping cases of an unknown class. Returns
// the messages of the values that were replaced by "?"; throws
// MissingFileError ("cannot open file ...") for a file that is not there
// and EngineError with every message when reading ended on an error.
std::vector<std::string> ReadDataSetCases(JobState& job, const std::string& folder, const std::string& stem,
                                          const std::string& extension);

// The messages of a report: its "*** " lines without the "*** ", each with
// the lines that continue it.
std::vector<std::string> ReportMessages(const std::string& report);

}  // namespace trevik
