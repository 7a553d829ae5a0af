#include "tree/continuous.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "run/job_state.h"
#include "tree/grow.h"
#include "tree/info.h"

namespace trevik {
namespace {

double Log2(double x) { return std::log(x) * 1.4426950408889634; }

float Value(Case c, int att) { return c[att].continuous; }

// The sorted keys of a range with the weight and class of each key's case.
struct Sorted {
  const SortKey* key;
  const SortInfo* info;

  float value(int i) const { return key[i].value; }
  const SortInfo& of(int i) const { return info[key[i].position]; }
};

// The class shared by the cases from..to (stepping by `step`) that have
// the same value as case `from`; 0 when they differ.
int GroupClass(const Sorted& r, int from, int to, int step) {
  const float value = r.value(from);
  const int group_class = r.of(from).case_class;
  for (int i = from + step; step > 0 ? i <= to : i >= to; i += step) {
    if (r.value(i) != value) break;
    if (r.of(i).case_class != group_class) return 0;
  }
  return group_class;
}

// True when a cut may go between cases p and p + 1: there is a case
// p + 1 within the range and its value is higher.
bool BoundaryAfter(const Sorted& r, int p, int last) {
  return p + 1 <= last && r.value(p + 1) > r.value(p);
}

// Moves case p from the high side (tally row 3) to the low side (row 2).
void MoveToLowSide(std::vector<std::vector<float>>& tally, const SortInfo& info, double& low) {
  const float w = info.weight;
  low += w;
  tally[2][info.case_class] += w;
  tally[3][info.case_class] -= w;
}

// WeightedEntropy of one tally row, class by class in the same order and
// with the same sums, but keeping each e log2 e term for as long as its
// entry is unchanged: between two cuts of a scan only a few classes move.
class RowEntropy {
 public:
  explicit RowEntropy(int class_count)
      : entry_(static_cast<size_t>(class_count) + 1, std::numeric_limits<float>::quiet_NaN()),
        term_(static_cast<size_t>(class_count) + 1, 0.0) {}

  double Of(const std::vector<float>& row) {
    double total = 0;
    double sum = 0;
    for (size_t k = 1; k < entry_.size(); ++k) {
      const float e = row[k];
      total += e;
      if (e > 0) {
        if (!(e == entry_[k])) {
          entry_[k] = e;
          term_[k] = static_cast<double>(e) * Log2(e);
        }
        sum += term_[k];
      }
    }
    return total > 0 ? total * Log2(total) - sum : 0 - sum;
  }

 private:
  std::vector<float> entry_;  // [1 .. ClassCount] the entries the terms belong to
  std::vector<double> term_;
};

// The three-way partition of keys first .. last around `pivot` in one pass
// from both ends: a key below the pivot is swapped to the front of the
// equal ones, a key above it is swapped with the last unvisited key, which is
// visited next. Sets lt and gt so that first .. lt - 1 are below the pivot
// and gt + 1 .. last above it.
void PartitionStepByStep(SortKey* r, int first, int last, float pivot, int& lt, int& gt) {
  lt = first;      // r[first .. lt - 1] < pivot
  int i = first;   // r[lt .. i - 1] == pivot
  gt = last;       // r[gt + 1 .. last] > pivot
  while (i <= gt) {
    const float v = r[i].value;
    if (v < pivot) {
      std::swap(r[lt++], r[i++]);
    } else if (v > pivot) {
      std::swap(r[i], r[gt--]);
    } else {
      ++i;
    }
  }
}

// Counts the keys above and below the pivot (NaN is neither).
int CountAbove(const SortKey* a, int n, float pivot, int& below) {
  int above = 0;
  below = 0;
  int k = 0;
#if defined(__SSE2__)
  // The number of set bits of each 4-bit mask, four bits per mask.
  constexpr uint64_t bit_counts = 0x4332322132212110ull;
  const __m128 p = _mm_set1_ps(pivot);
  for (; k + 4 <= n; k += 4) {
    const __m128 low = _mm_loadu_ps(reinterpret_cast<const float*>(a + k));
    const __m128 high = _mm_loadu_ps(reinterpret_cast<const float*>(a + k + 2));
    const __m128 values = _mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0));
    above += static_cast<int>((bit_counts >> (4 * _mm_movemask_ps(_mm_cmpgt_ps(values, p)))) & 0xF);
    below += static_cast<int>((bit_counts >> (4 * _mm_movemask_ps(_mm_cmplt_ps(values, p)))) & 0xF);
  }
#endif
  for (; k < n; ++k) {
    above += a[k].value > pivot;
    below += a[k].value < pivot;
  }
  return above;
}

