// The order cases take when they are sorted by the value of an attribute
// (or by weight): ascending values, and cases of equal value in the order of
// their numbers. Every sort of training cases gives this order, so results
// do not depend on how a sort is done.
#pragma once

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

// The straightforward sort into that order, beside the fast ones as the
// order they must give.
void PlainSortByValue(std::vector<Case>& cases, int first, int last, int att);

}  // namespace trevik
