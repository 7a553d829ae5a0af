#include "tree/case_orders.h"

#include <algorithm>
#include <cstring>

#include "tree/grow.h"
#include "tree/grow_context.h"
#include "tree/value_order.h"

namespace trevik {
namespace {

// The outcome that marks a case set aside for the rest of a subtree; tests
// with this many branches or more keep no orders for their branches.
constexpr uint8_t AsideOutcome = 254;

// Float bits as an unsigned number in the same order; -0 counts as +0, as
// the two compare equal.
uint32_t OrderedBits(float value) {
  if (value == 0) value = 0;
  uint32_t u;
  std::memcpy(&u, &value, sizeof u);
  return u ^ (static_cast<uint32_t>(static_cast<int32_t>(u) >> 31) | 0x80000000u);
}

// Sorts keys[0 .. n - 1] on their low `bits` bits, eleven at a time from the
// lowest; each pass keeps the order of keys with equal digits, and a digit
// all keys share is passed over.
void RadixSort(std::vector<uint64_t>& keys, size_t n, std::vector<uint64_t>& buffer, int bits) {
  constexpr int Width = 11;
  constexpr size_t Buckets = size_t{1} << Width;
  const int digits = (bits + Width - 1) / Width;
  std::vector<uint32_t> counts(static_cast<size_t>(digits) * Buckets, 0);
  for (size_t i = 0; i < n; ++i) {
    const uint64_t k = keys[i];
    for (int d = 0; d < digits; ++d) ++counts[d * Buckets + ((k >> (Width * d)) & (Buckets - 1))];
  }
  if (buffer.size() < n) buffer.resize(n);
  uint64_t* from = keys.data();
  uint64_t* to = buffer.data();
  for (int d = 0; d < digits; ++d) {
    uint32_t* count = counts.data() + d * Buckets;
    if (n == 0 || count[(from[0] >> (Width * d)) & (Buckets - 1)] == n) continue;
    uint32_t sum = 0;
    for (size_t b = 0; b < Buckets; ++b) {
      const uint32_t c = count[b];
      count[b] = sum;
      sum += c;
    }
    for (size_t i = 0; i < n; ++i) {
      const uint64_t k = from[i];
      to[count[(k >> (Width * d)) & (Buckets - 1)]++] = k;
    }
    std::swap(from, to);
  }
  if (from != keys.data()) std::memcpy(keys.data(), from, n * sizeof(uint64_t));
}

// Finds the lists of cases first .. last: for each usable continuous
// attribute, the unknown and N/A cases, then the rest by value and number.
void FindCaseOrders(const GrowContext& ctx, int first, int last) {
  const Problem& problem = ctx.problem;
  CaseOrders& orders = ctx.tables.orders;
  const Case* cases = problem.cases.data();
  const size_t positions = problem.cases.size();

  int32_t top = 0;
  for (int i = first; i <= last; ++i) top = std::max(top, CaseNumber(cases[i]));
  const size_t numbers = static_cast<size_t>(top) + 1;
  if (orders.position.size() < numbers) {
    orders.position.resize(numbers);
    orders.outcome.resize(numbers);
  }
  if (orders.spare.size() < positions) orders.spare.resize(positions);
  int shift = 0;
  while ((int64_t{1} << shift) <= top) ++shift;

  orders.list_of.assign(static_cast<size_t>(problem.AttributeCount) + 1, -1);
  int lists = 0;
  for (int a = 1; a <= problem.AttributeCount; ++a) {
    if (IsUsable(problem, a) && IsContinuousAttribute(problem.attributes[a])) orders.list_of[a] = lists++;
  }
  orders.lists.resize(static_cast<size_t>(lists));

  const size_t n = static_cast<size_t>(last - first + 1);
  std::vector<uint64_t> keys(n), buffer;
  for (int a = 1; a <= problem.AttributeCount; ++a) {
    if (orders.list_of[a] < 0) continue;
    std::vector<int32_t>& list = orders.lists[orders.list_of[a]];
    if (list.size() < positions) list.resize(positions);
    const Attribute& attribute = problem.attributes[a];
    const bool check = attribute.has_unknown || attribute.has_not_applicable;
    int apart = 0;
    size_t known = 0;
    for (int i = first; i <= last; ++i) {
      if (i + RecordsAhead <= last) __builtin_prefetch(cases[i + RecordsAhead] + a);
      const Case c = cases[i];
      const AttValue value = c[a];
      if (check && (IsUnknown(value) || IsNotApplicable(value))) {
        list[first + apart++] = CaseNumber(c);
      } else {
        keys[known++] = static_cast<uint64_t>(OrderedBits(value.continuous)) << shift |
                        static_cast<uint32_t>(CaseNumber(c));
      }
    }
    RadixSort(keys, known, buffer, 32 + shift);
    const uint64_t mask = (uint64_t{1} << shift) - 1;
    int32_t* out = list.data() + first + apart;
    for (size_t k = 0; k < known; ++k) out[k] = static_cast<int32_t>(keys[k] & mask);
  }
}

}  // namespace

bool HoldCaseOrders(const GrowContext& ctx, int first, int last) {
  CaseOrders& orders = ctx.tables.orders;
  const bool handed = orders.ready && orders.ready_first == first && orders.ready_last == last;
  orders.ready = false;
  orders.held = false;
  if (ctx.options.PlainEngine) return false;
  if (!handed) FindCaseOrders(ctx, first, last);
  orders.held = true;
  orders.held_first = first;
  orders.held_last = last;
  return true;
}

const int32_t* CaseOrderOf(const GrowContext& ctx, int att) {
  const CaseOrders& orders = ctx.tables.orders;
  if (!orders.held || att >= static_cast<int>(orders.list_of.size()) || orders.list_of[att] < 0)
    return nullptr;
  return orders.lists[orders.list_of[att]].data();
}

void ReleaseCaseOrders(CaseOrders& orders) { orders = CaseOrders(); }

OrdersDivision::OrdersDivision(const GrowContext& ctx, const TreeNode& node, bool outcomes, int first0,
                               int first, int missing, int last)
    : ctx_(ctx), missing_(missing), last_(last) {
  CaseOrders& orders = ctx.tables.orders;
  active_ = orders.held && orders.held_first == first0 && orders.held_last == last && outcomes &&
            node.forks < AsideOutcome;
  orders.held = false;
  if (!active_) return;
  unknown_.resize(orders.lists.size());
  before_.resize(orders.lists.size());
  for (size_t k = 0; k < orders.lists.size(); ++k) {
    unknown_[k].resize(static_cast<size_t>(missing));
    before_[k].resize(static_cast<size_t>(missing));
  }
  if (first == first0) return;  // the unknown cases are taken from the lists with the first branch

  // Cases set aside: marked, and left out of every list, which closes up
  // behind the room they and the unknown cases leave (from the end
  // backwards, so that nothing is overwritten before it is read).
  uint8_t* outcome = orders.outcome.data();
  const Case* cases = ctx.problem.cases.data();
  for (int i = first0; i < first; ++i) outcome[CaseNumber(cases[i])] = AsideOutcome;
  const int rest = last - (first + missing) + 1;
  for (size_t k = 0; k < orders.lists.size(); ++k) {
    int32_t* list = orders.lists[k].data();
    int32_t* unknown = unknown_[k].data();
    int32_t* before = before_[k].data();
    int u = missing;
    int w = last;
    for (int i = last; i >= first0; --i) {
      const int32_t number = list[i];
      const uint8_t o = outcome[number];
      if (o == 0) {
        --u;
        unknown[u] = number;
        before[u] = rest - (last - w);
      } else if (o != AsideOutcome) {
        list[w--] = number;
      }
    }
  }
  apart_ = true;
}

void OrdersDivision::PrepareBranch(int v, int first, int e) {
  if (!active_) return;
  CaseOrders& orders = ctx_.tables.orders;
  const uint8_t* outcome = orders.outcome.data();
  const int missing = missing_;
  const int last = last_;
  int32_t* spare = orders.spare.data();
  for (size_t k = 0; k < orders.lists.size(); ++k) {
    int32_t* list = orders.lists[k].data();
    int32_t* unknown = unknown_[k].data();
    int32_t* before = before_[k].data();
    // The branch's cases and the unknown ones, in list order, written from
    // `first` on (each write lands at or before the next read); the cases
    // of later branches go to the spare list, in turn, and then behind.
    int w = first;
    int out = 0;
    if (!apart_) {
      // The first branch reads the node's own lists, the unknown cases
      // among the rest, and takes them apart on the way.
      int u = 0;
      for (int i = first; i <= last; ++i) {
        if (i + RecordsAhead <= last) __builtin_prefetch(&outcome[list[i + RecordsAhead]]);
        const int32_t number = list[i];
        const uint8_t o = outcome[number];
        if (o == 0) {
          unknown[u] = number;
          before[u++] = out;
        }
        // Both places are written and one kept: which it is cannot be
        // guessed.
        const int in = o == v || o == 0;
        list[w] = number;
        spare[out] = number;
        w += in;
        out += 1 - in;
      }
    } else {
      const int start = first + missing;  // the cases not yet grown on
      const int rest = last - start + 1;
      int j = 0;
      for (int r = 0; r < rest; ++r) {
        for (; j < missing && before[j] == r; ++j) {
          before[j] = out;
          list[w++] = unknown[j];
        }
        const int i = start + r;
        if (i + RecordsAhead <= last) __builtin_prefetch(&outcome[list[i + RecordsAhead]]);
        const int32_t number = list[i];
        const int in = outcome[number] == v;
        list[w] = number;
        spare[out] = number;
        w += in;
        out += 1 - in;
      }
      for (; j < missing; ++j) {
        before[j] = out;
        list[w++] = unknown[j];
      }
    }
    std::memcpy(list + e + 1, spare, sizeof(int32_t) * static_cast<size_t>(out));
  }
  apart_ = true;
  orders.ready = true;
  orders.ready_first = first;
  orders.ready_last = e;
}

}  // namespace trevik