struct EqualKey {
  SortKey key;
  int low;  // keys below the pivot placed before it
};

// Tables as long as the keys, for the partitions in passes of any thread.
struct PassTables {
  SortKey* out;    // the arrangement
  int32_t* back;   // [first] n, then the positions of the back keys not above the pivot
};

// What one thread's partitions in passes keep for themselves.
struct PassScratch {
  std::vector<EqualKey> equal;  // keys equal to the pivot, in the order the partition reaches them
  std::vector<SortKey> queue;   // twice as long as equal
};

thread_local PassScratch pass_scratch;

// The arrangement PartitionStepByStep makes, found in passes whose branches
// do not depend on how keys compare with the pivot (except for the rare keys
// equal to it). With m keys not above the pivot, the step-by-step loop
// visits positions 0 .. m - 1 from the front and m .. n - 1 from the back:
// - each front key above the pivot changes places with the next back key
//   that is not, and lands one place below the back key before that (the
//   first at n - 1); the back keys above the pivot move down one place,
//   except the key at m, which lands as the next front one would;
// - the keys not above, in the order of the places they fill, go below
//   the pivot in that order, or join the equal ones, a queue that each
//   later key below the pivot rotates by one.
void PartitionInPasses(SortKey* r, int first, int last, float pivot, const PassTables& tables, int& lt, int& gt) {
  const int n = last - first + 1;
  SortKey* a = r + first;
  int below;
  const int m = n - CountAbove(a, n, pivot, below);
  // Many keys equal to the pivot would make the queue long and its scratch
  // large; the step-by-step loop takes them at no cost in memory.
  if (8 * (m - below) > n) {
    PartitionStepByStep(r, first, last, pivot, lt, gt);
    return;
  }
  PassScratch& s = pass_scratch;
  SortKey* out = tables.out + first;
  // At most n / 2 + 2 entries: the back keys not above the pivot are no
  // more than the keys not above (m) nor the back keys (n - m).
  int32_t* back = tables.back + first;

  back[0] = n;
  int j = 1;
  for (int b = n - 1; b > m; --b) {
    const SortKey x = a[b];
    out[b - 1] = x;  // overwritten by a front key if x is not above
    back[j] = b;
    j += !(x.value > pivot);
  }
  if (m < n) {
    back[j] = m;
    j += !(a[m].value > pivot);
  }
  back[j] = n - 1;  // read ahead, never used: any key of the range

  s.equal.clear();
  int low = 0;
  int k = 0;  // front keys above the pivot so far
  for (int i = 0; i < m; ++i) {
    const SortKey x = a[i];
    const int above = x.value > pivot;
    const SortKey y = a[back[k + 1]];
    const int to = back[k] - 1;
    uint64_t xbits, ybits;
    std::memcpy(&xbits, &x, sizeof xbits);
    std::memcpy(&ybits, &y, sizeof ybits);
    const uint64_t select = 0 - static_cast<uint64_t>(above);
    const uint64_t tbits = (ybits & select) | (xbits & ~select);
    SortKey t;
    std::memcpy(&t, &tbits, sizeof t);
    const int to_mask = -above;
    out[(to & to_mask) | (low & ~to_mask)] = x;  // when not above, t is x and goes there too
    k += above;
    out[low] = t;  // overwritten later if t is equal to the pivot
    if (__builtin_expect(!(t.value < pivot), 0)) {
      s.equal.push_back(EqualKey{t, low});
    } else {
      ++low;
    }
  }
  if (m < n && a[m].value > pivot) out[back[k] - 1] = a[m];

  // The equal keys: each joins the back of the queue; each key below the
  // pivot that comes after them moves the front one to the back.
  const size_t equal_count = s.equal.size();
  if (equal_count > 0) {
    // The queue is queue[head .. tail - 1]; turning moves keys from its
    // front to its back, and it is moved to the start when that would
    // overrun.
    if (s.queue.size() < 2 * equal_count) s.queue.resize(2 * equal_count);
    SortKey* queue = s.queue.data();
    size_t head = 0;
    size_t tail = 0;
    for (size_t e = 0; e <= equal_count; ++e) {
      const size_t size = tail - head;
      if (size > 0) {
        const int until = e < equal_count ? s.equal[e].low : low;
        const size_t turns = static_cast<size_t>(until - s.equal[e - 1].low) % size;
        if (tail + turns + 1 > s.queue.size()) {  // room for the turns and the next key
          std::memmove(queue, queue + head, size * sizeof(SortKey));
          head = 0;
          tail = size;
        }
        std::memcpy(queue + tail, queue + head, turns * sizeof(SortKey));
        head += turns;
        tail += turns;
      }
      if (e < equal_count) queue[tail++] = s.equal[e].key;
    }
    std::memcpy(out + low, queue + head, equal_count * sizeof(SortKey));
  }
  std::memcpy(a, out, sizeof(SortKey) * static_cast<size_t>(n));
  lt = first + low;
  gt = first + m - 1;
}

