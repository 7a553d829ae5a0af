#include "tree/continuous.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "tree/grow.h"
#include "tree/grow_context.h"
#include "tree/info.h"

namespace trevik {
namespace {

// How long a thread watches before it sleeps: one waiting for work it
// handed to other threads, for that work to end; an idle one, for new work,
// which comes in bursts (the parts of one sort, the next attribute's scan).
// A sleeping thread takes tens of microseconds to wake, about as long as
// the parts and scans themselves.
constexpr auto SpinTime = std::chrono::microseconds(1000);

// Watches `ready` until it holds or SpinTime has passed (not at all unless
// `watch`); true if it holds.
template <class Ready>
bool SpinUntil(bool watch, const Ready& ready) {
  if (!watch) return ready();
  const auto until = std::chrono::steady_clock::now() + SpinTime;
  for (;;) {
    for (int i = 0; i < 64; ++i) {
      if (ready()) return true;
#if defined(__SSE2__)
      _mm_pause();
#endif
    }
    if (std::chrono::steady_clock::now() >= until) return ready();
  }
}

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
bool BoundaryAfter(const Sorted& r, int p, int last) { return p + 1 <= last && r.value(p + 1) > r.value(p); }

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
  RowEntropy(int class_count, const WholeTerms& terms)
      : entry_(static_cast<size_t>(class_count) + 1, std::numeric_limits<float>::quiet_NaN()),
        term_(static_cast<size_t>(class_count) + 1, 0.0),
        terms_(terms) {}

  double Of(const std::vector<float>& row) {
    double total = 0;
    double sum = 0;
    for (size_t k = 1; k < entry_.size(); ++k) {
      const float e = row[k];
      total += e;
      if (e > 0) {
        if (!(e == entry_[k])) {
          entry_[k] = e;
          term_[k] = terms_.Of(e);
        }
        sum += term_[k];
      }
    }
    return total > 0 ? terms_.Of(total) - sum : 0 - sum;
  }

 private:
  std::vector<float> entry_;  // [1 .. ClassCount] the entries the terms belong to
  std::vector<double> term_;
  const WholeTerms& terms_;
};

// How the keys of a sort compare with the pivot of a partition. A value sort
// compares values; a guided sort moves ranks into its guide, where the keys
// of one value hold consecutive ranks, so a rank compares with the pivot's
// value by the first and last rank of that value.
struct ValueOrder {
  float pivot;
  bool Above(const SortKey& k) const { return k.value > pivot; }
  bool Below(const SortKey& k) const { return k.value < pivot; }
};

struct RankOrder {
  uint32_t low;   // the first rank of the pivot's value
  uint32_t high;  // its last
  bool Above(uint32_t k) const { return k > high; }
  bool Below(uint32_t k) const { return k < low; }
};

// The three-way partition of keys first .. last around the pivot in one pass
// from both ends: a key below the pivot is swapped to the front of the
// equal ones, a key above it is swapped with the last unvisited key, which is
// visited next. Sets lt and gt so that first .. lt - 1 are below the pivot
// and gt + 1 .. last above it.
template <class Key, class Order>
void PartitionStepByStep(Key* r, int first, int last, const Order& order, int& lt, int& gt) {
  // Kept in locals: writes through r could alias lt and gt, which the loop
  // would then read back from memory at every step.
  int low = first;  // r[first .. low - 1] below
  int i = first;    // r[low .. i - 1] equal
  int high = last;  // r[high + 1 .. last] above
  while (i <= high) {
    if (order.Below(r[i])) {
      std::swap(r[low++], r[i++]);
    } else if (order.Above(r[i])) {
      std::swap(r[i], r[high--]);
    } else {
      ++i;
    }
  }
  lt = low;
  gt = high;
}

#if defined(__SSE2__)
// The number of set bits of a 4-bit mask.
int BitsOf(int mask) {
  constexpr uint64_t bit_counts = 0x4332322132212110ull;
  return static_cast<int>((bit_counts >> (4 * mask)) & 0xF);
}
#endif

// Counts the keys above and below the pivot (NaN is neither).
int CountAbove(const SortKey* a, int n, const ValueOrder& order, int& below) {
  int above = 0;
  below = 0;
  int k = 0;
#if defined(__SSE2__)
  const __m128 p = _mm_set1_ps(order.pivot);
  for (; k + 4 <= n; k += 4) {
    const __m128 low = _mm_loadu_ps(reinterpret_cast<const float*>(a + k));
    const __m128 high = _mm_loadu_ps(reinterpret_cast<const float*>(a + k + 2));
    const __m128 values = _mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0));
    above += BitsOf(_mm_movemask_ps(_mm_cmpgt_ps(values, p)));
    below += BitsOf(_mm_movemask_ps(_mm_cmplt_ps(values, p)));
  }
#endif
  for (; k < n; ++k) {
    above += order.Above(a[k]);
    below += order.Below(a[k]);
  }
  return above;
}

// The keys not above the pivot, and those below it, of keys first .. last.
int CountNotAbove(const SortKey* r, int first, int last, const ValueOrder& order, int& below) {
  const int n = last - first + 1;
  return n - CountAbove(r + first, n, order, below);
}

// A part of a guided sort holds the ranks first .. last, so its keys below
// the pivot are the ranks first .. low - 1, and those not above it end at
// high.
int CountNotAbove(const uint32_t*, int first, int, const RankOrder& order, int& below) {
  below = static_cast<int>(order.low) - first;
  return static_cast<int>(order.high) + 1 - first;
}

// y when `take` is 1, x when it is 0, without a branch.
SortKey Pick(int take, const SortKey& y, const SortKey& x) {
  uint64_t xbits, ybits;
  std::memcpy(&xbits, &x, sizeof xbits);
  std::memcpy(&ybits, &y, sizeof ybits);
  const uint64_t select = 0 - static_cast<uint64_t>(take);
  const uint64_t bits = (ybits & select) | (xbits & ~select);
  SortKey t;
  std::memcpy(&t, &bits, sizeof t);
  return t;
}

uint32_t Pick(int take, uint32_t y, uint32_t x) {
  const uint32_t select = 0 - static_cast<uint32_t>(take);
  return (y & select) | (x & ~select);
}

template <class Key>
struct EqualKey {
  Key key;
  int low;  // keys below the pivot placed before it
};

// Tables as long as the keys, for the partitions in passes of any thread.
template <class Key>
struct PassTable {
  Key* out;       // the arrangement
  int32_t* back;  // [first] n, then the positions of the back keys not above the pivot
};

// What one thread's partitions in passes keep for themselves.
template <class Key>
struct PassScratch {
  std::vector<EqualKey<Key>> equal;  // keys equal to the pivot, in the order the partition reaches them
  std::vector<Key> queue;            // twice as long as equal
  // For the passes in vectors: the back keys not above the pivot, from
  // the back, and the front keys above it, from the front.
  std::vector<Key> backs;
  std::vector<Key> fronts;
};

// One plain thread_local for both kinds of key: GCC does not destroy the
// thread_local instances of a variable template when a thread ends.
struct PassScratches {
  PassScratch<SortKey> keys;
  PassScratch<uint32_t> ranks;
};

thread_local PassScratches pass_scratches;

PassScratch<SortKey>& ScratchFor(const SortKey*) { return pass_scratches.keys; }
PassScratch<uint32_t>& ScratchFor(const uint32_t*) { return pass_scratches.ranks; }

}  // namespace

// The ascending order of a whole range, found by a radix sort before the
// quicksort starts. The quicksort then moves each key's rank in this order
// instead of the key: ranks are half as long and compare as integers. A
// part it reaches that holds no two equal values can end in one order only,
// the ranks in turn, so it is finished at once. Parts with equal values are
// partitioned as ever: where equal values end depends on the partition
// steps.
struct SortGuide {
  const SortKey* sorted;  // [rank], ascending; equal values in any order
  const int32_t* pairs;   // [rank]: equal neighbours among sorted[0 .. rank]
  int count;

  bool AllDistinct(int first, int last) const { return pairs[last] == pairs[first]; }

  // How ranks compare with the value of rank `pivot`.
  RankOrder OrderAround(uint32_t pivot) const {
    const float value = sorted[pivot].value;
    uint32_t low = pivot;
    while (low > 0 && sorted[low - 1].value == value) --low;
    uint32_t high = pivot;
    while (static_cast<int>(high) + 1 < count && sorted[high + 1].value == value) ++high;
    return RankOrder{low, high};
  }
};

