// The order cases take when they are sorted by the value of an attribute
// (or by weight): ascending values, and cases of equal value in the order of
// their numbers. Every sort of training cases gives this order, so results
// do not depend on how a sort is done.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/att_value.h"

namespace trevik {

// The value a sort of cases by `att` orders by; att = -1 is the case weight.
inline float SortValue(const AttValue* c, int att) { return att < 0 ? c[-1].continuous : c[att].continuous; }

// Whether case a comes before case b when sorted by `att`.
inline bool SortsBefore(const AttValue* a, const AttValue* b, int att) {
  const float x = SortValue(a, att);
  const float y = SortValue(b, att);
  if (x < y) return true;
  if (y < x) return false;
  return CaseNumber(a) < CaseNumber(b);
}

// The straightforward sort into that order, beside the fast one as the
// order it must give.
void PlainSortByValue(std::vector<Case>& cases, int first, int last, int att);

// A float's bits as an unsigned number in the same order; -0 counts as +0,
// as the two compare equal.
uint32_t OrderedBits(float value);

// The bits a case number takes in a sort key, for numbers up to `top`.
int NumberBits(int32_t top);

// The sort key of a value and a case number of `number_bits` bits: keys
// compare as the cases do.
inline uint64_t OrderKey(float value, int32_t number, int number_bits) {
  return static_cast<uint64_t>(OrderedBits(value)) << number_bits | static_cast<uint32_t>(number);
}

// Sorts keys[0 .. n - 1] on their low `bits` bits (a radix sort: linear in
// n); `tag`, when not empty, is moved along with the keys. `buffer` and
// `tag_buffer` are scratch.
void SortKeys(std::vector<uint64_t>& keys, size_t n, int bits, std::vector<uint64_t>& buffer,
              std::vector<uint32_t>* tag = nullptr, std::vector<uint32_t>* tag_buffer = nullptr);

// What SortCasesByValue keeps between calls.
struct ValueSortScratch {
  std::vector<uint64_t> keys, buffer;
  std::vector<uint32_t> position, position_buffer;
  std::vector<Case> saved;
};

// Sorts cases first .. last into the order by `att` (-1: by weight).
void SortCasesByValue(std::vector<Case>& cases, int first, int last, int att, ValueSortScratch& scratch);

}  // namespace trevik