// Ranges this long are partitioned in passes: shorter ones are cheaper step
// by step. Longer ones than measured (a set of 1,000,000 cases) are left
// step by step too.
constexpr int PassesMin = 48;
constexpr int PassesMax = 1 << 21;

// Ranges at least this long may be sorted by another thread.
constexpr int ParallelSortMin = 1 << 11;

}  // namespace

// The ascending order of a whole range, found by a radix sort before the
// quicksort starts. A part the quicksort reaches that holds no two equal
// values can end in one order only, so it is copied from here instead of
// being partitioned further. Parts with equal values are partitioned as
// ever: where equal values end depends on the partition steps.
struct SortGuide {
  const SortKey* sorted;  // [k - base], ascending; equal values in any order
  const int32_t* pairs;   // [k - base]: equal neighbours among sorted[base .. k]
  int base;

  bool AllDistinct(int first, int last) const { return pairs[last - base] == pairs[first - base]; }
  const SortKey* At(int k) const { return sorted + (k - base); }
};

// Threads that take over parts of a sort. The two parts a partition leaves
// are disjoint, so which thread sorts a part, and when, changes nothing.
// A thread that waits for the parts it handed out sorts waiting parts
// meanwhile, so no wait can block the pool.
class SortPool {
 public:
  explicit SortPool(int workers) {
    try {
      for (int w = 0; w < workers; ++w) threads_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      // Fewer threads to be had: the waiting threads sort the rest.
    }
  }

  ~SortPool() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    work_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  // Queues keys first .. last for whichever thread is free, counting it in
  // `open` (guarded by the pool); false when there is no room.
  bool HandOut(SortKey* r, int first, int last, const SortGuide* guide, const PassTables& passes, int& open) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      try {
        parts_.push_back(Part{r, first, last, guide, passes, &open});
      } catch (const std::bad_alloc&) {
        return false;
      }
      ++open;
    }
    work_.notify_one();
    return true;
  }

  // Returns once every part counted in `open` is sorted.
  void WaitFor(const int& open) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (open > 0) {
      if (!SortOne(lock)) done_.wait(lock);
    }
  }

 private:
  struct Part {
    SortKey* r;
    int first;
    int last;
    const SortGuide* guide;
    PassTables passes;
    int* open;  // the hander's count
  };

  bool SortOne(std::unique_lock<std::mutex>& lock);

  void Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      if (SortOne(lock)) continue;
      if (quit_) return;
      work_.wait(lock);
    }
  }

  std::mutex mutex_;
  std::condition_variable work_;  // a part is waiting, or the pool closes
  std::condition_variable done_;  // some thread's parts are all sorted
  std::deque<Part> parts_;
  bool quit_ = false;
  std::vector<std::thread> threads_;
};

namespace {

// Quicksort of keys first .. last by value, with the middle key as pivot
// and a three-way partition (below, equal to, above the pivot, in one pass
// from both ends as in Dijkstra's scheme). Which of several equal values ends
// where depends on exactly these steps, and later float sums depend on that
// order: any change to a partition changes results. The shorter part is
// sorted first, by recursion (so the recursion stays shallow) or, when it is
// long and there is a pool, by whichever of its threads is free; the longer
// one by iteration. With a guide, a part without equal values is copied
// from it: it can end in one order only.
void SortKeys(SortKey* r, int first, int last, SortPool* pool, const SortGuide* guide, const PassTables& passes) {
  int open = 0;  // parts handed to the pool and not yet sorted; guarded by the pool
  bool handed_any = false;
  while (first < last) {
    if (guide && guide->AllDistinct(first, last)) {
      std::copy(guide->At(first), guide->At(last) + 1, r + first);
      break;
    }
    const float pivot = r[(first + last) / 2].value;
    int lt, gt;
    const int n = last - first + 1;
    if (n >= PassesMin && n <= PassesMax) {
      PartitionInPasses(r, first, last, pivot, passes, lt, gt);
    } else {
      PartitionStepByStep(r, first, last, pivot, lt, gt);
    }
    int short_first = first, short_last = lt - 1;
    int long_first = gt + 1, long_last = last;
    if (short_last - short_first > long_last - long_first) {
      std::swap(short_first, long_first);
      std::swap(short_last, long_last);
    }
    const bool handed_out = pool != nullptr && short_last - short_first + 1 >= ParallelSortMin &&
                            pool->HandOut(r, short_first, short_last, guide, passes, open);
    if (handed_out) {
      handed_any = true;
    } else {
      // A part too short to hand out has no parts to hand out either.
      SortKeys(r, short_first, short_last, short_last - short_first + 1 >= ParallelSortMin ? pool : nullptr,
               guide, passes);
    }
    first = long_first;
    last = long_last;
  }
  if (handed_any) pool->WaitFor(open);
}

}  // namespace

