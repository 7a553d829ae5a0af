// Cross-validation: the training cases dealt into class-stratified folds, a
// classifier built and evaluated for each fold, and a summary of the folds.
#pragma once

#include <vector>

#include "run/job_state.h"

namespace trevik {

void RunCrossValidation(JobState& job);
// The training cases in the order used for splitting into folds.
std::vector<Case> MakeFoldOrder(JobState& job);
// sqrt((sum_sq - n m^2) / (n - 1) / n); 0 for a single value or a variance
// that rounding made slightly negative.
double StandardError(double sum, double sum_sq, int n);

}  // namespace trevik
