// Building the classifiers of a run: one tree (or ruleset formed from it)
// per boosting trial, each reported, the cases re-weighted between trials,
// boosting stopped early when the last classifier is very accurate or very
// inaccurate, and finally every trial saved to FileStem.tree or .rules.
#pragma once

#include "run/job_state.h"

namespace trevik {

// The classifiers of training cases 0 .. case_count - 1.
void BuildClassifiers(JobState& job, int case_count);
// Frees the trees and the ruleset of one trial.
void ReleaseTrial(JobState& job, int trial);

}  // namespace trevik