// Sorts one waiting part, if there is one; `lock` is held on entry and exit.
bool SortPool::SortOne(std::unique_lock<std::mutex>& lock) {
  if (parts_.empty()) return false;
  const Part part = parts_.front();
  parts_.pop_front();
  lock.unlock();
  SortKeys(part.r, part.first, part.last, this, part.guide, part.passes);
  lock.lock();
  if (--*part.open == 0) done_.notify_all();
  return true;
}

namespace {

// Ranges this long or longer may be guided; shorter ones are quicksorted.
constexpr int GuideMin = 32;
// A guide pays only while equal neighbours are rare: where they are common
// the quicksort must partition nearly to the end anyway. Ranges longer than
// GuideMax are never guided: values of a few significant digits repeat at
// that size, and the guide's tables would only cost memory.
constexpr double GuideEqualShare = 1.0 / 8;
constexpr int GuideMax = 1 << 17;

// Float bits as an unsigned number in the same order (-0 just below +0).
uint32_t OrderedBits(float value) {
  uint32_t u;
  std::memcpy(&u, &value, sizeof u);
  return u ^ (static_cast<uint32_t>(static_cast<int32_t>(u) >> 31) | 0x80000000u);
}

// Radix-sorts a copy of keys first .. last into the job's guide tables and
// counts the equal neighbours; false, with no guide, if a value is NaN
// (which has no place in an ascending order).
bool MakeGuide(ConstructionTables& tables, const SortKey* r, int first, int last, SortGuide& guide) {
  const size_t n = static_cast<size_t>(last - first + 1);
  if (tables.guide_keys.size() < n) {
    tables.guide_keys.resize(n);
    tables.guide_scratch.resize(n);
    tables.guide_pairs.resize(n);
  }
  uint32_t count[4][256] = {};
  for (size_t k = 0; k < n; ++k) {
    const float value = r[first + k].value;
    if (value != value) return false;
    const uint32_t bits = OrderedBits(value);
    ++count[0][bits & 0xFF];
    ++count[1][(bits >> 8) & 0xFF];
    ++count[2][(bits >> 16) & 0xFF];
    ++count[3][bits >> 24];
  }
  const SortKey* from = r + first;
  SortKey* to = tables.guide_keys.data();
  SortKey* spare = tables.guide_scratch.data();
  const uint32_t first_bits = OrderedBits(from[0].value);
  for (int digit = 0; digit < 4; ++digit) {
    const int shift = 8 * digit;
    if (count[digit][(first_bits >> shift) & 0xFF] == n) continue;  // one bucket: the order stands
    uint32_t start[256];
    uint32_t sum = 0;
    for (int b = 0; b < 256; ++b) {
      start[b] = sum;
      sum += count[digit][b];
    }
    for (size_t k = 0; k < n; ++k) to[start[(OrderedBits(from[k].value) >> shift) & 0xFF]++] = from[k];
    from = to;
    std::swap(to, spare);
  }
  if (from == r + first) {  // every digit alike: all values equal
    std::copy(r + first, r + last + 1, to);
    from = to;
  }
  int32_t* pairs = tables.guide_pairs.data();
  int32_t equal = 0;
  pairs[0] = 0;
  for (size_t k = 1; k < n; ++k) {
    equal += from[k - 1].value == from[k].value;
    pairs[k] = equal;
  }
  guide = SortGuide{from, pairs, first};
  return true;
}

// Sorts keys first .. last, with the job's helper threads when it has them.
// `slot` names what the values are (attribute + 1, or 0 for weights) for the
// guess at how many of them are equal.
void SortRange(JobState& job, SortKey* r, int first, int last, int slot) {
  ConstructionTables& tables = job.tables;
  const int threads = job.options.Threads;
  const int n = last - first + 1;

  // Two values of one kind are equal with about the chance the last guide
  // found, so n of them have about n (n - 1) / 2 times that equal pairs.
  if (tables.equal_chance.size() <= static_cast<size_t>(slot)) tables.equal_chance.resize(slot + 1, -1.0f);
  float& chance = tables.equal_chance[slot];
  SortGuide guide_found;
  const SortGuide* guide = nullptr;
  if (n >= GuideMin && n <= GuideMax && (chance < 0 || chance * (n - 1) / 2 <= GuideEqualShare) &&
      MakeGuide(tables, r, first, last, guide_found)) {
    guide = &guide_found;
    chance = static_cast<float>(2.0 * guide_found.pairs[n - 1] / (static_cast<double>(n) * (n - 1)));
  }
  if (n >= PassesMin && tables.pass_keys.size() < static_cast<size_t>(last) + 1) {
    tables.pass_keys.resize(static_cast<size_t>(last) + 1);
    tables.pass_back.resize(static_cast<size_t>(last) + 1);
  }
  const PassTables passes{tables.pass_keys.data(), tables.pass_back.data()};
  if (threads > 1 && n >= ParallelSortMin) {
    if (!tables.sort_pool) tables.sort_pool = std::make_shared<SortPool>(threads - 1);
    SortKeys(r, first, last, tables.sort_pool.get(), guide, passes);
  } else {
    SortKeys(r, first, last, nullptr, guide, passes);
  }
}

// What the scan for the best cut of one attribute reads and writes.
struct CutScan {
  int split = 0;
  int last = 0;
  int class_count = 0;
  float min_cases = 0;
  double W = 0;
  double known = 0;
  double usable = 0;
  double na_info = 0;
  float unknown_share = 0;
  Sorted sorted{nullptr, nullptr};
  std::vector<std::vector<float>>* tally = nullptr;  // rows 0 .. 3
  std::vector<float>* outcome_weight = nullptr;     // [0 .. 3]
  std::vector<float>* known_classes = nullptr;      // scratch [0 .. ClassCount]
  float* att_gain = nullptr;
  float* att_split_info = nullptr;
  float* att_cut = nullptr;
};

void ScanForCut(const CutScan& s);

// Nodes with at least this many cases have their scans run beside the sorts.
constexpr int PipelineMin = 1 << 12;

}  // namespace

