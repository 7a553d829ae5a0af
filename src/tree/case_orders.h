// Each continuous attribute's order of a subtree's cases, found once where
// the subtree starts and kept as its cases are divided among the branches,
// so that no node below sorts. Every list of a node is a stable subsequence
// of its parent's, and a stable subsequence of a sorted list is sorted: the
// order is the one every sort gives (ascending values, equal values in
// case-number order), whatever the node.
#pragma once

#include <cstdint>
#include <vector>

#include "model/att_value.h"
#include "tree/cut_scan.h"

namespace trevik {

struct GrowContext;
struct TreeNode;

// How a case's value of an attribute counts at a node: known, or apart
// (unknown, N/A) in the tally rows a scorer keeps for those.
enum class ValueStatus : uint8_t { Known = 0, Unknown = 1, NotApplicable = 2 };

constexpr uint32_t ApartBit = SpareEntryBit;

struct CaseOrders {
  // [attribute]: its list, or -1 for an attribute without one.
  std::vector<int> list_of;
  std::vector<int> atts;  // [list]: its attribute
  // [list][position]: for the node of cases first .. last, entries first ..
  // last name its cases (by number), those whose value is unknown or N/A
  // first, in no particular order and marked with ApartBit, then the rest
  // in value order, each with NewValueBit set when its value is above the
  // value before it.
  std::vector<std::vector<uint32_t>> lists;
  // [list]: each case's ValueStatus, two bits a case number; empty for an
  // attribute whose values are all known.
  std::vector<std::vector<uint8_t>> status;
  // [case number]: weight and class (weights kept as the cases' own), the
  // case, and the outcome of the test of the node being divided.
  std::vector<SortInfo> info;
  std::vector<Case> case_of;
  std::vector<uint8_t> outcome;
  // Partition buffers, one for each thread that divides lists at once.
  std::vector<std::vector<uint32_t>> spares;
  // The lists hold the cases of the node grown next, ready_first ..
  // ready_last; the node being grown holds them while `held`.
  bool ready = false;
  int ready_first = 0;
  int ready_last = -1;
  bool held = false;
  int held_first = 0;
  int held_last = -1;

  ValueStatus StatusOf(int list, uint32_t number) const {
    const std::vector<uint8_t>& s = status[list];
    if (s.empty()) return ValueStatus::Known;
    return static_cast<ValueStatus>((s[number >> 2] >> (2 * (number & 3))) & 3);
  }
};

// Whether the node of cases first .. last has its cases' orders: handed
// down by its parent, or found now. The lists then belong to that node
// until it is divided or found to be a leaf.
bool HoldCaseOrders(const GrowContext& ctx, int first, int last);
void DropCaseOrders(const GrowContext& ctx);

// Gives the lists back: nothing holds them until they are found again.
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

  // The weights of cases first .. last (unknown ones, scaled or restored)
  // have changed: the lists' copies follow.
  void WeightsChanged(int first, int last);

 private:
  void Prepare(int list, int v, int first, int e, std::vector<uint32_t>& spare);
  template <typename Each>
  void ForEachList(int first, const Each& each);
  // For a test of many branches: each list's cases, but for the unknown
  // ones, grouped by outcome once (each group in list order), so that each
  // branch reads its own group rather than all the cases left.
  void Group(int list, int first, std::vector<uint32_t>& spare);
  void TakeGroup(int list, int v, int first) const;

  const GrowContext& ctx_;
  bool active_ = false;
  bool apart_ = false;  // the unknown cases are out of the lists
  int missing_ = 0;
  int last_ = 0;
  // Per list: the unknown cases in list order, and before each, how many
  // of the cases not yet grown on come first.
  std::vector<std::vector<uint32_t>> unknown_;
  std::vector<std::vector<int32_t>> before_;
  // Grouped by outcome: where each group starts, and its size (the same for
  // every list); for each list, unknown case j and outcome v, how many of
  // group v come before the case ([j * (forks + 1) + v]), with NewValueBit
  // set when the case rises among the group and the unknown cases.
  int forks_ = 0;
  bool grouped_ = false;
  std::vector<int> group_start_;
  std::vector<int> group_size_;
  std::vector<std::vector<uint32_t>> ahead_of_;
};

}  // namespace trevik