namespace {

// Which keys of a partition must be arranged. A side of a guided sort that
// holds no two equal values ends with every rank at its own place whatever
// the partition does, and so does a pivot with no equal keys: those places
// are filled with their ranks instead. `fill` stands for the keys below the
// pivot and those equal to it, which the partition places in one pass.
struct Sides {
  bool fill = true;
  bool above = true;
};

Sides SidesToArrange(const SortKey*, int, int, const ValueOrder&, const SortGuide*) { return Sides{}; }

Sides SidesToArrange(const uint32_t*, int first, int last, const RankOrder& order, const SortGuide* guide) {
  const int lt = static_cast<int>(order.low);
  const int gt = static_cast<int>(order.high);
  const bool below = lt - 1 > first && !guide->AllDistinct(first, lt - 1);
  const bool above = last > gt + 1 && !guide->AllDistinct(gt + 1, last);
  return Sides{below || gt > lt, above};
}

// Places a[from .. to - 1] of a part starting at `first` at their own ranks.
void PlaceOwnRanks(SortKey*, int, int, int) {}
void PlaceOwnRanks(uint32_t* a, int first, int from, int to) {
  for (int i = from; i < to; ++i) a[i] = static_cast<uint32_t>(first + i);
}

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
template <class Key, class Order>
int PassesOneByOne(const Key* a, int n, int m, int below, const Order& order, const Sides& sides, Key* out,
                   int32_t* back, PassScratch<Key>& s) {
  back[0] = n;
  int j = 1;
  if (sides.above) {
    for (int b = n - 1; b > m; --b) {
      const Key x = a[b];
      out[b - 1] = x;  // overwritten by a front key if x is not above
      back[j] = b;
      j += !order.Above(x);
    }
  } else {
    for (int b = n - 1; b > m; --b) {
      back[j] = b;
      j += !order.Above(a[b]);
    }
  }
  if (m < n) {
    back[j] = m;
    j += !order.Above(a[m]);
  }
  back[j] = n - 1;  // read ahead, never used: any key of the range

  int low = below;
  int k = 0;  // front keys above the pivot so far
  if (!sides.fill) {
    // Only the keys above: the rest stay at their own ranks. A key not
    // above is written to place 0, which is refilled below.
    for (int i = 0; i < m; ++i) {
      const Key x = a[i];
      const int above = order.Above(x);
      out[(back[k] - 1) & -above] = x;
      k += above;
    }
  } else {
    s.equal.clear();
    low = 0;
    for (int i = 0; i < m; ++i) {
      const Key x = a[i];
      const int above = order.Above(x);
      const Key t = Pick(above, a[back[k + 1]], x);
      if (sides.above) {
        const int to = back[k] - 1;
        const int to_mask = -above;
        out[(to & to_mask) | (low & ~to_mask)] = x;  // when not above, t is x and goes there too
      }
      k += above;
      out[low] = t;  // overwritten later if t is equal to the pivot
      if (__builtin_expect(!order.Below(t), 0)) {
        s.equal.push_back(EqualKey<Key>{t, low});
      } else {
        ++low;
      }
    }
  }
  if (sides.above && m < n && order.Above(a[m])) out[back[k] - 1] = a[m];
  return low;
}

#if defined(__x86_64__)
// Lane tables for permutations of 32-bit lanes, for `Lanes` keys of `Words`
// such lanes each, by the mask of keys chosen: the chosen keys in turn (to
// pack them), and for each chosen key the count of chosen keys before it
// (to spread packed ones over them).
template <int Lanes, int Words>
struct LaneTables {
  alignas(32) int32_t pack[1 << Lanes][Lanes * Words];
  alignas(32) int32_t spread[1 << Lanes][Lanes * Words];
};

template <int Lanes, int Words>
constexpr LaneTables<Lanes, Words> MakeLaneTables() {
  LaneTables<Lanes, Words> t{};
  for (int mask = 0; mask < (1 << Lanes); ++mask) {
    int chosen = 0;
    for (int lane = 0; lane < Lanes; ++lane) {
      if ((mask >> lane) & 1) {
        for (int word = 0; word < Words; ++word) {
          t.pack[mask][Words * chosen + word] = Words * lane + word;
          t.spread[mask][Words * lane + word] = Words * chosen + word;
        }
        ++chosen;
      }
    }
  }
  return t;
}

// Eight ranks; four sort keys (value and position), and their four positions.
constexpr LaneTables<8, 1> lane_tables = MakeLaneTables<8, 1>();
constexpr LaneTables<4, 2> key_lane_tables = MakeLaneTables<4, 2>();
constexpr LaneTables<4, 1> position_lane_tables = MakeLaneTables<4, 1>();

__attribute__((target("avx2"))) inline __m256i Load8(const void* p) {
  return _mm256_loadu_si256(static_cast<const __m256i*>(p));
}
__attribute__((target("avx2"))) inline void Store8(void* p, __m256i v) {
  _mm256_storeu_si256(static_cast<__m256i*>(p), v);
}
// The lanes set in a comparison's result, as bits.
__attribute__((target("avx2"))) inline int LanesOf(__m256i v) {
  return _mm256_movemask_ps(_mm256_castsi256_ps(v));
}

// The pieces of the passes in vectors that go one key at a time: the back
// keys from b down to m, the front keys from i to m - 1, the lanes of a
// vector holding a key equal to the pivot (those below it are set in
// `under`), and the front keys above the pivot, which land one place below
// the back keys they changed places with.
template <class Key, class Order>
void BackKeysOneByOne(const Key* a, int b, int m, const Order& order, Key* backs, int32_t* back, int& kept,
                      int& j) {
  for (; b >= m; --b) {  // m itself last, when it is a back key (m < n)
    const Key x = a[b];
    if (!order.Above(x)) {
      backs[kept++] = x;
      back[j++] = b;
    }
  }
}

template <class Key, class Order>
void FrontKeysOneByOne(const Key* a, int i, int m, const Order& order, const Key* backs, Key* fronts,
                       Key* out, PassScratch<Key>& s, int& k, int& low) {
  for (; i < m; ++i) {
    const Key x = a[i];
    Key t = x;
    if (order.Above(x)) {
      t = backs[k];
      fronts[k++] = x;
    }
    if (order.Below(t)) {
      out[low++] = t;
    } else {
      s.equal.push_back(EqualKey<Key>{t, low});
    }
  }
}

template <class Key>
void TakeLanes(const Key* lanes, int count, int under, Key* out, PassScratch<Key>& s, int& low) {
  for (int lane = 0; lane < count; ++lane) {
    if ((under >> lane) & 1) {
      out[low++] = lanes[lane];
    } else {
      s.equal.push_back(EqualKey<Key>{lanes[lane], low});
    }
  }
}

template <class Key, class Order>
void PlaceFrontsAbove(const Key* a, int n, int m, const Order& order, const Key* fronts, int k,
                      const int32_t* back, Key* out) {
  for (int q = 0; q < k; ++q) out[back[q] - 1] = fronts[q];
  if (m < n && order.Above(a[m])) out[back[k] - 1] = a[m];
}

// The passes of PassesOneByOne over ranks, eight at a time: the same
// arrangement, with the back keys not above the pivot packed in turn, so
// that the front keys above it take them from there.
__attribute__((target("avx2,popcnt"))) int RankPassesInVectors(const uint32_t* a, int n, int m, int below,
                                                               const RankOrder& order, const Sides& sides,
                                                               uint32_t* out, int32_t* back,
                                                               PassScratch<uint32_t>& s) {
  // Each list holds at most n / 2 keys (see PassesOneByOne), and a vector
  // store may write 7 lanes past its end.
  const size_t room = static_cast<size_t>(n) / 2 + 16;
  if (s.backs.size() < room) {
    s.backs.resize(room);
    s.fronts.resize(room);
  }
  uint32_t* backs = s.backs.data();
  uint32_t* fronts = s.fronts.data();
  // Ranks are below 2^31, so signed comparisons order them.
  const __m256i high = _mm256_set1_epi32(static_cast<int>(order.high));
  const __m256i not_below = _mm256_set1_epi32(static_cast<int>(order.low) - 1);
  const __m256i reverse = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
  const __m256i down = _mm256_setr_epi32(0, -1, -2, -3, -4, -5, -6, -7);

  // The back keys, from n - 1 down to m + 1: those not above are packed,
  // with their positions; those above move down one place.
  back[0] = n;
  int j = 1;  // entries of back
  int kept = 0;
  int b = n - 1;
  if (sides.above && n - 1 > m) {
    std::memcpy(out + m, a + m + 1, sizeof(uint32_t) * static_cast<size_t>(n - 1 - m));
  }
  for (; b - 7 > m; b -= 8) {
    const __m256i x = _mm256_permutevar8x32_epi32(Load8(a + b - 7), reverse);  // lane l holds a[b - l]
    const int keep = ~LanesOf(_mm256_cmpgt_epi32(x, high)) & 0xFF;
    const __m256i pack = Load8(lane_tables.pack[keep]);
    Store8(backs + kept, _mm256_permutevar8x32_epi32(x, pack));
    if (sides.above) {  // 7 lanes past the entries stay within the range's n
      Store8(back + j, _mm256_permutevar8x32_epi32(_mm256_add_epi32(_mm256_set1_epi32(b), down), pack));
    }
    const int count = __builtin_popcount(static_cast<unsigned>(keep));
    kept += count;
    j += count;
  }
  BackKeysOneByOne(a, b, m, order, backs, back, kept, j);

  // The front keys, 0 .. m - 1: one above the pivot takes the next back key
  // not above it; the keys not above, in turn, go below the pivot or join
  // the equal ones.
  int k = 0;  // front keys above so far
  int low = below;
  int i = 0;
  if (!sides.fill) {
    if (sides.above) {
      for (; i + 8 <= m; i += 8) {
        const __m256i x = Load8(a + i);
        const int above = LanesOf(_mm256_cmpgt_epi32(x, high));
        Store8(fronts + k, _mm256_permutevar8x32_epi32(x, Load8(lane_tables.pack[above])));
        k += __builtin_popcount(static_cast<unsigned>(above));
      }
      for (; i < m; ++i) {
        if (order.Above(a[i])) fronts[k++] = a[i];
      }
    }
  } else {
    s.equal.clear();
    low = 0;
    for (; i + 8 <= m; i += 8) {
      const __m256i x = Load8(a + i);
      const __m256i up = _mm256_cmpgt_epi32(x, high);
      const int above = LanesOf(up);
      const __m256i taken = _mm256_permutevar8x32_epi32(Load8(backs + k), Load8(lane_tables.spread[above]));
      const __m256i t = _mm256_blendv_epi8(x, taken, up);
      if (sides.above) Store8(fronts + k, _mm256_permutevar8x32_epi32(x, Load8(lane_tables.pack[above])));
      k += __builtin_popcount(static_cast<unsigned>(above));
      const int equal = LanesOf(_mm256_cmpgt_epi32(t, not_below));
      if (equal == 0) {
        Store8(out + low, t);
        low += 8;
      } else {
        alignas(32) uint32_t lanes[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), t);
        TakeLanes(lanes, 8, ~equal, out, s, low);
      }
    }
    FrontKeysOneByOne(a, i, m, order, backs, fronts, out, s, k, low);
  }