// A thread that runs one attribute's scan for the best cut while the next
// attribute is gathered and sorted. The scan writes only its own
// attribute's results and its own copies of the tallies, so the results are
// those of scanning in turn.
class ScanPipeline {
 public:
  ScanPipeline() : thread_([this] { Run(); }) {}
  ~ScanPipeline() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

  // Starts a scan; the one before must be finished (Wait).
  void Submit(const CutScan& scan) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      task_ = scan;
      pending_ = true;
    }
    changed_.notify_all();
  }

  // Waits for the scan in hand; passes on what it threw.
  void Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !pending_; });
    if (error_) {
      std::exception_ptr error = std::exchange(error_, nullptr);
      std::rethrow_exception(error);
    }
  }

  // Waits without passing anything on: for a job being unwound.
  void WaitQuietly() noexcept {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !pending_; });
    error_ = nullptr;
  }

  std::vector<SortKey> spare_keys;
  std::vector<std::vector<float>> tally;
  std::vector<float> outcome_weight;
  std::vector<float> known_classes;

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return pending_ || quit_; });
      if (quit_) return;
      lock.unlock();
      std::exception_ptr error;
      try {
        ScanForCut(task_);
      } catch (...) {
        error = std::current_exception();
      }
      lock.lock();
      error_ = error;
      pending_ = false;
      changed_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  bool pending_ = false;
  bool quit_ = false;
  CutScan task_;
  std::exception_ptr error_;
  std::thread thread_;  // last: starts once the rest is set up
};

