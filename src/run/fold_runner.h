// The folds of a cross-validation built side by side on threads, each on a
// job of its own with its own copy of the case records, and handed back in
// fold order to be written.
#pragma once

#include <functional>
#include <vector>

#include "run/fold_outcome.h"
#include "run/job_state.h"

namespace trevik {

// Whether the folds are built side by side: the run has more than one
// thread and more than one fold.
bool FoldsRunSideBySide(const JobState& job, const FoldPlan& plan);
// Builds every fold of `plan` with up to job.options.Threads folds at a
// time (the threads left over go to some of the folds), and calls `write` on the
// calling thread with each fold in fold order as soon as it and those
// before it are done. A stop request of the job, or a fold that ends in an
// error, ends them all; the error (JobEnded for a stop) is thrown here.
void RunFoldsSideBySide(JobState& job, const std::vector<Case>& fold_order, const FoldPlan& plan,
                        const std::function<void(const FoldOutcome&)>& write);

}  // namespace trevik