  if (sides.above) PlaceFrontsAbove(a, n, m, order, fronts, k, back, out);
  return low;
}

// Key ranges this long at most are partitioned in vectors: their two lists
// take 8 bytes a key on each thread. Longer ranges are only the first few
// partitions of the longest sorts. Nor are ranges in which more than one
// key in KeyVectorsEqualShare equals the pivot.
constexpr int KeyVectorsMax = 1 << 15;
constexpr int KeyVectorsEqualShare = 32;

// For each of four keys, all bits set where its value compares true with the
// pivot (the value's lane copied over the position's).
__attribute__((target("avx2"))) inline __m256i KeysWhere(__m256 compared) {
  return _mm256_castps_si256(_mm256_moveldup_ps(compared));
}
__attribute__((target("avx2"))) inline __m256i KeysAbove(__m256i keys, __m256 pivot) {
  return KeysWhere(_mm256_cmp_ps(_mm256_castsi256_ps(keys), pivot, _CMP_GT_OQ));
}
__attribute__((target("avx2"))) inline __m256i KeysBelow(__m256i keys, __m256 pivot) {
  return KeysWhere(_mm256_cmp_ps(_mm256_castsi256_ps(keys), pivot, _CMP_LT_OQ));
}
// The keys set in KeysWhere's result, as bits.
__attribute__((target("avx2"))) inline int KeysOf(__m256i v) {
  return _mm256_movemask_pd(_mm256_castsi256_pd(v));
}

// The passes of PassesOneByOne over value keys, four at a time, as
// RankPassesInVectors does for ranks. Value sorts arrange both sides.
__attribute__((target("avx2,popcnt"))) int KeyPassesInVectors(const SortKey* a, int n, int m,
                                                              const ValueOrder& order, SortKey* out,
                                                              int32_t* back, PassScratch<SortKey>& s) {
  // Each list holds at most n / 2 keys, and a vector store may write 3
  // keys past its end.
  const size_t room = static_cast<size_t>(n) / 2 + 8;
  if (s.backs.size() < room) {
    s.backs.resize(room);
    s.fronts.resize(room);
  }
  SortKey* backs = s.backs.data();
  SortKey* fronts = s.fronts.data();
  // The quiet ordered comparisons: false for NaN, as > and < are.
  const __m256 pivot = _mm256_set1_ps(order.pivot);
  const __m128i down = _mm_setr_epi32(0, -1, -2, -3);

  back[0] = n;
  int j = 1;  // entries of back
  int kept = 0;
  int b = n - 1;
  if (n - 1 > m) std::memcpy(out + m, a + m + 1, sizeof(SortKey) * static_cast<size_t>(n - 1 - m));
  for (; b - 3 > m; b -= 4) {
    // Lane l holds a[b - l].
    const __m256i x = _mm256_permute4x64_epi64(Load8(a + b - 3), _MM_SHUFFLE(0, 1, 2, 3));
    const int keep = ~KeysOf(KeysAbove(x, pivot)) & 0xF;
    Store8(backs + kept, _mm256_permutevar8x32_epi32(x, Load8(key_lane_tables.pack[keep])));
    // 3 lanes past the entries stay within the range's n.
    const __m128i positions = _mm_add_epi32(_mm_set1_epi32(b), down);
    const __m128i pack = _mm_load_si128(reinterpret_cast<const __m128i*>(position_lane_tables.pack[keep]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(back + j),
                     _mm_castps_si128(_mm_permutevar_ps(_mm_castsi128_ps(positions), pack)));
    const int count = __builtin_popcount(static_cast<unsigned>(keep));
    kept += count;
    j += count;
  }
  BackKeysOneByOne(a, b, m, order, backs, back, kept, j);

  s.equal.clear();
  int k = 0;  // front keys above so far
  int low = 0;
  int i = 0;
  for (; i + 4 <= m; i += 4) {
    const __m256i x = Load8(a + i);
    const __m256i up = KeysAbove(x, pivot);
    const int above = KeysOf(up);
    const __m256i taken = _mm256_permutevar8x32_epi32(Load8(backs + k), Load8(key_lane_tables.spread[above]));
    const __m256i t = _mm256_blendv_epi8(x, taken, up);
    Store8(fronts + k, _mm256_permutevar8x32_epi32(x, Load8(key_lane_tables.pack[above])));
    k += __builtin_popcount(static_cast<unsigned>(above));
    const int under = KeysOf(KeysBelow(t, pivot));
    if (under == 0xF) {
      Store8(out + low, t);
      low += 4;
    } else {
      alignas(32) SortKey lanes[4];
      _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), t);
      TakeLanes(lanes, 4, under, out, s, low);
    }
  }
  FrontKeysOneByOne(a, i, m, order, backs, fronts, out, s, k, low);

  PlaceFrontsAbove(a, n, m, order, fronts, k, back, out);
  return low;
}

std::atomic<bool> vector_partitions_allowed{true};

bool PartitionInVectors() {
  static const bool has_avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
  return has_avx2 && vector_partitions_allowed.load(std::memory_order_relaxed);
}
#endif

// Partitions keys first .. last as PartitionStepByStep does, in the passes
// of PassesOneByOne (in vectors where the processor has them).
template <class Key, class Order>
void PartitionInPasses(Key* r, int first, int last, const Order& order, const Sides& sides,
                       const PassTable<Key>& tables, int& lt, int& gt) {
  const int n = last - first + 1;
  Key* a = r + first;
  int below;
  const int m = CountNotAbove(r, first, last, order, below);
  // Many keys equal to the pivot would make the queue long and its scratch
  // large; the step-by-step loop takes them at no cost in memory.
  if (8 * (m - below) > n) {
    PartitionStepByStep(r, first, last, order, lt, gt);
    return;
  }
  PassScratch<Key>& s = ScratchFor(r);
  Key* out = tables.out + first;
  // At most n / 2 + 2 entries: the back keys not above the pivot are no
  // more than the keys not above (m) nor the back keys (n - m).
  int32_t* back = tables.back + first;
  int low;
#if defined(__x86_64__)
  if constexpr (std::is_same_v<Key, uint32_t>) {
    low = PartitionInVectors() ? RankPassesInVectors(a, n, m, below, order, sides, out, back, s)
                               : PassesOneByOne(a, n, m, below, order, sides, out, back, s);
  } else {
    // A vector holding a key equal to the pivot is taken lane by lane, at
    // the cost of a missed branch: four at a time pays while they are rare.
    low = n <= KeyVectorsMax && KeyVectorsEqualShare * (m - below) <= n && sides.fill && sides.above &&
                  PartitionInVectors()
              ? KeyPassesInVectors(a, n, m, order, out, back, s)
              : PassesOneByOne(a, n, m, below, order, sides, out, back, s);
  }
#else
  low = PassesOneByOne(a, n, m, below, order, sides, out, back, s);
#endif

  // The equal keys: each joins the back of the queue; each key below the
  // pivot that comes after them moves the front one to the back.
  const size_t equal_count = sides.fill ? s.equal.size() : 0;
  if (equal_count > 0) {
    // The queue is queue[head .. tail - 1]; turning moves keys from its
    // front to its back, and it is moved to the start when that would
    // overrun.
    if (s.queue.size() < 2 * equal_count) s.queue.resize(2 * equal_count);
    Key* queue = s.queue.data();
    size_t head = 0;
    size_t tail = 0;
    for (size_t e = 0; e <= equal_count; ++e) {
      const size_t size = tail - head;
      if (size > 0) {
        const int until = e < equal_count ? s.equal[e].low : low;
        const size_t turns = static_cast<size_t>(until - s.equal[e - 1].low) % size;
        if (tail + turns + 1 > s.queue.size()) {  // room for the turns and the next key
          std::memmove(queue, queue + head, size * sizeof(Key));
          head = 0;
          tail = size;
        }
        std::memcpy(queue + tail, queue + head, turns * sizeof(Key));
        head += turns;
        tail += turns;
      }
      if (e < equal_count) queue[tail++] = s.equal[e].key;
    }
    std::memcpy(out + low, queue + head, equal_count * sizeof(Key));
  }
  if (sides.fill) {
    std::memcpy(a, out, sizeof(Key) * static_cast<size_t>(m));
  } else {
    PlaceOwnRanks(a, first, 0, m);
  }
  if (sides.above) {
    std::memcpy(a + m, out + m, sizeof(Key) * static_cast<size_t>(n - m));
  } else {
    PlaceOwnRanks(a, first, m, n);
  }
  lt = first + low;
  gt = first + m - 1;
}

// Ranges this long are partitioned in passes: shorter ones are cheaper step
// by step. Longer ones than measured (a set of 1,000,000 cases) are left
// step by step too.
constexpr int PassesMin = 48;
constexpr int PassesMax = 1 << 21;

