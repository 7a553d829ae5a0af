// What growing, scoring, pruning and winnowing a tree work on: the problem
// and its training cases, the construction tables and options, the costs,
// the job's progress, and the classification that pruning and winnowing do.
#pragma once

#include <functional>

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

class WorkerPool;

// The job's helper threads, started when first needed; null for a job of
// one thread.
WorkerPool* PoolOf(const GrowContext& ctx);

// Runs task(from, to) over at most `pieces` pieces of 0 .. n - 1 that
// together cover it, side by side on the job's threads (in one piece
// without them). The pieces must not depend on one another.
void RunInPieces(const GrowContext& ctx, int n, int pieces, const std::function<void(int, int)>& task);

}  // namespace trevik