namespace {

// Makes the scratch tables big enough for positions up to `last`.
void GrowScratch(ConstructionTables& tables, int last) {
  const size_t needed = static_cast<size_t>(last) + 1;
  if (tables.sort_keys.size() < needed) {
    tables.sort_keys.resize(needed);
    tables.sort_info.resize(needed);
    tables.sort_cases.resize(needed);
  }
}

// Takes the order, weights and classes of cases first .. last as they stand:
// the keys' positions then index sort_cases and sort_info.
void TakeSnapshot(JobState& job, int first, int last) {
  ConstructionTables& tables = job.tables;
  const std::vector<Case>& cases = job.problem.cases;
  for (int i = first; i <= last; ++i) {
    const Case c = cases[i];
    tables.sort_cases[i] = c;
    tables.sort_info[i] = SortInfo{CaseWeight(c), CaseClass(c)};
    tables.sort_keys[i].position = i;
  }
  tables.chain_serial = tables.node_scoring ? tables.node_serial : -1;
  tables.chain_first = first;
  tables.chain_last = last;
  tables.column_atts.clear();
}

// The values of `att` at the snapshot's positions (column[position - first]).
// Attributes are copied a few at a time, those to be scored next at this
// node with it, in one pass over the case records.
const AttValue* ValueColumn(JobState& job, int att) {
  ConstructionTables& tables = job.tables;
  const Problem& problem = job.problem;
  const size_t length = static_cast<size_t>(tables.chain_last - tables.chain_first + 1);
  for (size_t j = 0; j < tables.column_atts.size(); ++j) {
    if (tables.column_atts[j] == att) return tables.sort_columns.data() + j * length;
  }

  // Room for about a sixth of the case records' size.
  const int room = std::max(1, (problem.AttributeCount + 2) / 6);
  tables.column_atts.assign(1, att);
  if (tables.node_scoring) {
    for (int a = att + 1; a <= problem.AttributeCount && static_cast<int>(tables.column_atts.size()) < room; ++a) {
      if (IsUsable(problem, a) && IsContinuousAttribute(problem.attributes[a])) tables.column_atts.push_back(a);
    }
  }
  const size_t columns = tables.column_atts.size();
  if (tables.sort_columns.size() < columns * length) tables.sort_columns.resize(columns * length);
  AttValue* out = tables.sort_columns.data();
  const Case* saved = tables.sort_cases.data() + tables.chain_first;
  for (size_t i = 0; i < length; ++i) {
    const Case c = saved[i];
    for (size_t j = 0; j < columns; ++j) out[j * length + i] = c[tables.column_atts[j]];
  }
  return out;
}

// Puts cases first .. last in the order of their keys.
void WriteBack(ConstructionTables& tables, std::vector<Case>& cases, int first, int last) {
  const SortKey* r = tables.sort_keys.data();
  const Case* saved = tables.sort_cases.data();
  for (int i = first; i <= last; ++i) cases[i] = saved[r[i].position];
}

// Finds the best cut of a sorted range: cases split .. last are known and
// in value order, the tally rows hold their classes (row 3) and those of
// the N/A cases (row 1).
void ScanForCut(const CutScan& s) {
  std::vector<std::vector<float>>& tally = *s.tally;
  std::vector<float>& outcome_weight = *s.outcome_weight;
  const Sorted& r = s.sorted;
  const int class_count = s.class_count;
  const int split = s.split;
  const int last = s.last;
  const double W = s.W;
  const double known = s.known;
  const double usable = s.usable;

  // Class information of all known cases, "N/A" included.
  std::vector<float>& known_classes = *s.known_classes;
  for (int k = 1; k <= class_count; ++k) known_classes[k] = tally[3][k] + tally[1][k];
  const double base = WeightedEntropy(known_classes, 1, class_count) / known;

  // Smallest weight a branch may have: grows with the node, within
  // MinCases .. 25.
  double m = 0.1 * known / class_count;
  if (m <= s.min_cases) {
    m = s.min_cases;
  } else if (m > 25) {
    m = 25;
  }

  // No cut after last_cut: the cases above it weigh at least m.
  int last_cut = last;
  for (double sum = 0; sum < m && last_cut >= split; --last_cut) sum += r.of(last_cut).weight;

  // The low side starts with at least m, and never ends inside a group of
  // equal values.
  double low = 0;
  int p = split;
  while (p <= last_cut) {
    const float w = r.of(p).weight;
    const bool same_as_next = p + 1 <= last && r.value(p + 1) == r.value(p);
    if (!(low + w < m - 0.00001 || same_as_next)) break;
    MoveToLowSide(tally, r.of(p), low);
    ++p;
  }

  int low_group_class = p <= last ? GroupClass(r, p, split, -1) : 0;
  RowEntropy low_entropy(class_count), high_entropy(class_count);
  int tries = 0;
  double best_info = 1e38;
  double best_split_info = 0;
  int best = -1;
  for (; p <= last_cut; ++p) {
    MoveToLowSide(tally, r.of(p), low);
    if (!BoundaryAfter(r, p, last)) continue;

    ++tries;
    const int high_group_class = GroupClass(r, p + 1, last, 1);
    // Between two groups of one and the same class no cut can be best.
    if (low_group_class == 0 || low_group_class != high_group_class) {
      const double low_info = low_entropy.Of(tally[2]);
      if (low_info >= best_info) {
        // Every later low side carries at least this much: stop, counting
        // the boundaries not visited.
        for (int q = p + 1; q <= last_cut; ++q) {
          if (BoundaryAfter(r, q, last)) ++tries;
        }
        break;
      }
      const double info = low_info + high_entropy.Of(tally[3]);
      if (info < best_info) {  // the lower boundary wins ties
        best_info = info;
        best = p;
        outcome_weight[2] = static_cast<float>(low);
        outcome_weight[3] = static_cast<float>(usable - low);
        best_split_info = WeightedEntropy(outcome_weight, 0, 3) / W;
      }
    }
    low_group_class = high_group_class;
  }

  double gain = (base - (best_info + s.na_info) / known) * (1 - s.unknown_share);

  // Penalty for the number of cuts that could have been chosen: the number
  // of boundaries, or the value range over the chosen gap if smaller.
  double penalty = 1;
  if (gain > 0) {
    const float range = r.value(last) - r.value(split);
    const float gap = r.value(best + 1) - r.value(best);
    const double ratio = range / gap;  // float division, as in the data's own precision
    if (tries > ratio) {
      penalty = ratio > 0 ? Log2(ratio) / W : 0;
    } else {
      penalty = tries > 0 ? Log2(tries) / W : 0;
    }
  }
  gain -= penalty;

  if (gain > 0) {
    *s.att_gain = static_cast<float>(gain);
    *s.att_split_info = static_cast<float>(best_split_info);
    const float lower = r.value(best);
    const float upper = r.value(best + 1);
    const float cut = static_cast<float>((static_cast<double>(lower) + upper) / 2);
    // Adjacent floats have no midpoint between them.
    *s.att_cut = cut < upper ? cut : lower;
  }
}

}  // namespace