template <class Key, class Order>
void Partition(Key* r, int first, int last, const Order& order, const SortGuide* guide,
               const PassTable<Key>& passes, int& lt, int& gt) {
  const int n = last - first + 1;
  if (n >= PassesMin && n <= PassesMax) {
    PartitionInPasses(r, first, last, order, SidesToArrange(r, first, last, order, guide), passes, lt, gt);
  } else {
    PartitionStepByStep(r, first, last, order, lt, gt);
  }
}

// Ranges at least this long may be sorted by another thread.
constexpr int ParallelSortMin = 1 << 11;
// Shared work (copies over a node's cases) is handed out in pieces of at
// least this many cases.
constexpr int SharePieceMin = 1 << 15;

ValueOrder PivotOrder(const SortKey* r, int middle, const SortGuide*) { return ValueOrder{r[middle].value}; }
RankOrder PivotOrder(const uint32_t* r, int middle, const SortGuide* guide) {
  return guide->OrderAround(r[middle]);
}

// Finishes a part of ranks with no two equal values.
bool FinishedAtOnce(SortKey*, int, int, const SortGuide*) { return false; }
bool FinishedAtOnce(uint32_t* r, int first, int last, const SortGuide* guide) {
  if (!guide->AllDistinct(first, last)) return false;
  PlaceOwnRanks(r + first, first, 0, last - first + 1);
  return true;
}

// Two or three value keys, left as the partitions and the recursion below
// would leave them, without the calls; only the comparisons with the pivot
// (the middle key) decide, so a NaN counts as equal to it, as there.
void SortTwo(SortKey* r) {
  if (r[1].value < r[0].value) std::swap(r[0], r[1]);
}

bool SortedAtOnce(uint32_t*, int, int) { return false; }
bool SortedAtOnce(SortKey* r, int first, int last) {
  SortKey* k = r + first;
  if (last - first == 1) {
    SortTwo(k);
    return true;
  }
  if (last - first != 2) return false;
  const SortKey a = k[0], b = k[1], c = k[2];
  const float pivot = b.value;
  if (a.value < pivot) {
    if (c.value < pivot) {  // a and c below, in that order
      k[1] = c;
      k[2] = b;
      SortTwo(k);
    }
  } else if (a.value > pivot) {
    if (c.value > pivot) {  // the pivot alone first, then c and a as two
      k[0] = b;
      k[1] = c;
      k[2] = a;
      SortTwo(k + 1);
    } else {  // a swapped with c
      k[0] = c;
      k[2] = a;
    }
  } else if (c.value < pivot) {  // a equal to the pivot and swapped with c
    k[0] = c;
    k[2] = a;
  }
  return true;
}

}  // namespace

// Threads that take over parts of a sort. The two parts a partition leaves
// are disjoint, so which thread sorts a part, and when, changes nothing.
// A thread that waits for the parts it handed out sorts waiting parts
// meanwhile, so no wait can block the pool.
class SortPool {
 public:
  // `watch`: whether its threads watch for parts before they sleep.
  SortPool(int workers, bool watch) : watch_(watch) {
    try {
      for (int w = 0; w < workers; ++w) threads_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      // Fewer threads to be had: the waiting threads sort the rest.
    }
  }

  ~SortPool() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_.store(true, std::memory_order_relaxed);
    }
    work_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  // Queues keys first .. last for whichever thread is free, counting it in
  // `open` (guarded by the pool); false when there is no room.
  template <class Key>
  bool HandOut(Key* r, int first, int last, const SortGuide* guide, const PassTable<Key>& passes, int& open) {
    Part part{first, last, guide, &open, {}, {}, {}};
    if constexpr (std::is_same_v<Key, uint32_t>) {
      part.ranks = {r, passes};
    } else {
      part.keys = {r, passes};
    }
    return HandOut(part, open);
  }

  // The pool's threads and the calling one.
  int Workers() const { return static_cast<int>(threads_.size()) + 1; }

  // Runs work(from, to) over `pieces` pieces of 0 .. n - 1 that together
  // cover it, some on the pool's threads and one on the calling thread. The
  // pieces must not depend on one another.
  template <class Work>
  void Share(int n, int pieces, const Work& work) {
    if (pieces < 2) {
      work(0, n);
      return;
    }
    auto end_of = [&](int piece) {
      return static_cast<int>(static_cast<long long>(n) * (piece + 1) / pieces);
    };
    const SharedWork shared{
        &work, [](const void* w, int from, int to) { (*static_cast<const Work*>(w))(from, to); }};
    int open = 0;
    for (int piece = 1; piece < pieces; ++piece) {
      if (!HandOut(Part{end_of(piece - 1), end_of(piece), nullptr, &open, {}, {}, shared}, open)) {
        work(end_of(piece - 1), end_of(piece));
      }
    }
    work(0, end_of(0));
    WaitFor(open);
  }

  // Hands work() to whichever thread is free, counting it in `open`; runs
  // it here when it cannot be handed out. `work` must stay until
  // WaitFor(open) returns.
  template <class Work>
  void Start(const Work& work, int& open) {
    const SharedWork shared{&work, [](const void* w, int, int) { (*static_cast<const Work*>(w))(); }};
    if (!HandOut(Part{0, 1, nullptr, &open, {}, {}, shared}, open)) work();
  }

  // Returns once every part counted in `open` is sorted.
  void WaitFor(int& open) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (Open(open) > 0) {
      if (SortOne(lock)) continue;
      lock.unlock();
      SpinUntil(watch_, [&] { return Open(open) == 0 || Queued(); });
      lock.lock();
      if (Open(open) > 0 && parts_.empty()) done_.wait(lock);
    }
  }

 private:
  // Work shared out without copying it (nor allocating, so that clean-up
  // can share too).
  struct SharedWork {
    const void* work = nullptr;
    void (*run)(const void* work, int from, int to) = nullptr;
  };
  template <class Key>
  struct Keys {
    Key* r = nullptr;
    PassTable<Key> passes{};
  };
  struct Part {
    int first;
    int last;
    const SortGuide* guide;
    int* open;             // the hander's count
    Keys<SortKey> keys;    // a value sort's part,
    Keys<uint32_t> ranks;  // or a guided one's,
    SharedWork shared;     // or a piece of shared work, first .. last - 1
  };

  // A hander's count of open parts, changed under the lock and watched
  // without it.
  static int Open(int& open) { return std::atomic_ref<int>(open).load(std::memory_order_acquire); }
  bool Queued() const { return queued_.load(std::memory_order_relaxed) > 0; }

  bool HandOut(const Part& part, int& open) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      try {
        parts_.push_back(part);
      } catch (const std::bad_alloc&) {
        return false;
      }
      queued_.store(parts_.size(), std::memory_order_relaxed);
      std::atomic_ref<int>(open).fetch_add(1, std::memory_order_relaxed);
    }
    work_.notify_one();
    return true;
  }

  bool SortOne(std::unique_lock<std::mutex>& lock);

  void Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      if (SortOne(lock)) continue;
      if (quit_.load(std::memory_order_relaxed)) return;
      lock.unlock();
      SpinUntil(watch_, [this] { return Queued() || quit_.load(std::memory_order_relaxed); });
      lock.lock();
      if (parts_.empty() && !quit_.load(std::memory_order_relaxed)) work_.wait(lock);
    }
  }

  std::mutex mutex_;
  std::condition_variable work_;  // a part is waiting, or the pool closes
  std::condition_variable done_;  // some thread's parts are all sorted
  std::deque<Part> parts_;
  std::atomic<size_t> queued_{0};  // parts_.size(), watched without the lock
  std::atomic<bool> quit_{false};
  const bool watch_;
  std::vector<std::thread> threads_;
};

