#include "tree/case_orders.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "tree/grow.h"
#include "tree/grow_context.h"
#include "tree/value_order.h"
#include "tree/worker_pool.h"

namespace trevik {
namespace {

// The outcome that marks a case set aside for the rest of a subtree; tests
// with this many branches or more keep no orders for their branches.
constexpr uint8_t AsideOutcome = 254;

// Lists of nodes this large are found or divided side by side (smaller
// ones would cost more to hand out than they save).
constexpr int SideBySideMin = 1 << 13;
// The sorts that find the lists side by side take this much scratch at most.
constexpr size_t FindScratchMax = size_t{32} << 20;
// Tests with this many branches or more group their lists' cases by outcome
// once, rather than reading every case left for each branch.
constexpr int ManyBranches = 4;

// Finds the list of `att` (list k) over cases first .. last.
void FindList(const GrowContext& ctx, int k, int att, int first, int last, std::vector<uint64_t>& keys,
              std::vector<uint64_t>& buffer) {
  const Problem& problem = ctx.problem;
  CaseOrders& orders = ctx.tables.orders;
  const Case* cases = problem.cases.data();
  std::vector<uint32_t>& list = orders.lists[k];
  std::vector<uint8_t>& status = orders.status[k];
  const Attribute& attribute = problem.attributes[att];
  const bool check = attribute.has_unknown || attribute.has_not_applicable;
  if (!check) status.clear();

  int32_t top = 0;
  for (int i = first; i <= last; ++i) top = std::max(top, CaseNumber(cases[i]));
  const int number_bits = NumberBits(top);
  const size_t n = static_cast<size_t>(last - first + 1);
  if (keys.size() < n) keys.resize(n);
  int apart = 0;
  size_t known = 0;
  for (int i = first; i <= last; ++i) {
    if (i + RecordsAhead <= last) __builtin_prefetch(cases[i + RecordsAhead] + att);
    const Case c = cases[i];
    const AttValue value = c[att];
    const uint32_t number = static_cast<uint32_t>(CaseNumber(c));
    ValueStatus s = ValueStatus::Known;
    if (check && IsUnknown(value)) {
      s = ValueStatus::Unknown;
    } else if (check && IsNotApplicable(value)) {
      s = ValueStatus::NotApplicable;
    }
    if (check) {
      uint8_t& byte = status[number >> 2];
      const int shift = 2 * (number & 3);
      byte = static_cast<uint8_t>((byte & ~(3 << shift)) | (static_cast<int>(s) << shift));
    }
    if (s != ValueStatus::Known) {
      list[first + apart++] = number | ApartBit;
    } else {
      keys[known++] = OrderKey(value.continuous, CaseNumber(c), number_bits);
    }
  }
  SortKeys(keys, known, 32 + number_bits, buffer);
  const uint64_t mask = (uint64_t{1} << number_bits) - 1;
  uint32_t* out = list.data() + first + apart;
  for (size_t j = 0; j < known; ++j) {
    const bool rises = j == 0 || (keys[j] >> number_bits) != (keys[j - 1] >> number_bits);
    out[j] = static_cast<uint32_t>(keys[j] & mask) | (rises ? NewValueBit : 0);
  }
}

// Finds the lists of cases first .. last: for each usable continuous
// attribute, the unknown and N/A cases, then the rest by value and number;
// and the cases' weights and classes by number.
void FindCaseOrders(const GrowContext& ctx, int first, int last) {
  const Problem& problem = ctx.problem;
  CaseOrders& orders = ctx.tables.orders;
  const Case* cases = problem.cases.data();
  const size_t positions = problem.cases.size();

  int32_t top = 0;
  for (int i = first; i <= last; ++i) top = std::max(top, CaseNumber(cases[i]));
  const size_t numbers = static_cast<size_t>(top) + 1;
  if (orders.info.size() < numbers) {
    orders.info.resize(numbers);
    orders.case_of.resize(numbers);
    orders.outcome.resize(numbers);
  }
  for (int i = first; i <= last; ++i) {
    const Case c = cases[i];
    orders.info[CaseNumber(c)] = SortInfo{CaseWeight(c), CaseClass(c)};
    orders.case_of[CaseNumber(c)] = c;
  }

  orders.list_of.assign(static_cast<size_t>(problem.AttributeCount) + 1, -1);
  orders.atts.clear();
  for (int a = 1; a <= problem.AttributeCount; ++a) {
    if (IsUsable(problem, a) && IsContinuousAttribute(problem.attributes[a])) {
      orders.list_of[a] = static_cast<int>(orders.atts.size());
      orders.atts.push_back(a);
    }
  }
  const int lists = static_cast<int>(orders.atts.size());
  orders.lists.resize(static_cast<size_t>(lists));
  orders.status.resize(static_cast<size_t>(lists));
  for (int k = 0; k < lists; ++k) {
    if (orders.lists[k].size() < positions) orders.lists[k].resize(positions);
    const Attribute& attribute = problem.attributes[orders.atts[k]];
    if ((attribute.has_unknown || attribute.has_not_applicable) &&
        orders.status[k].size() < numbers / 4 + 1) {
      orders.status[k].resize(numbers / 4 + 1);
    }
  }

  const size_t n = static_cast<size_t>(last - first + 1);
  WorkerPool* pool = n >= static_cast<size_t>(SideBySideMin) ? PoolOf(ctx) : nullptr;
  const int side_by_side =
      pool ? static_cast<int>(std::clamp<size_t>(FindScratchMax / (16 * n), 1, pool->Threads())) : 1;
  WorkerPool::Group group(side_by_side > 1 ? pool : nullptr);
  for (int t = 0; t < side_by_side; ++t) {
    group.Run([&ctx, &orders, t, side_by_side, lists, first, last] {
      std::vector<uint64_t> keys, buffer;
      for (int k = t; k < lists; k += side_by_side)
        FindList(ctx, k, orders.atts[k], first, last, keys, buffer);
    });
  }
  group.Wait();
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

void DropCaseOrders(const GrowContext& ctx) { ctx.tables.orders.held = false; }

void ReleaseCaseOrders(CaseOrders& orders) { orders = CaseOrders(); }

OrdersDivision::OrdersDivision(const GrowContext& ctx, const TreeNode& node, bool outcomes, int first0,
                               int first, int missing, int last)
    : ctx_(ctx), missing_(missing), last_(last), forks_(node.forks) {
  CaseOrders& orders = ctx.tables.orders;
  active_ = orders.held && orders.held_first == first0 && orders.held_last == last && outcomes &&
            node.forks < AsideOutcome;
  orders.held = false;
  if (!active_) return;
  const size_t lists = orders.lists.size();
  unknown_.resize(lists);
  before_.resize(lists);
  for (size_t k = 0; k < lists; ++k) {
    unknown_[k].resize(static_cast<size_t>(missing));
    before_[k].resize(static_cast<size_t>(missing));
  }
  if (first == first0) return;  // the unknown cases are taken from the lists with the first branch

  // Cases set aside: marked, and left out of every list, which closes up
  // behind the room they and the unknown cases leave (from the end
  // backwards, so that nothing is overwritten before it is read). A case
  // left out passes its rise on to the next case kept.
  uint8_t* outcome = orders.outcome.data();
  const Case* cases = ctx.problem.cases.data();
  for (int i = first0; i < first; ++i) outcome[CaseNumber(cases[i])] = AsideOutcome;
  const int rest = last - (first + missing) + 1;
  for (size_t k = 0; k < lists; ++k) {
    uint32_t* list = orders.lists[k].data();
    uint32_t* unknown = unknown_[k].data();
    int32_t* before = before_[k].data();
    uint32_t* kept = nullptr;  // the last case kept, the next in list order
    int u = missing;
    int w = last;
    for (int i = last; i >= first0; --i) {
      const uint32_t entry = list[i];
      const uint8_t o = outcome[EntryIndex(entry)];
      if (o == AsideOutcome) {
        if (kept) *kept |= entry & NewValueBit;
        continue;
      }
      if (o == 0) {
        --u;
        unknown[u] = entry;
        before[u] = rest - (last - w);
        kept = &unknown[u];
      } else {
        list[w] = entry;
        kept = &list[w];
        --w;
      }
    }
  }
  apart_ = true;
}

void OrdersDivision::Prepare(int k, int v, int first, int e, std::vector<uint32_t>& spare_list) {
  CaseOrders& orders = ctx_.tables.orders;
  const uint8_t* outcome = orders.outcome.data();
  const int missing = missing_;
  const int last = last_;
  if (spare_list.size() < static_cast<size_t>(last - first + 1)) spare_list.resize(last - first + 1);
  uint32_t* spare = spare_list.data();
  uint32_t* list = orders.lists[k].data();
  uint32_t* unknown = unknown_[k].data();
  int32_t* before = before_[k].data();
  // The cases left are the unknown ones and the rest, in list order: the
  // branch takes the unknown ones and its own (written from `first` on;
  // each write lands at or before the next read), the rest keeps the
  // unknown ones and the others (to the spare list, then behind). Each
  // keeps its rises: a case passes its rise on to the next case of a part
  // it is not in.
  int w = first;
  int out = 0;
  uint32_t branch_rise = 0;
  uint32_t rest_rise = 0;
  const int rest = last - first - (apart_ ? missing : 0) + 1 - (apart_ ? 0 : missing);
  if (e - first + 1 == missing + rest) {
    // Every case left goes down this branch: no other branch follows with
    // cases of its own, so the rest is not kept.
    if (!apart_ || missing == 0) return;  // the lists hold the branch's cases as they stand
    const int start = first + missing;
    int b = 0;
    for (int j = 0; j < missing; ++j) {
      const int until = before[j];
      std::memmove(list + w, list + start + b, sizeof(uint32_t) * static_cast<size_t>(until - b));
      w += until - b;
      b = until;
      list[w++] = unknown[j];
    }
    std::memmove(list + w, list + start + b, sizeof(uint32_t) * static_cast<size_t>(rest - b));
    return;
  }
  if (!apart_) {
    // The first branch reads the node's own lists, the unknown cases among
    // the rest, and takes them apart on the way.
    int u = 0;
    for (int i = first; i <= last; ++i) {
      if (i + RecordsAhead <= last) __builtin_prefetch(&outcome[EntryIndex(list[i + RecordsAhead])]);
      const uint32_t entry = list[i];
      const uint8_t o = outcome[EntryIndex(entry)];
      const uint32_t rise = entry & NewValueBit;
      if (o == 0) {
        unknown[u] = entry | rest_rise;
        before[u++] = out;
        list[w++] = entry | branch_rise;
        branch_rise = rest_rise = 0;
        continue;
      }
      // Both places are written and one kept: which it is cannot be
      // guessed.
      const uint32_t in = o == v;
      list[w] = entry | branch_rise;
      spare[out] = entry | rest_rise;
      w += in;
      out += 1 - in;
      branch_rise = in ? 0 : branch_rise | rise;
      rest_rise = in ? rest_rise | rise : 0;
    }
  } else {
    const int start = first + missing;  // the cases not yet grown on
    int j = 0;
    for (int r = 0; r < rest; ++r) {
      for (; j < missing && before[j] == r; ++j) {
        const uint32_t entry = unknown[j];
        before[j] = out;
        unknown[j] = entry | rest_rise;
        list[w++] = entry | branch_rise;
        branch_rise = rest_rise = 0;
      }
      const int i = start + r;
      if (i + RecordsAhead <= last) __builtin_prefetch(&outcome[EntryIndex(list[i + RecordsAhead])]);
      const uint32_t entry = list[i];
      const uint32_t rise = entry & NewValueBit;
      const uint32_t in = outcome[EntryIndex(entry)] == v;
      list[w] = entry | branch_rise;
      spare[out] = entry | rest_rise;
      w += in;
      out += 1 - in;
      branch_rise = in ? 0 : branch_rise | rise;
      rest_rise = in ? rest_rise | rise : 0;
    }
    for (; j < missing; ++j) {
      const uint32_t entry = unknown[j];
      before[j] = out;
      unknown[j] = entry | rest_rise;
      list[w++] = entry | branch_rise;
      branch_rise = rest_rise = 0;
    }
  }
  std::memcpy(list + e + 1, spare, sizeof(uint32_t) * static_cast<size_t>(out));
}

void OrdersDivision::Group(int k, int first, std::vector<uint32_t>& spare_list) {
  CaseOrders& orders = ctx_.tables.orders;
  const uint8_t* outcome = orders.outcome.data();
  const int missing = missing_;
  const int last = last_;
  const size_t stride = static_cast<size_t>(forks_) + 1;
  if (spare_list.size() < static_cast<size_t>(last - first + 1)) spare_list.resize(last - first + 1);
  uint32_t* spare = spare_list.data();
  uint32_t* list = orders.lists[k].data();
  uint32_t* unknown = unknown_[k].data();
  std::vector<uint32_t>& ahead_list = ahead_of_[k];
  ahead_list.resize(static_cast<size_t>(missing) * stride);
  uint32_t* ahead = ahead_list.data();
  const int* start = group_start_.data();
  std::vector<int> fill(stride, 0);
  // A case rises within its group (and the unknown cases) when a case
  // rose since the group's last case: the one it follows there.
  std::vector<int> last_at(stride, -1);
  int rose_at = -1;
  int at = 0;  // walk position
  int u = 0;
  const auto take_unknown = [&](uint32_t entry) {
    if (entry & NewValueBit) rose_at = at;
    uint32_t* row = ahead + static_cast<size_t>(u) * stride;
    for (size_t b = 1; b < stride; ++b) {
      row[b] = static_cast<uint32_t>(fill[b]) | (rose_at > last_at[b] ? NewValueBit : 0);
      last_at[b] = at;
    }
    unknown[u++] = entry & ~NewValueBit;
    ++at;
  };
  const auto take_known = [&](uint32_t entry, uint8_t o) {
    if (entry & NewValueBit) rose_at = at;
    const uint32_t rise = rose_at > last_at[o] ? NewValueBit : 0;
    last_at[o] = at;
    spare[start[o] - (first + missing) + fill[o]++] = (entry & ~NewValueBit) | rise;
    ++at;
  };
  if (!apart_) {
    for (int i = first; i <= last; ++i) {
      if (i + RecordsAhead <= last) __builtin_prefetch(&outcome[EntryIndex(list[i + RecordsAhead])]);
      const uint32_t entry = list[i];
      const uint8_t o = outcome[EntryIndex(entry)];
      if (o == 0) {
        take_unknown(entry);
      } else {
        take_known(entry, o);
      }
    }
  } else {
    // The unknown cases are out of the list already: merged back in by
    // their places among the rest.
    const std::vector<uint32_t> unknown_before(unknown, unknown + missing);
    const int32_t* before = before_[k].data();
    const int begin = first + missing;
    const int rest = last - begin + 1;
    int j = 0;
    for (int r = 0; r < rest; ++r) {
      for (; j < missing && before[j] == r; ++j) take_unknown(unknown_before[j]);
      const int i = begin + r;
      if (i + RecordsAhead <= last) __builtin_prefetch(&outcome[EntryIndex(list[i + RecordsAhead])]);
      const uint32_t entry = list[i];
      take_known(entry, outcome[EntryIndex(entry)]);
    }
    for (; j < missing; ++j) take_unknown(unknown_before[j]);
  }
  std::memcpy(list + first + missing, spare,
              sizeof(uint32_t) * static_cast<size_t>(last - first - missing + 1));
}

void OrdersDivision::TakeGroup(int k, int v, int first) const {
  // Writes land at or before the group's cases still to be read.
  CaseOrders& orders = ctx_.tables.orders;
  const size_t stride = static_cast<size_t>(forks_) + 1;
  uint32_t* list = orders.lists[k].data();
  const uint32_t* unknown = unknown_[k].data();
  const uint32_t* ahead = ahead_of_[k].data();
  const uint32_t* group = list + group_start_[v];
  const int size = group_size_[v];
  int w = first;
  int b = 0;
  for (int j = 0; j < missing_; ++j) {
    const uint32_t a = ahead[static_cast<size_t>(j) * stride + v];
    const int until = static_cast<int>(a & ~NewValueBit);
    std::memmove(list + w, group + b, sizeof(uint32_t) * static_cast<size_t>(until - b));
    w += until - b;
    b = until;
    list[w++] = unknown[j] | (a & NewValueBit);
  }
  std::memmove(list + w, group + b, sizeof(uint32_t) * static_cast<size_t>(size - b));
}

// Runs each(list, spare) for every order list, side by side over the pool at
// a large node; each thread works with a spare buffer of its own.
template <typename Each>
void OrdersDivision::ForEachList(int first, const Each& each) {
  CaseOrders& orders = ctx_.tables.orders;
  const int lists = static_cast<int>(orders.lists.size());
  WorkerPool* pool = last_ - first + 1 >= SideBySideMin ? PoolOf(ctx_) : nullptr;
  const int side_by_side = pool ? std::min(pool->Threads(), lists) : 1;
  if (orders.spares.size() < static_cast<size_t>(std::max(side_by_side, 1)))
    orders.spares.resize(side_by_side);
  WorkerPool::Group group(side_by_side > 1 ? pool : nullptr);
  for (int t = 0; t < side_by_side; ++t) {
    group.Run([&orders, &each, t, side_by_side, lists] {
      for (int k = t; k < lists; k += side_by_side) each(k, orders.spares[t]);
    });
  }
  group.Wait();
}

void OrdersDivision::PrepareBranch(int v, int first, int e) {
  if (!active_) return;
  CaseOrders& orders = ctx_.tables.orders;
  const int lists = static_cast<int>(orders.lists.size());
  if (forks_ >= ManyBranches && lists > 0) {
    const bool group_now = !grouped_;
    if (group_now) {
      // The groups' sizes, from the cases of the first list.
      group_size_.assign(static_cast<size_t>(forks_) + 1, 0);
      group_start_.assign(static_cast<size_t>(forks_) + 1, 0);
      ahead_of_.resize(static_cast<size_t>(lists));
      const uint8_t* outcome = orders.outcome.data();
      const uint32_t* list = orders.lists[0].data();
      for (int i = apart_ ? first + missing_ : first; i <= last_; ++i) {
        if (i + RecordsAhead <= last_) __builtin_prefetch(&outcome[EntryIndex(list[i + RecordsAhead])]);
        ++group_size_[outcome[EntryIndex(list[i])]];
      }
      group_size_[0] = 0;
      int at = first + missing_;
      for (int b = 1; b <= forks_; ++b) {
        group_start_[b] = at;
        at += group_size_[b];
      }
      grouped_ = true;
    }
    ForEachList(first, [this, v, first, group_now](int k, std::vector<uint32_t>& spare) {
      if (group_now) Group(k, first, spare);
      TakeGroup(k, v, first);
    });
    orders.ready = true;
    orders.ready_first = first;
    orders.ready_last = e;
    return;
  }
  ForEachList(first,
              [this, v, first, e](int k, std::vector<uint32_t>& spare) { Prepare(k, v, first, e, spare); });
  apart_ = true;
  orders.ready = true;
  orders.ready_first = first;
  orders.ready_last = e;
}

void OrdersDivision::WeightsChanged(int first, int last) {
  CaseOrders& orders = ctx_.tables.orders;
  // The tables reach as far as the numbers of the cases last found orders
  // for (pruning regrows a raised branch without the root's): a case beyond
  // them has no entry, and gets one when orders are found for it.
  const size_t numbers = orders.info.size();
  const Case* cases = ctx_.problem.cases.data();
  for (int i = first; i <= last; ++i) {
    const size_t number = static_cast<size_t>(CaseNumber(cases[i]));
    if (number < numbers) orders.info[number].weight = CaseWeight(cases[i]);
  }
}

}  // namespace trevik
