// Thresholds on continuous attributes: scoring the best cut at a node being
// grown, the sort that puts cases in value order, and moving the thresholds
// of a finished tree onto values seen in the training data.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "tree/cut_scan.h"
#include "tree/tree_node.h"

namespace trevik {

struct GrowContext;

// Scores a threshold test on continuous attribute `att` over cases
// first .. last, step by step on the cases themselves. Reorders those cases:
// unknown and N/A cases first, then the rest in ascending order of value.
// Nothing is written when the attribute offers no test.
void EvaluateContinuous(const GrowContext& ctx, int att, int first, int last);

// The continuous attributes of a node that holds the case orders, scored as
// EvaluateContinuous would score them one after another, each starting from
// the order the one before left, but from the orders instead of sorts, and
// side by side on the job's threads. Each attribute's sums follow the case
// order that attribute would meet, so the results are the same.
class ContinuousScoring {
 public:
  // Starts scoring, when the node of cases first .. last (of weight W)
  // holds the orders; else does nothing (the attributes are scored one by
  // one).
  ContinuousScoring(const GrowContext& ctx, int first, int last, double W);
  ~ContinuousScoring();  // waits for any score still running
  ContinuousScoring(const ContinuousScoring&) = delete;
  ContinuousScoring& operator=(const ContinuousScoring&) = delete;

  // Whether attribute `att` is scored here.
  bool Scores(int att) const;
  // Puts the node's cases in the order the attributes scored here before
  // `att` leave them, for a scorer of `att` that reads the cases.
  void OrderCasesBefore(int att);
  // Waits for every score, writes the results, and leaves the cases in the
  // order the last attribute leaves them.
  void Finish();
  // After Finish: the branches the test on `att` could have.
  int Possible(int att) const;

 private:
  struct Score;
  void FindApart(Score& s);
  void Gather(Score& s) const;
  void Scan(Score& s) const;
  void WriteOrder(int upto);

  const GrowContext& ctx_;
  int first_ = 0;
  int last_ = -1;
  bool active_ = false;
  std::vector<std::unique_ptr<Score>> scores_;  // in attribute order
  std::vector<int32_t> handed_;                 // the numbers of the cases as the node found them
  // The first attribute's unknown cases by number, with their places.
  std::vector<std::pair<int32_t, int32_t>> first_apart_;
  int written_ = 0;  // the scores whose order the cases have taken
  struct Running;
  std::unique_ptr<Running> running_;
};

// Sorts cases first .. last into ascending order of their value of `att`,
// equal values in case-number order; att = -1 sorts by case weight.
void SortByValue(const GrowContext& ctx, int first, int last, int att);

// Gives back the sort's scratch, which is as long as the training set, once
// a tree is grown and the next will not need it soon.
void ReleaseSortScratch(struct ConstructionTables& tables);

// Moves the cut (and low, high) of every threshold test onto the largest
// training value not above it. Reorders the whole training set.
void SnapThresholds(const GrowContext& ctx, TreeNode& tree);

}  // namespace trevik