void EvaluateContinuous(JobState& job, int att, int first, int last) {
  ConstructionTables& tables = job.tables;
  Problem& problem = job.problem;
  std::vector<Case>& cases = problem.cases;
  const Attribute& attribute = problem.attributes[att];
  const int class_count = problem.ClassCount;
  const float min_cases = job.options.MinCases;
  std::vector<std::vector<float>>& tally = tables.tally;

  // With helper threads, a large node's scan for the best cut runs beside
  // the next attribute's sort: the keys then alternate between two buffers.
  ScanPipeline* pipeline = nullptr;
  if (job.options.Threads > 1 && tables.node_scoring && last - first + 1 >= PipelineMin) {
    if (!tables.scan_pipeline) {
      try {
        tables.scan_pipeline = std::make_shared<ScanPipeline>();
      } catch (const std::system_error&) {
        // No thread to be had: the scans run here.
      }
    }
    pipeline = tables.scan_pipeline.get();
  }

  ClearTally(job, 3);
  if (tables.sort_keys.size() < static_cast<size_t>(last) + 1 && tables.scan_pipeline) {
    tables.scan_pipeline->Wait();  // the scan in hand reads the keys being regrown
  }
  GrowScratch(tables, last);
  // The order the previous scoring at this node left is the order of its
  // keys; otherwise start from the cases as they stand.
  if (!(tables.node_scoring && tables.chain_serial == tables.node_serial && tables.chain_first == first &&
        tables.chain_last == last)) {
    TakeSnapshot(job, first, last);
  }
  const AttValue* column = ValueColumn(job, att);
  SortKey* key = tables.sort_keys.data();
  const SortKey* key_in = key;
  if (pipeline) {
    if (pipeline->spare_keys.size() < tables.sort_keys.size()) pipeline->spare_keys.resize(tables.sort_keys.size());
    key = pipeline->spare_keys.data();
  }
  const SortInfo* info = tables.sort_info.data();

  // Copy the cases into keys, tallying their classes, and move unknown
  // and N/A cases to the front of the range. W, known, usable, low and the
  // information sums are doubles; the tallies stay float.
  const bool check_values = attribute.has_unknown || attribute.has_not_applicable;
  double weight_sum = 0;
  int split = first;
  if (!check_values) tally[3][0] = 0;  // as a fresh class tally of row 3
  for (int i = first; i <= last; ++i) {
    const int position = key_in[i].position;
    const SortInfo case_info = info[position];
    const AttValue value = column[position - first];
    key[i] = SortKey{value.continuous, position};
    weight_sum += case_info.weight;
    int row = 3;
    if (check_values) {
      if (IsUnknown(value)) {
        row = 0;
      } else if (IsNotApplicable(value) && att != problem.ClassAttribute) {
        row = 1;
      }
    }
    tally[row][case_info.case_class] += case_info.weight;
    if (row != 3) std::swap(key[i], key[split++]);
  }
  if (pipeline) tables.sort_keys.swap(pipeline->spare_keys);
  const double W = tables.all_weights_one ? last - first + 1 : weight_sum;

  double na_info = 0;
  if (check_values) {
    for (int row = 0; row <= 1; ++row) {
      double sum = 0;
      for (int k = 1; k <= class_count; ++k) sum += tally[row][k];
      tables.outcome_weight[row] = static_cast<float>(sum);
    }
    na_info = WeightedEntropy(tally[1], 1, class_count);
  }

  const double known = W - tables.outcome_weight[0];
  const double usable = known - tables.outcome_weight[1];
  tables.att_unknown_share[att] = static_cast<float>(1 - known / W);
  if (usable < 2 * min_cases) {
    if (pipeline) pipeline->Wait();  // its scan reads the keys the next attribute is gathered into
    WriteBack(tables, cases, first, last);
    return;
  }

  SortRange(job, tables.sort_keys.data(), split, last, att + 1);
  WriteBack(tables, cases, first, last);

  CutScan scan;
  scan.split = split;
  scan.last = last;
  scan.class_count = class_count;
  scan.min_cases = min_cases;
  scan.W = W;
  scan.known = known;
  scan.usable = usable;
  scan.na_info = na_info;
  scan.unknown_share = tables.att_unknown_share[att];
  scan.sorted = Sorted{tables.sort_keys.data(), info};
  scan.att_gain = &tables.att_gain[att];
  scan.att_split_info = &tables.att_split_info[att];
  scan.att_cut = &tables.att_cut[att];
  if (pipeline) {
    pipeline->Wait();
    pipeline->tally.resize(4);
    for (int row = 0; row <= 3; ++row) pipeline->tally[row] = tally[row];
    pipeline->outcome_weight.assign(tables.outcome_weight.begin(), tables.outcome_weight.begin() + 4);
    pipeline->known_classes.resize(tables.node_class_weight.size());
    scan.tally = &pipeline->tally;
    scan.outcome_weight = &pipeline->outcome_weight;
    scan.known_classes = &pipeline->known_classes;
    pipeline->Submit(scan);
  } else {
    // node_class_weight serves as scratch.
    scan.tally = &tally;
    scan.outcome_weight = &tables.outcome_weight;
    scan.known_classes = &tables.node_class_weight;
    ScanForCut(scan);
  }
}

