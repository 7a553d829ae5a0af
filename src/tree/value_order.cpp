/*
 * Sorts cases by an attribute's value or by weight, with the case number deciding ties.
 * PlainSortByValue compares cases directly, while SortCasesByValue packs value and number into one
 * integer key, has SortKeys radix sort the keys with their positions in tow, and rebuilds the
 * range from a saved copy. The scratch vectors grow but do not shrink, so reusing them saves
 * allocations.
 */
#include "tree/value_order.h"

#include <algorithm>
#include <cstring>

namespace trevik {

void PlainSortByValue(std::vector<Case>& cases, int first, int last, int att) {
  if (first >= last) return;
  std::sort(cases.begin() + first, cases.begin() + last + 1,
            [att](const AttValue* a, const AttValue* b) { return SortsBefore(a, b, att); });
}

uint32_t OrderedBits(float value) {
  // Turns -0 into +0; left alone, -0 would get the key just below that of +0 and ties would ignore
  // the case number.
  if (value == 0) value = 0;
  uint32_t u;
  std::memcpy(&u, &value, sizeof u);
  // Positive values get the sign bit flipped, negative ones all bits, as their magnitudes run
  // backwards: -2 gives 3FFFFFFF, -1 gives 407FFFFF and 1 gives BF800000 (hex).
  return u ^ (static_cast<uint32_t>(static_cast<int32_t>(u) >> 31) | 0x80000000u);
}

int NumberBits(int32_t top) {
  // A top of 5 gives 3 bits, a top of 0 gives none.
  int bits = 0;
  while (bits < 31 && (int64_t{1} << bits) <= top) ++bits;
  return bits;
}

void SortKeys(std::vector<uint64_t>& keys, size_t n, int bits, std::vector<uint64_t>& buffer,
              std::vector<uint32_t>* tag, std::vector<uint32_t>* tag_buffer) {
  // Eleven bits a pass, from the lowest: each pass keeps the order of keys
  // with equal digits, and a digit all keys share is passed over.
  constexpr int Width = 11;
  constexpr size_t Buckets = size_t{1} << Width;
  constexpr uint64_t Mask = Buckets - 1;
  const int digits = (bits + Width - 1) / Width;
  if (n < 2) return;
  std::vector<uint32_t> counts(static_cast<size_t>(digits) * Buckets, 0);
  // One scan counts the digits for all passes, which holds because a pass reorders keys without
  // changing them.
  for (size_t i = 0; i < n; ++i) {
    const uint64_t k = keys[i];
    for (int d = 0; d < digits; ++d) ++counts[d * Buckets + ((k >> (Width * d)) & Mask)];
  }
  if (buffer.size() < n) buffer.resize(n);
  const bool tagged = tag != nullptr && !tag->empty();
  if (tagged && tag_buffer->size() < n) tag_buffer->resize(n);
  uint64_t* from = keys.data();
  uint64_t* to = buffer.data();
  uint32_t* tag_from = tagged ? tag->data() : nullptr;
  uint32_t* tag_to = tagged ? tag_buffer->data() : nullptr;
  for (int d = 0; d < digits; ++d) {
    uint32_t* start = counts.data() + d * Buckets;
    if (start[(from[0] >> (Width * d)) & Mask] == n) continue;
    uint32_t sum = 0;
    for (size_t b = 0; b < Buckets; ++b) {
      const uint32_t c = start[b];
      // Counts become start positions: 3, 0, 2 turn into 0, 3, 3.
      start[b] = sum;
      sum += c;
    }
    if (tagged) {
      for (size_t i = 0; i < n; ++i) {
        const uint32_t s = start[(from[i] >> (Width * d)) & Mask]++;
        to[s] = from[i];
        tag_to[s] = tag_from[i];
      }
      std::swap(tag_from, tag_to);
    } else {
      for (size_t i = 0; i < n; ++i) to[start[(from[i] >> (Width * d)) & Mask]++] = from[i];
    }
    std::swap(from, to);
  }
  // After an odd number of passes made, the result lies in the buffer and has to be copied back.
  if (from != keys.data()) {
    std::memcpy(keys.data(), from, n * sizeof(uint64_t));
    if (tagged) std::memcpy(tag->data(), tag_from, n * sizeof(uint32_t));
  }
}

void SortCasesByValue(std::vector<Case>& cases, int first, int last, int att, ValueSortScratch& s) {
  if (first >= last) return;
  const size_t n = static_cast<size_t>(last - first + 1);
  int32_t top = 0;
  for (int i = first; i <= last; ++i) top = std::max(top, CaseNumber(cases[i]));
  const int number_bits = NumberBits(top);
  if (s.keys.size() < n) {
    s.keys.resize(n);
    s.position.resize(n);
    s.saved.resize(n);
  }
  for (size_t i = 0; i < n; ++i) {
    const Case c = cases[first + i];
    s.saved[i] = c;
    s.keys[i] = OrderKey(SortValue(c, att), CaseNumber(c), number_bits);
    s.position[i] = static_cast<uint32_t>(i);
  }
  SortKeys(s.keys, n, 32 + number_bits, s.buffer, &s.position, &s.position_buffer);
  // Reads from the saved copy, since the range is being overwritten.
  for (size_t i = 0; i < n; ++i) cases[first + i] = s.saved[s.position[i]];
}

}  // namespace trevik
