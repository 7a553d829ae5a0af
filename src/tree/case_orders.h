// Each continuous attribute's order of a subtree's cases, found once where
// the subtree starts and kept as its cases are divided among the branches,
// so that no node below sorts. Every list of a node is a stable subsequence
// of its parent's, and a stable subsequence of a sorted list is sorted: the
// order is the one every sort gives (ascending values, equal values in
// case-number order), whatever the node.
#pragma once

#include <cstdint>
#include <vector>

namespace trevik {

struct GrowContext;
struct TreeNode;

struct CaseOrders {
  // [attribute]: its list, or -1 for an attribute without one.
  std::vector<int> list_of;
  // [list][position]: for the node of cases first .. last, entries
  // first .. last hold its cases' numbers: those whose value is unknown or
  // N/A first, in no particular order, then the rest in value order.
  std::vector<std::vector<int32_t>> lists;
  // [case number]: the outcome of the test of the node being divided.
  std::vector<uint8_t> outcome;
  // [case number]: where the case stands in the snapshot of the node being
  // scored.
  std::vector<int32_t> position;
  // Partition buffer, as long as the training set.
  std::vector<int32_t> spare;
  // The lists hold the cases of the node grown next, ready_first ..
  // ready_last; the node being grown holds them while `held`.
  bool ready = false;
  int ready_first = 0;
  int ready_last = -1;
  bool held = false;
  int held_first = 0;
  int held_last = -1;
};

// Whether the node of cases first .. last has its cases' orders: handed
// down by its parent, or found now (the orders replace per-node sorts).
// The lists then belong to that node until it is divided.
bool HoldCaseOrders(const GrowContext& ctx, int first, int last);

// The list of `att` at the node that holds the orders, or null.
const int32_t* CaseOrderOf(const GrowContext& ctx, int att);

// Gives the lists back: nothing holds them until the next tree.
void ReleaseCaseOrders(CaseOrders& orders);

// Keeps the lists in step with DivideCases for the node holding them:
// its cases first .. last are grouped with the outcomes found ahead (by
// case number in orders.outcome), those with an unknown outcome opening
// the range, and each branch's cases follow them as the branch is grown.
class OrdersDivision {
 public:
  // For test node `node` of cases first0 .. last, once its unknown cases
  // stand at first .. first + missing - 1 (any light ones set aside before
  // `first`); `outcomes`: whether the outcomes were found ahead. The
  // branches have the lists when the node held them.
  OrdersDivision(const GrowContext& ctx, const TreeNode& node, bool outcomes, int first0, int first,
                 int missing, int last);

  // Just before branch v is grown over first .. e (the unknown cases, then
  // the branch's own), which GroupByOutcome has arranged: the lists of
  // first .. e become ready for it.
  void PrepareBranch(int v, int first, int e);

 private:
  const GrowContext& ctx_;
  bool active_ = false;
  bool apart_ = false;  // the unknown cases are out of the lists
  int missing_ = 0;
  int last_ = 0;
  // Per list: the numbers of the unknown cases in list order, and before
  // each, how many of the cases not yet grown on come first.
  std::vector<std::vector<int32_t>> unknown_;
  std::vector<std::vector<int32_t>> before_;
};

}  // namespace trevik