namespace {

// Quicksort of keys first .. last, with the middle key as pivot and a
// three-way partition (below, equal to, above the pivot, in one pass from
// both ends as in Dijkstra's scheme). Which of several equal values ends
// where depends on exactly these steps, and later float sums depend on that
// order: any change to a partition changes results. The shorter part is
// sorted first, by recursion (so the recursion stays shallow) or, when it is
// long and there is a pool, by whichever of its threads is free; the longer
// one by iteration. Keys are values, or ranks into `guide`.
template <class Key>
void SortKeys(Key* r, int first, int last, SortPool* pool, const SortGuide* guide,
              const PassTable<Key>& passes) {
  int open = 0;  // parts handed to the pool and not yet sorted; guarded by the pool
  bool handed_any = false;
  while (first < last) {
    if (FinishedAtOnce(r, first, last, guide) || SortedAtOnce(r, first, last)) break;
    int lt, gt;
    Partition(r, first, last, PivotOrder(r, (first + last) / 2, guide), guide, passes, lt, gt);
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
  queued_.store(parts_.size(), std::memory_order_relaxed);
  lock.unlock();
  if (part.shared.run) {
    part.shared.run(part.shared.work, part.first, part.last);
  } else if (part.ranks.r) {
    SortKeys(part.ranks.r, part.first, part.last, this, part.guide, part.ranks.passes);
  } else {
    SortKeys(part.keys.r, part.first, part.last, this, part.guide, part.keys.passes);
  }
  lock.lock();
  if (std::atomic_ref<int>(*part.open).fetch_sub(1, std::memory_order_release) == 1) done_.notify_all();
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

// Keys per digit of their ordered bits, for the radix sort. Keys alternate
// between two sets of counts, so that runs of one digit (common in the
// high bits) do not wait on their own increments. Wider digits take fewer
// passes but more counts to clear and add up: they pay for many keys only.
template <int Width>
struct DigitCounts {
  static constexpr int Digits = (32 + Width - 1) / Width;
  static constexpr int Buckets = 1 << Width;
  static constexpr uint32_t Mask = Buckets - 1;
  uint32_t count[2][Digits][Buckets] = {};

  static uint32_t DigitOf(uint32_t bits, int digit) { return (bits >> (Width * digit)) & Mask; }
  void Add(uint32_t bits, int set) {
    for (int digit = 0; digit < Digits; ++digit) ++count[set][digit][DigitOf(bits, digit)];
  }
  uint32_t Of(int digit, int bucket) const { return count[0][digit][bucket] + count[1][digit][bucket]; }
};

// Keys from this many on are sorted by digits of 11 bits, fewer by bytes.
// The order is the same: each pass keeps the order of keys with equal digits.
constexpr int WideDigitsMin = 1 << 13;

// Makes room for `count` keys at positions base .. base + span - 1.
void ReserveGuide(GuideTables& g, size_t count, size_t span) {
  if (g.sorted.size() < count) {
    g.sorted.resize(count);
    g.scratch.resize(count);
    g.pairs.resize(count);
  }
  if (g.rank_at.size() < span) g.rank_at.resize(span);
}

// Radix-sorts the g.count keys in g.sorted (counted in `counts`), ranks
// them and counts the equal neighbours.
template <int Width>
void FinishGuide(GuideTables& g, const DigitCounts<Width>& counts) {
  using Counts = DigitCounts<Width>;
  const size_t n = static_cast<size_t>(g.count);
  SortKey* from = g.sorted.data();
  SortKey* to = g.scratch.data();
  uint32_t* rank_at = g.rank_at.data();
  const uint32_t first_bits = OrderedBits(from[0].value);
  int last_digit = -1;  // the last digit with more than one bucket
  for (int digit = 0; digit < Counts::Digits; ++digit) {
    if (counts.Of(digit, Counts::DigitOf(first_bits, digit)) != n) last_digit = digit;
  }
  for (int digit = 0; digit <= last_digit; ++digit) {
    if (counts.Of(digit, Counts::DigitOf(first_bits, digit)) == n) continue;  // one bucket: the order stands
    uint32_t start[Counts::Buckets];
    uint32_t sum = 0;
    for (int b = 0; b < Counts::Buckets; ++b) {
      start[b] = sum;
      sum += counts.Of(digit, b);
    }
    if (digit < last_digit) {
      for (size_t k = 0; k < n; ++k)
        to[start[Counts::DigitOf(OrderedBits(from[k].value), digit)]++] = from[k];
    } else {
      // The last pass puts each key at its rank.
      for (size_t k = 0; k < n; ++k) {
        const uint32_t s = start[Counts::DigitOf(OrderedBits(from[k].value), digit)]++;
        to[s] = from[k];
        rank_at[from[k].position - g.base] = s;
      }
    }
    std::swap(from, to);
  }
  if (from != g.sorted.data()) g.sorted.swap(g.scratch);
  const SortKey* sorted = g.sorted.data();
  if (last_digit < 0) {  // all values alike
    for (size_t s = 0; s < n; ++s) rank_at[sorted[s].position - g.base] = static_cast<uint32_t>(s);
  }
  int32_t* pairs = g.pairs.data();
  int32_t equal = 0;
  pairs[0] = 0;
  for (size_t k = 1; k < n; ++k) {
    equal += sorted[k - 1].value == sorted[k].value;
    pairs[k] = equal;
  }
}

template <int Width>
bool GuideFromKeysBy(const SortKey* keys, int count, int base, GuideTables& g) {
  DigitCounts<Width> counts;
  SortKey* out = g.sorted.data();
  for (int k = 0; k < count; ++k) {
    const float value = keys[k].value;
    if (value != value) return false;
    counts.Add(OrderedBits(value), k & 1);
    out[k] = keys[k];
  }
  g.count = count;
  g.base = base;
  FinishGuide(g, counts);
  return true;
}

// The guide of `count` keys whose positions lie in base .. base + span - 1;
// false, with no guide, if a value is NaN (which has no place in an
// ascending order).
bool GuideFromKeys(const SortKey* keys, int count, int base, int span, GuideTables& g) {
  ReserveGuide(g, static_cast<size_t>(count), static_cast<size_t>(span));
  return count >= WideDigitsMin ? GuideFromKeysBy<11>(keys, count, base, g)
                                : GuideFromKeysBy<8>(keys, count, base, g);
}

// Which values of an attribute's column are sorted: all, or the known ones.
struct KnownValues {
  bool check = false;           // the attribute has unknown or N/A values
  bool not_applicable = false;  // N/A counts as unknown (not for the class attribute)

  bool Known(AttValue value) const {
    return !check || !(IsUnknown(value) || (not_applicable && IsNotApplicable(value)));
  }
};

template <int Width>
bool GuideFromColumnBy(const AttValue* column, int span, int base, KnownValues known, GuideTables& g) {
  DigitCounts<Width> counts;
  SortKey* out = g.sorted.data();
  int count = 0;
  for (int i = 0; i < span; ++i) {
    const AttValue value = column[i];
    if (!known.Known(value)) continue;
    if (value.continuous != value.continuous) return false;
    counts.Add(OrderedBits(value.continuous), count & 1);
    out[count++] = SortKey{value.continuous, base + i};
  }
  if (count < GuideMin || count > GuideMax) return false;
  g.count = count;
  g.base = base;
  FinishGuide(g, counts);
  return true;
}

// The guide of the known values of column[0 .. span - 1], the values at
// positions base .. base + span - 1; false, with no guide, if a value is NaN
// or there are too few or too many to guide.
bool GuideFromColumn(const AttValue* column, int span, int base, KnownValues known, GuideTables& g) {
  ReserveGuide(g, static_cast<size_t>(span), static_cast<size_t>(span));
  return span >= WideDigitsMin ? GuideFromColumnBy<11>(column, span, base, known, g)
                               : GuideFromColumnBy<8>(column, span, base, known, g);
}

// Whether n values of one kind are likely to have few enough equal pairs
// for a guide to pay: two of them are equal with about the chance the last
// guide found, so they have about n (n - 1) / 2 times that equal pairs.
bool FewEqualPairs(float chance, int n) { return chance < 0 || chance * (n - 1) / 2 <= GuideEqualShare; }

bool WorthGuiding(float chance, int n) { return n >= GuideMin && n <= GuideMax && FewEqualPairs(chance, n); }

float& EqualChance(ConstructionTables& tables, int slot) {
  if (tables.equal_chance.size() <= static_cast<size_t>(slot)) tables.equal_chance.resize(slot + 1, -1.0f);
  return tables.equal_chance[slot];
}

}  // namespace

bool WorthSharing(const GrowContext& ctx, int n) { return ctx.options.Threads > 1 && n >= 2 * SharePieceMin; }

namespace {

// Whether the job's threads watch before they sleep. That pays only when
// each has a core of its own (the sort threads, the job's own, the scan's
// and the two guide makers'): else a watching thread holds up a working one.
bool WatchBeforeSleeping(const GrowContext& ctx) {
  return std::thread::hardware_concurrency() >= static_cast<unsigned>(ctx.options.Threads) + 3;
}

// The job's sort threads, started when first needed.
SortPool& PoolOf(const GrowContext& ctx) {
  ConstructionTables& tables = ctx.tables;
  if (!tables.sort_pool)
    tables.sort_pool = std::make_shared<SortPool>(ctx.options.Threads - 1, WatchBeforeSleeping(ctx));
  return *tables.sort_pool;
}

// Runs work(from, to) over pieces of 0 .. n - 1, shared with the job's sort
// threads when it has them and n pays for handing pieces over. For the job's
// own thread, while no sort runs.
template <class Work>
void ShareOut(const GrowContext& ctx, int n, const Work& work) {
  if (WorthSharing(ctx, n)) {
    SortPool& pool = PoolOf(ctx);
    pool.Share(n, std::min(pool.Workers(), n / SharePieceMin), work);
  } else {
    work(0, n);
  }
}

// Sorts keys first .. last, with the job's helper threads when it has them.
// The keys' positions lie in base .. last. `slot` names what the values are
// (attribute + 1, or 0 for weights) for the guess at how many of them are
// equal; `ready` is a guide made ahead for these keys, or null.
void SortRange(const GrowContext& ctx, SortKey* r, int first, int last, int base, int slot,
               GuideTables* ready) {
  ConstructionTables& tables = ctx.tables;
  const int threads = ctx.options.Threads;
  const int n = last - first + 1;
  SortPool* pool = threads > 1 && n >= ParallelSortMin ? &PoolOf(ctx) : nullptr;

  float& chance = EqualChance(tables, slot);
  GuideTables* g = ready != nullptr && ready->count == n ? ready : nullptr;
  if (!g && WorthGuiding(chance, n) && GuideFromKeys(r + first, n, base, last - base + 1, tables.guide)) {
    g = &tables.guide;
  }
  if (g) {
    chance = static_cast<float>(2.0 * g->pairs[n - 1] / (static_cast<double>(n) * (n - 1)));
    if (tables.guide_ranks.size() < static_cast<size_t>(n)) {
      tables.guide_ranks.resize(n);
      tables.rank_out.resize(n);
      tables.rank_back.resize(n);
    }
    uint32_t* ranks = tables.guide_ranks.data();
    const uint32_t* rank_at = g->rank_at.data();
    ShareOut(ctx, n, [=](int from, int to) {
      for (int k = from; k < to; ++k) ranks[k] = rank_at[r[first + k].position - base];
    });
    const SortGuide guide{g->sorted.data(), g->pairs.data(), n};
    SortKeys(ranks, 0, n - 1, pool, &guide,
             PassTable<uint32_t>{tables.rank_out.data(), tables.rank_back.data()});
    ShareOut(ctx, n, [=](int from, int to) {
      for (int k = from; k < to; ++k) r[first + k] = guide.sorted[ranks[k]];
    });
    return;
  }
  if (n >= PassesMin && tables.pass_keys.size() < static_cast<size_t>(last) + 1) {
    tables.pass_keys.resize(static_cast<size_t>(last) + 1);
    tables.pass_back.resize(static_cast<size_t>(last) + 1);
  }
  SortKeys(r, first, last, pool, nullptr,
           PassTable<SortKey>{tables.pass_keys.data(), tables.pass_back.data()});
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
  std::vector<float>* outcome_weight = nullptr;      // [0 .. 3]
  std::vector<float>* known_classes = nullptr;       // scratch [0 .. ClassCount]
  float* att_gain = nullptr;
  float* att_split_info = nullptr;
  float* att_cut = nullptr;
  const WholeTerms* whole_terms = nullptr;
};

void ScanForCut(const CutScan& s);

// Nodes with at least this many cases have their scans run beside the sorts.
constexpr int PipelineMin = 1 << 12;
// Nodes of up to this many cases have the gather's sums made beside the
// keys. Larger ones gather in one pass: their weights and values do not stay
// in a core's cache, and reading them twice did not pay.
constexpr int SumsApartMax = 1 << 15;

}  // namespace

// A thread that runs one task at a time beside the job's own thread.
class HelperThread {
 public:
  // `watch`: whether the thread and those waiting for it watch before they sleep.
  explicit HelperThread(bool watch) : watch_(watch), thread_([this] { Run(); }) {}
  HelperThread(const HelperThread&) = delete;
  HelperThread& operator=(const HelperThread&) = delete;
  ~HelperThread() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_.store(true, std::memory_order_relaxed);
    }
    changed_.notify_all();
    thread_.join();
  }

