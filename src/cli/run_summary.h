// The summary of a construction run as one JSON document (trevik-cli build
// --summary-json): the options and seed used, the data set's counts, each
// evaluation's errors, costs and confusion matrix, the attributes the
// classifier uses, the folds of a cross-validation and the time. Its layout
// is documented in the README and versioned by "summary_version".
#pragma once

#include <string>
#include <vector>

#include "cli/data_set_paths.h"
#include "model/options.h"
#include "run/progress.h"
#include "run/run_record.h"

namespace trevik {

inline constexpr int SummaryVersion = 1;

struct SummaryContext {
  DataSetPaths paths;
  ConstructionOptions options;  // as the run was given them
  bool seed_from_clock = false;
  JobOutcome outcome = JobOutcome::Completed;
  std::vector<std::string> messages;  // the report's "*** " lines
};

std::string SummaryJson(const RunRecord& record, const SummaryContext& context);

}  // namespace trevik
