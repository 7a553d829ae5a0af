// Thresholds on continuous attributes: scoring the best cut at a node being
// grown, the sort that puts a node's cases in value order, and moving the
// thresholds of a finished tree onto values seen in the training data.
#pragma once

#include <functional>

#include "tree/tree_node.h"

namespace trevik {

struct ConstructionTables;
struct GrowContext;

// Scores a threshold test on continuous attribute `att` over cases
// first .. last. Reorders those cases: unknown and N/A cases first, then the
// rest in ascending order of value. Nothing is written when the attribute
// offers no test.
void EvaluateContinuous(const GrowContext& ctx, int att, int first, int last);

// While a node is scored, EvaluateContinuous leaves the new order of its
// cases in the sort's keys: this writes it to the cases, as a scorer that
// reads them needs.
void PutCasesInOrder(const GrowContext& ctx);

// Runs task(from, to) over pieces of 0 .. count - 1 that together cover it,
// side by side on the job's sort threads when it has them (one piece for
// each thread at most), else in one piece; for the job's own thread, while
// no sort runs. The pieces must not depend on one another.
void RunSideBySide(const GrowContext& ctx, int count, const std::function<void(int, int)>& task);

// Runs work(from, to) over pieces of 0 .. n - 1 that together cover it,
// shared with the job's sort threads when WorthSharing(job, n); for the
// job's own thread, while no sort runs.
void RunInPieces(const GrowContext& ctx, int n, const std::function<void(int, int)>& work);
// Whether work over n cases is worth handing out in pieces: the job has
// helper threads and n is long enough.
bool WorthSharing(const GrowContext& ctx, int n);

// Waits until every EvaluateContinuous of the node being scored has written
// its results (with helper threads a scan may still be running), and puts
// the cases in order.
void FinishContinuousScoring(const GrowContext& ctx);
// The same, dropping any failure: for a node being left early.
void AbandonContinuousScoring(const GrowContext& ctx) noexcept;

// Sorts cases first .. last into ascending order of their value of `att`;
// att = -1 sorts by case weight.
void SortByValue(const GrowContext& ctx, int first, int last, int att);

// Gives back the lists the calling thread's partitions keep, of keys equal
// to a pivot and of the keys and ranks that change sides (up to 3.5 bytes a
// key of the longest range it partitioned, 8 bytes a key of the longest it
// partitioned in vectors, and 6 bytes a rank of the longest guided one); the
// next partition takes them again.
void ReleasePartitionScratch();

// Gives back the value sorts' scratch, which is as long as the training set,
// once a tree is grown and the next will not need it soon: the next sort
// takes it again. The snapshot of a node's cases and the value columns it
// described are marked as gone.
void ReleaseSortScratch(ConstructionTables& tables);

// Whether sorts may partition keys four at a time, and guided ones ranks
// eight at a time, where the processor can (the default); the result is the
// same either way.
void AllowVectorPartitions(bool allow);

// Moves the cut (and low, high) of every threshold test onto the largest
// training value not above it. Reorders the whole training set.
void SnapThresholds(const GrowContext& ctx, TreeNode& tree);

}  // namespace trevik
