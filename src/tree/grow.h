// Growing a decision tree by recursive partitioning of the training cases,
// the working tables that construction and classification share, and the
// case weights a tree is grown with.
#pragma once

#include <cstdint>
#include <vector>

#include "model/options.h"
#include "model/problem.h"
#include "tree/tree_node.h"

namespace trevik {

struct ConstructionTables;
struct GrowContext;

// Continuous attributes are scored by a threshold; collected attributes
// have no value list but are not continuous.
inline bool IsContinuousAttribute(const Attribute& attribute) {
  return attribute.value_count == 0 && !(attribute.status & StatusCollect);
}

// Attributes that take part in construction.
inline bool IsUsable(const Problem& problem, int a) {
  return !(problem.attributes[a].status & (StatusIgnore | StatusExcluded)) && a != problem.ClassAttribute;
}

// Sizes the scoring tables (and, with Subsets, the subset tables), decides
// all_many_valued and derives the pruning constants, which may raise
// options.PruneCF. Once per run, after the data and costs.
void AllocateTreeTables(const Problem& problem, ConstructionTables& tables, ConstructionOptions& options);

// Sets every training case's weight (1, or its class's cost weight) and the
// two weights of the gain threshold.
void ResetCaseWeights(const GrowContext& ctx);

// Grows the tree for cases first .. last and stores its root in `out`.
void GrowTree(const GrowContext& ctx, int first, int last, int level, Tree& out);

// Grows the branches of test node `node` from cases first .. last; cases
// whose tested value is unknown go down every branch with a share of their
// weight.
void DivideCases(const GrowContext& ctx, TreeNode& node, int first, int last, int level);

// Moves the cases of first .. last that give outcome v of the node's test to
// the front of the range (keeping their order) and returns the position of
// the last one moved (first - 1 if none). v = 0 is the unknown outcome.
// `outcome`, when given, holds each case's outcome as OutcomesAhead found it,
// and is kept in step with the cases.
int GroupByOutcome(const GrowContext& ctx, int v, int first, int last, const TreeNode& node,
                   uint8_t* outcome = nullptr);
// Finds the outcome each case of first .. last will be grouped under,
// indexed like the cases, side by side with helper threads; null for a test
// of 255 branches or more. Growing or estimating one branch moves only that
// branch's cases, so the outcomes of the cases not yet grouped still hold.
// Takes each case's weight and class into sort_info too, at the same index
// (moved along by GroupByOutcome), so that the branches' weights are summed
// without reading the case records again.
uint8_t* OutcomesAhead(const GrowContext& ctx, int first, int last, const TreeNode& node);
// The outcome under which GroupByOutcome groups case c at test node `node`:
// the first of 0, 1, .. forks it has; -1 when none.
int OutcomeOf(const Problem& problem, const TreeNode& node, Case c);
// WeightOf cases first .. last, grouped by GroupByOutcome with `outcome`
// from OutcomesAhead, from the weights taken there; from the cases when
// `outcome` is null. Only cases whose weight has not changed since.
double WeightAhead(const GrowContext& ctx, const uint8_t* outcome, int first, int last);
// Called just before a branch ending at `last` is grown or estimated: its
// known cases known .. last, grouped with `outcome` from OutcomesAhead, have
// their weights and classes there, and the branch's first TallyClasses takes
// them from there. Nothing when `outcome` is null.
void OfferClassesAhead(const GrowContext& ctx, const uint8_t* outcome, int known, int last);

// A node's cases whose tested value is unknown, found again after a branch
// has been grown or estimated, when they lie anywhere in the branch's range.
// In large ranges with few of them their records' addresses are marked in a
// small bit filter, so that the search reads the range's case pointers and
// only the records whose mark is set, rather than every case record, which
// lie far apart once the store outgrows the caches.
class UnknownCases {
 public:
  // They are cases[first .. first + missing - 1] of the job's cases, in a
  // node of `count` cases.
  UnknownCases(const Problem& problem, int att, int first, int missing, int count);

  // Divides the weight of the unknown cases of first .. end by f and moves
  // them to the end of that block, visiting it from the end; end becomes
  // the last position before them.
  void Restore(std::vector<Case>& cases, int first, int& end, double f) const;

 private:
  bool MayHold(Case c) const;

  int att_;
  std::vector<uint64_t> marks_;  // none: every record is read
  int shift_ = 0;                // a hash keeps its top 64 - shift_ bits
};

// Sum over cases first .. last of weight / the cost weight of the case's
// class (0 when last < first).
double CostFreeWeightOf(const GrowContext& ctx, int first, int last);

// Turn a fresh leaf into a threshold test, or a value test (a three-way
// subset test for an ordered attribute), on `att` from its last scoring.
void MakeThresholdTest(const GrowContext& ctx, TreeNode& node, int att);
void MakeDiscreteTest(const GrowContext& ctx, TreeNode& node, int att);

}  // namespace trevik