  // Starts a task; the one before must be finished (Wait).
  void Submit(std::function<void()> task) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      task_ = std::move(task);
      pending_.store(true, std::memory_order_relaxed);
    }
    changed_.notify_all();
  }

  // Waits for the task in hand; passes on what it threw.
  void Wait() {
    SpinUntil(watch_, [this] { return !Pending(); });
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !Pending(); });
    if (error_) {
      std::exception_ptr error = std::exchange(error_, nullptr);
      std::rethrow_exception(error);
    }
  }

  // Waits without passing anything on: for a job being unwound.
  void WaitQuietly() noexcept {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !Pending(); });
    error_ = nullptr;
  }

 private:
  bool Pending() const { return pending_.load(std::memory_order_acquire); }
  bool Quit() const { return quit_.load(std::memory_order_relaxed); }

  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      if (!Pending() && !Quit()) {
        lock.unlock();
        SpinUntil(watch_, [this] { return Pending() || Quit(); });
        lock.lock();
      }
      changed_.wait(lock, [this] { return Pending() || Quit(); });
      if (Quit()) return;
      std::function<void()> task = std::move(task_);
      lock.unlock();
      std::exception_ptr error;
      try {
        task();
      } catch (...) {
        error = std::current_exception();
      }
      lock.lock();
      error_ = error;
      pending_.store(false, std::memory_order_release);
      changed_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::atomic<bool> pending_{false};  // watched without the lock
  std::atomic<bool> quit_{false};
  std::function<void()> task_;
  std::exception_ptr error_;
  const bool watch_;
  std::thread thread_;  // last: starts once the rest is set up
};

// Runs one attribute's scan for the best cut while the next attribute is
// gathered and sorted. The scan writes only its own attribute's results and
// its own copies of the tallies, so the results are those of scanning in
// turn.
class ScanPipeline : public HelperThread {
 public:
  using HelperThread::HelperThread;
  void Submit(const CutScan& scan) {
    HelperThread::Submit([scan] { ScanForCut(scan); });
  }

  std::vector<SortKey> spare_keys;
  std::vector<std::vector<float>> tally;
  std::vector<float> outcome_weight;
  std::vector<float> known_classes;
};

// Makes the guide of an attribute to be scored later at a node while the
// current one is sorted. A guide depends only on which values are sorted,
// not on their order, so it can be made from the node's value column before
// the sorts before it have left the keys in the order its own sort starts
// from.
class GuideMaker : public HelperThread {
 public:
  using HelperThread::HelperThread;
  // Starts work for attribute `att` at node `node`: `make` fills in its
  // guide, if it makes one.
  void Request(long long node, int att, std::function<bool(GuideTables&)> make) {
    node_ = node;
    att_ = att;
    HelperThread::Submit([this, make = std::move(make)] { made_ = make(tables_); });
  }

  bool Free() const { return node_ < 0; }
  bool Holds(long long node, int att) const { return node_ == node && att_ == att; }

  // Waits for the work asked for, and swaps its guide into `into` if it
  // made one; false when it made none.
  bool Take(GuideTables& into) {
    Wait();
    node_ = -1;
    if (made_) std::swap(into, tables_);
    return made_;
  }

  // Waits for the work in hand and forgets what was asked.
  void Drop() {
    node_ = -1;
    Wait();
  }
  void DropQuietly() noexcept {
    node_ = -1;
    WaitQuietly();
  }

 private:
  long long node_ = -1;
  int att_ = 0;
  bool made_ = false;
  GuideTables tables_;
};

// Two makers, so that a guide can be asked for two attributes ahead and a
// slow one does not hold up the sort after it.
class GuideMakers {
 public:
  explicit GuideMakers(bool watch) {
    for (int m = 0; m < 2; ++m) {
      try {
        makers_.push_back(std::make_unique<GuideMaker>(watch));
      } catch (const std::system_error&) {
        break;  // fewer threads to be had
      }
    }
  }

  bool empty() const { return makers_.empty(); }

  GuideMaker* Holding(long long node, int att) {
    for (auto& maker : makers_) {
      if (maker->Holds(node, att)) return maker.get();
    }
    return nullptr;
  }
  bool AllFree() const {
    return std::all_of(makers_.begin(), makers_.end(), [](const auto& maker) { return maker->Free(); });
  }
  GuideMaker* AnyFree() {
    for (auto& maker : makers_) {
      if (maker->Free()) return maker.get();
    }
    return nullptr;
  }

  void DropAll() {
    for (auto& maker : makers_) maker->Drop();
  }
  void DropAllQuietly() noexcept {
    for (auto& maker : makers_) maker->DropQuietly();
  }

 private:
  std::vector<std::unique_ptr<GuideMaker>> makers_;
};

namespace {

// Makes the scratch tables big enough for positions up to `last`.
void GrowScratch(ConstructionTables& tables, int last) {
  const size_t needed = static_cast<size_t>(last) + 1;
  if (tables.sort_keys.size() < needed) {
    tables.sort_keys.resize(needed);
    tables.sort_cases.resize(needed);
  }
  // OutcomesAhead may have made it longer already, and its entries beyond
  // this range still hold.
  if (tables.sort_info.size() < needed) tables.sort_info.resize(needed);
}

// Takes the order, weights and classes of cases first .. last as they stand:
// the keys' positions then index sort_cases and sort_info.
void TakeSnapshot(const GrowContext& ctx, int first, int last) {
  PutCasesInOrder(ctx);
  ConstructionTables& tables = ctx.tables;
  const Case* cases = ctx.problem.cases.data() + first;
  Case* saved = tables.sort_cases.data() + first;
  SortInfo* info = tables.sort_info.data() + first;
  SortKey* keys = tables.sort_keys.data() + first;
  ShareOut(ctx, last - first + 1, [=](int from, int to) {
    for (int i = from; i < to; ++i) {
      const Case c = cases[i];
      saved[i] = c;
      info[i] = SortInfo{CaseWeight(c), CaseClass(c)};
      keys[i].position = first + i;
    }
  });
  tables.chain_serial = tables.node_scoring ? tables.node_serial : -1;
  tables.chain_first = first;
  tables.chain_last = last;
  tables.column_atts.clear();
  tables.spare_column_atts.clear();
}

// Values a single-threaded run may hold in columns for a node: in nodes
// small enough, every value column is copied in one pass over the records.
constexpr int ColumnBudget = 1 << 20;

// The attributes whose values are copied into columns with `att`: those to
// be scored next at this node with it, about a sixth of the case records'
// size, so that one pass over the records serves them all.
std::vector<int> ColumnGroup(const GrowContext& ctx, int att) {
  const Problem& problem = ctx.problem;
  int room = std::max(1, (problem.AttributeCount + 2) / 6);
  if (ctx.options.Threads < 2) {
    const int length = ctx.tables.chain_last - ctx.tables.chain_first + 1;
    room = std::max(room, ColumnBudget / std::max(1, length));
  }
  std::vector<int> atts(1, att);
  if (ctx.tables.node_scoring) {
    for (int a = att + 1; a <= problem.AttributeCount && static_cast<int>(atts.size()) < room; ++a) {
      if (IsUsable(problem, a) && IsContinuousAttribute(problem.attributes[a])) atts.push_back(a);
    }
  }
  return atts;
}

// Copies the values of `atts` at the snapshot's positions into `out`, one
// column after another; `share` lets the job's own thread share the copy
// with the sort threads.
void CopyColumns(const GrowContext& ctx, const std::vector<int>& atts, std::vector<AttValue>& out,
                 bool share = false) {
  const ConstructionTables& tables = ctx.tables;
  const size_t length = static_cast<size_t>(tables.chain_last - tables.chain_first + 1);
  const size_t columns = atts.size();
  const size_t needed = columns * length;
  size_t room = std::max(out.size(), needed);
  // Room beyond a small node's budget goes back once a set needs at most
  // half of it: the root's columns would otherwise stay while the tree grows.
  const size_t kept = std::max(needed, static_cast<size_t>(ColumnBudget));
  if (kept <= room / 2) room = kept;
  if (room != out.size()) {
    // The values held are not read again: they go before the new room comes.
    std::vector<AttValue>().swap(out);
    out.resize(room);
  }
  AttValue* column = out.data();
  const Case* saved = tables.sort_cases.data() + tables.chain_first;
  const int* att = atts.data();
  const auto copy = [=](int from, int to) {
    for (int i = from; i < to; ++i) {
      if (i + RecordsAhead < to) {  // the columns may span two cache lines
        __builtin_prefetch(saved[i + RecordsAhead] + att[0]);
        __builtin_prefetch(saved[i + RecordsAhead] + att[columns - 1]);
      }
      const Case c = saved[i];
      for (size_t j = 0; j < columns; ++j) column[j * length + i] = c[att[j]];
    }
  };
  if (share) {
    ShareOut(ctx, static_cast<int>(length), copy);
  } else {
    copy(0, static_cast<int>(length));
  }
}

// The values of `att` at the snapshot's positions (column[position - first]),
// from the columns in hand, the spare ones copied ahead, or a new copy.
const AttValue* ValueColumn(const GrowContext& ctx, int att) {
  ConstructionTables& tables = ctx.tables;
  const size_t length = static_cast<size_t>(tables.chain_last - tables.chain_first + 1);
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t j = 0; j < tables.column_atts.size(); ++j) {
      if (tables.column_atts[j] == att) return tables.sort_columns.data() + j * length;
    }
    if (std::find(tables.spare_column_atts.begin(), tables.spare_column_atts.end(), att) ==
        tables.spare_column_atts.end()) {
      break;
    }
    tables.column_atts.swap(tables.spare_column_atts);
    tables.sort_columns.swap(tables.spare_columns);
    tables.spare_column_atts.clear();  // those attributes have been scored
  }
  tables.column_atts = ColumnGroup(ctx, att);
  CopyColumns(ctx, tables.column_atts, tables.sort_columns, true);
  return tables.sort_columns.data();
}