void FinishContinuousScoring(JobState& job) {
  if (job.tables.scan_pipeline) job.tables.scan_pipeline->Wait();
}

void AbandonContinuousScoring(JobState& job) noexcept {
  if (job.tables.scan_pipeline) job.tables.scan_pipeline->WaitQuietly();
}

void SortByValue(JobState& job, int first, int last, int att) {
  if (first >= last) return;
  ConstructionTables& tables = job.tables;
  std::vector<Case>& cases = job.problem.cases;
  GrowScratch(tables, last);
  SortKey* key = tables.sort_keys.data();
  tables.chain_serial = -1;  // its keys no longer follow a node's scoring
  for (int i = first; i <= last; ++i) {
    const Case c = cases[i];
    tables.sort_cases[i] = c;
    key[i] = SortKey{att < 0 ? CaseWeight(c) : c[att].continuous, i};
  }
  SortRange(job, key, first, last, att + 1);
  WriteBack(tables, cases, first, last);
}

void ReleasePartitionScratch() { pass_scratch = PassScratch(); }

void SnapThresholds(JobState& job, TreeNode& tree) {
  Problem& problem = job.problem;
  std::vector<TreeNode*> pending;
  for (int a = 1; a <= problem.AttributeCount; ++a) {
    const Attribute& attribute = problem.attributes[a];
    if (attribute.value_count != 0 || (attribute.status & StatusCollect)) continue;

    int sorted_first = -1;  // first position of the sorted known values, once arranged
    pending.assign(1, &tree);
    while (!pending.empty()) {
      TreeNode* node = pending.back();
      pending.pop_back();
      if (node->IsLeaf()) continue;
      for (int i = node->forks; i >= 1; --i) {
        if (node->branches[i]) pending.push_back(node->branches[i].get());
      }
      if (node->type != ThresholdTest || node->att != a) continue;

      const int last = problem.CaseCount - 1;
      if (sorted_first < 0) {
        sorted_first = GroupByOutcome(job, 0, 0, last, *node) + 1;
        sorted_first = GroupByOutcome(job, 1, sorted_first, last, *node) + 1;
        SortByValue(job, sorted_first, last, a);
      }
      if (sorted_first > last) continue;  // no known value to snap to

      // The largest training value not above the cut.
      int lo = sorted_first;
      int hi = last;
      while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (Value(problem.cases[mid], a) > node->cut) {
          hi = mid - 1;
        } else {
          lo = mid;
        }
      }
      node->cut = node->low = node->high = Value(problem.cases[lo], a);
    }
  }
}

}  // namespace trevik
