// What growing, scoring, pruning and winnowing a tree work on: the problem
// and its training cases, the construction tables and options, the costs,
// the job's progress, and the classification that pruning and winnowing do.
#pragma once

#include "input/costs.h"
#include "model/options.h"
#include "model/problem.h"
#include "model/progress.h"
#include "tree/classify.h"
#include "tree/construction_tables.h"

namespace trevik {

struct GrowContext {
  Problem& problem;  // growing puts its training cases in other orders
  ConstructionTables& tables;
  const ConstructionOptions& options;
  const Costs& costs;
  JobProgress& progress;
  ClassifyState& classify;
  // The training cases are cases 0 .. case_count - 1: all of them, the
  // half winnowing grows on, or the training part of a fold.
  int case_count;

  ClassifyContext Classify() const { return {problem, costs, classify}; }
};

}  // namespace trevik