// Puts cases first .. last in the order of their keys.
void WriteBack(const GrowContext& ctx, int first, int last) {
  const SortKey* r = ctx.tables.sort_keys.data() + first;
  const Case* saved = ctx.tables.sort_cases.data();
  Case* cases = ctx.problem.cases.data() + first;
  ShareOut(ctx, last - first + 1, [=](int from, int to) {
    for (int i = from; i < to; ++i) cases[i] = saved[r[i].position];
  });
}

// Nodes with at least this many cases have the next attribute's guide made
// beside the current attribute's sort.
constexpr int GuideAheadMin = 1 << 10;

// The continuous attribute scored after `att` at a node, or 0.
int NextContinuous(const Problem& problem, int att) {
  for (int next = att + 1; next <= problem.AttributeCount; ++next) {
    if (IsUsable(problem, next) && IsContinuousAttribute(problem.attributes[next])) return next;
  }
  return 0;
}

bool ColumnHeld(const ConstructionTables& tables, int att) {
  return std::find(tables.column_atts.begin(), tables.column_atts.end(), att) != tables.column_atts.end();
}

// The threads that make guides ahead, for a node of cases first .. last
// being scored; null when guides are made as their sorts start.
GuideMakers* GuideMakersFor(const GrowContext& ctx, int first, int last) {
  ConstructionTables& tables = ctx.tables;
  // Larger nodes than guides are made for would only have their columns
  // copied ahead, at the cost of a spare set as long as the node.
  const int n = last - first + 1;
  if (!(ctx.options.Threads > 1 && tables.node_scoring && n >= GuideAheadMin && n <= GuideMax))
    return nullptr;
  if (!tables.guide_makers) {
    tables.guide_makers = std::make_shared<GuideMakers>(WatchBeforeSleeping(ctx));
  }
  return tables.guide_makers->empty() ? nullptr : tables.guide_makers.get();
}

// What a guide thread needs to make the guide of `att` from its column at
// the node of cases first .. last.
struct GuideWork {
  int span;           // the cases; the known values are at most as many, and the maker counts them
  int base;           // the first case's position
  bool worth;         // whether the guide is worth making, or only the columns
  KnownValues known;  // which values are sorted

  GuideWork(const GrowContext& ctx, int att, int first, int last)
      : span(last - first + 1), base(first), worth(false), known{} {
    const float chance = EqualChance(ctx.tables, att + 1);
    worth = FewEqualPairs(chance, std::min(span, GuideMax));
    const Attribute& attribute = ctx.problem.attributes[att];
    known =
        KnownValues{attribute.has_unknown || attribute.has_not_applicable, att != ctx.problem.ClassAttribute};
  }

  bool Make(const AttValue* column, GuideTables& g) const {
    return worth && GuideFromColumn(column, span, base, known, g);
  }
};

// Asks `maker` for the guide of `att` at the node of cases first .. last,
// if it is worth one, and to copy its values into columns if they are not
// there yet. The columns stay as they are until `att` is scored, which
// waits for the maker first.
void RequestGuide(const GrowContext& ctx, GuideMaker& maker, int att, int first, int last) {
  const GuideWork work(ctx, att, first, last);
  maker.Request(ctx.tables.node_serial, att,
                [&ctx, att, work](GuideTables& g) { return work.Make(ValueColumn(ctx, att), g); });
}

// Asks `maker` to copy the columns of `att` and those scored after it into
// the spare columns, while the columns in hand are still being read, and to
// make the guide of `att` from them.
void RequestColumnsAhead(const GrowContext& ctx, GuideMaker& maker, int att, int first, int last) {
  ConstructionTables& tables = ctx.tables;
  tables.spare_column_atts = ColumnGroup(ctx, att);  // read by the maker; left alone until it is done
  const GuideWork work(ctx, att, first, last);
  maker.Request(tables.node_serial, att, [&ctx, work](GuideTables& g) {
    CopyColumns(ctx, ctx.tables.spare_column_atts, ctx.tables.spare_columns);
    return work.Make(ctx.tables.spare_columns.data(), g);  // `att` leads its columns
  });
}

// Gives cases first .. last the order of their keys. While a node's
// attributes are scored, the next value sort starts from the keys, so only
// the last order needs writing back: it is written when something else reads
// the cases (PutCasesInOrder).
void TakeKeyOrder(const GrowContext& ctx, int first, int last) {
  ForgetTalliesAhead(ctx);
  if (ctx.tables.node_scoring) {
    ctx.tables.order_pending = true;
  } else {
    WriteBack(ctx, first, last);
  }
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
  const WholeTerms& terms = *s.whole_terms;
  const double base = WeightedEntropy(known_classes, 1, class_count, terms) / known;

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
  RowEntropy low_entropy(class_count, terms), high_entropy(class_count, terms);
  int tries = 0;
  double best_info = 1e38;
  double best_split_info = 0;
  int best = -1;
  for (; p <= last_cut; ++p) {
    if (p + RecordsAhead <= last) __builtin_prefetch(&r.of(p + RecordsAhead));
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
        best_split_info = WeightedEntropy(outcome_weight, 0, 3, terms) / W;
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

void EvaluateContinuous(const GrowContext& ctx, int att, int first, int last) {
  ConstructionTables& tables = ctx.tables;
  Problem& problem = ctx.problem;
  const Attribute& attribute = problem.attributes[att];
  const int class_count = problem.ClassCount;
  const float min_cases = ctx.options.MinCases;
  std::vector<std::vector<float>>& tally = tables.tally;

  // With helper threads, a large node's scan for the best cut runs beside
  // the next attribute's sort: the keys then alternate between two buffers.
  ScanPipeline* pipeline = nullptr;
  if (ctx.options.Threads > 1 && tables.node_scoring && last - first + 1 >= PipelineMin) {
    if (!tables.scan_pipeline) {
      try {
        tables.scan_pipeline = std::make_shared<ScanPipeline>(WatchBeforeSleeping(ctx));
      } catch (const std::system_error&) {
        // No thread to be had: the scans run here.
      }
    }
    pipeline = tables.scan_pipeline.get();
  }

  ClearTally(ctx, 3);
  if (tables.sort_keys.size() < static_cast<size_t>(last) + 1 && tables.scan_pipeline) {
    tables.scan_pipeline->Wait();  // the scan in hand reads the keys being regrown
  }
  GrowScratch(tables, last);
  // The order the previous scoring at this node left is the order of its
  // keys; otherwise start from the cases as they stand.
  const bool chained = tables.node_scoring && tables.chain_serial == tables.node_serial &&
                       tables.chain_first == first && tables.chain_last == last;
  if (!chained) TakeSnapshot(ctx, first, last);
  // A guide made while the attribute before was sorted (it names the
  // snapshot's positions, so it is only good for the same snapshot).
  GuideTables* ready = nullptr;
  if (tables.guide_makers) {
    GuideMaker* maker = tables.guide_makers->Holding(tables.node_serial, att);
    if (maker && maker->Take(tables.guide) && chained) ready = &tables.guide;
  }
  // A maker may be reading the columns; a new set must wait for it.
  if (tables.guide_makers && !ColumnHeld(tables, att)) tables.guide_makers->DropAll();
  const AttValue* column = ValueColumn(ctx, att);
  // The next attributes' guides are made meanwhile: at once when their
  // values are in the columns, else once this attribute's column has been
  // read (a new set of columns replaces this one, which no maker reads then).
  GuideMakers* makers = GuideMakersFor(ctx, first, last);
  int next = 0;
  bool next_later = false;
  if (makers) {
    next = NextContinuous(problem, att);
    const int after = next > 0 ? NextContinuous(problem, next) : 0;
    for (const int a : {next, after}) {
      if (a == 0 || makers->Holding(tables.node_serial, a)) continue;
      if (!ColumnHeld(tables, a)) {
        // The next attribute's values come in a new set of columns: copied
        // ahead into the spare ones when it is the one after next, else
        // once this attribute's column has been read.
        const bool ahead = a == after && tables.spare_column_atts.empty();
        GuideMaker* maker = ahead ? makers->AnyFree() : nullptr;
        if (maker) RequestColumnsAhead(ctx, *maker, a, first, last);
        next_later = a == next;
        break;
      }
      if (GuideMaker* maker = makers->AnyFree()) RequestGuide(ctx, *maker, a, first, last);
    }
  }
  SortKey* key = tables.sort_keys.data();
  const SortKey* key_in = key;
  if (pipeline) {
    if (pipeline->spare_keys.size() < tables.sort_keys.size())
      pipeline->spare_keys.resize(tables.sort_keys.size());
    key = pipeline->spare_keys.data();
  }
  const SortInfo* info = tables.sort_info.data();

  // Copy the cases into keys, tallying their classes, and move unknown
  // and N/A cases to the front of the range. W, known, usable, low and the
  // information sums are doubles; the tallies stay float.
  const bool check_values = attribute.has_unknown || attribute.has_not_applicable;
  const bool na_apart = att != problem.ClassAttribute;
  const auto row_of = [=](AttValue value) {
    if (!check_values) return 3;
    if (IsUnknown(value)) return 0;
    return na_apart && IsNotApplicable(value) ? 1 : 3;
  };
  double weight_sum = 0;
  int split = first;
  if (!check_values) tally[3][0] = 0;  // as a fresh class tally of row 3
  if (pipeline && last - first + 1 <= SumsApartMax) {
    // The sums follow the keys' order, so one thread makes them, beside
    // the keys (a spare set, so the keys read stay as they are).
    std::vector<float>* rows = tally.data();
    const auto sum_up = [&, rows] {
      // Locals, so that the stores to the tallies do not make the loop
      // read them again.
      const SortKey* const in = key_in;
      const SortInfo* const infos = info;
      const AttValue* const values = column;
      const auto row_of_value = row_of;
      float* const row_sums[4] = {rows[0].data(), rows[1].data(), rows[2].data(), rows[3].data()};
      const int from = first;
      const int to = last;
      double sum = 0;
      for (int i = from; i <= to; ++i) {
        if (i + 64 <= to) {
          __builtin_prefetch(&infos[in[i + 64].position]);
          __builtin_prefetch(&values[in[i + 64].position - from]);
        }
        const int position = in[i].position;
        const SortInfo case_info = infos[position];
        sum += case_info.weight;
        row_sums[row_of_value(values[position - from])][case_info.case_class] += case_info.weight;
      }
      weight_sum = sum;
    };
    SortPool& pool = PoolOf(ctx);
    int open = 0;
    pool.Start(sum_up, open);
    for (int i = first; i <= last; ++i) {
      if (i + 64 <= last) __builtin_prefetch(&column[key_in[i + 64].position - first]);
      const int position = key_in[i].position;
      const AttValue value = column[position - first];
      key[i] = SortKey{value.continuous, position};
      if (row_of(value) != 3) std::swap(key[i], key[split++]);
    }
    pool.WaitFor(open);
  } else {
    for (int i = first; i <= last; ++i) {
      if (i + 64 <= last) {
        __builtin_prefetch(&info[key_in[i + 64].position]);
        __builtin_prefetch(&column[key_in[i + 64].position - first]);
      }
      const int position = key_in[i].position;
      const SortInfo case_info = info[position];
      const AttValue value = column[position - first];
      key[i] = SortKey{value.continuous, position};
      weight_sum += case_info.weight;
      const int row = row_of(value);
      tally[row][case_info.case_class] += case_info.weight;
      if (row != 3) std::swap(key[i], key[split++]);
    }
  }
  if (pipeline) tables.sort_keys.swap(pipeline->spare_keys);
  if (next_later && makers->AllFree()) RequestGuide(ctx, *makers->AnyFree(), next, first, last);
  const double W = tables.all_weights_one ? last - first + 1 : weight_sum;

  double na_info = 0;
  if (check_values) {
    for (int row = 0; row <= 1; ++row) {
      double sum = 0;
      for (int k = 1; k <= class_count; ++k) sum += tally[row][k];
      tables.outcome_weight[row] = static_cast<float>(sum);
    }
    na_info = WeightedEntropy(tally[1], 1, class_count, tables.Terms());
  }

  const double known = W - tables.outcome_weight[0];
  const double usable = known - tables.outcome_weight[1];
  tables.att_unknown_share[att] = static_cast<float>(1 - known / W);
  if (usable < 2 * min_cases) {
    if (pipeline) pipeline->Wait();  // its scan reads the keys the next attribute is gathered into
    TakeKeyOrder(ctx, first, last);
    return;
  }

  SortRange(ctx, tables.sort_keys.data(), split, last, first, att + 1, ready);
  TakeKeyOrder(ctx, first, last);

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
  scan.whole_terms = &tables.Terms();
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

void RunInPieces(const GrowContext& ctx, int n, const std::function<void(int, int)>& work) {
  ShareOut(ctx, n, work);
}

void RunSideBySide(const GrowContext& ctx, int count, const std::function<void(int, int)>& task) {
  if (ctx.options.Threads > 1 && count > 1) {
    SortPool& pool = PoolOf(ctx);
    pool.Share(count, std::min(pool.Workers(), count), task);
  } else {
    task(0, count);
  }
}

void PutCasesInOrder(const GrowContext& ctx) {
  ConstructionTables& tables = ctx.tables;
  if (!tables.order_pending) return;
  tables.order_pending = false;
  WriteBack(ctx, tables.chain_first, tables.chain_last);
}

void FinishContinuousScoring(const GrowContext& ctx) {
  PutCasesInOrder(ctx);
  if (ctx.tables.scan_pipeline) ctx.tables.scan_pipeline->Wait();
  if (ctx.tables.guide_makers) ctx.tables.guide_makers->DropAll();
}

void AbandonContinuousScoring(const GrowContext& ctx) noexcept {
  PutCasesInOrder(ctx);
  if (ctx.tables.scan_pipeline) ctx.tables.scan_pipeline->WaitQuietly();
  if (ctx.tables.guide_makers) ctx.tables.guide_makers->DropAllQuietly();
}

void SortByValue(const GrowContext& ctx, int first, int last, int att) {
  if (first >= last) return;
  ConstructionTables& tables = ctx.tables;
  std::vector<Case>& cases = ctx.problem.cases;
  GrowScratch(tables, last);
  SortKey* key = tables.sort_keys.data();
  tables.chain_serial = -1;  // its keys no longer follow a node's scoring
  for (int i = first; i <= last; ++i) {
    const Case c = cases[i];
    tables.sort_cases[i] = c;
    key[i] = SortKey{att < 0 ? CaseWeight(c) : c[att].continuous, i};
  }
  SortRange(ctx, key, first, last, first, att + 1, nullptr);
  WriteBack(ctx, first, last);
}

void ReleasePartitionScratch() { pass_scratches = PassScratches(); }

void ReleaseSortScratch(ConstructionTables& tables) {
  tables.sort_keys = std::vector<SortKey>();
  tables.sort_info = std::vector<SortInfo>();
  tables.sort_cases = std::vector<Case>();
  tables.guide = GuideTables();
  tables.guide_ranks = std::vector<uint32_t>();
  tables.rank_out = std::vector<uint32_t>();
  tables.rank_back = std::vector<int32_t>();
  tables.pass_keys = std::vector<SortKey>();
  tables.pass_back = std::vector<int32_t>();
  tables.case_outcome = std::vector<uint8_t>();
  tables.classes_ahead_last = -1;
  tables.sort_columns = std::vector<AttValue>();
  tables.column_atts.clear();
  tables.spare_columns = std::vector<AttValue>();
  tables.spare_column_atts.clear();
  tables.chain_serial = -1;
  tables.order_pending = false;
  tables.scan_pipeline.reset();  // its second key buffer is as long as the first
  tables.guide_makers.reset();
  ReleasePartitionScratch();
}

void AllowVectorPartitions(bool allow) {
#if defined(__x86_64__)
  vector_partitions_allowed.store(allow, std::memory_order_relaxed);
#else
  (void)allow;
#endif
}

void SnapThresholds(const GrowContext& ctx, TreeNode& tree) {
  Problem& problem = ctx.problem;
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

      const int last = ctx.case_count - 1;
      if (sorted_first < 0) {
        sorted_first = GroupByOutcome(ctx, 0, 0, last, *node) + 1;
        sorted_first = GroupByOutcome(ctx, 1, sorted_first, last, *node) + 1;
        SortByValue(ctx, sorted_first, last, a);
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
