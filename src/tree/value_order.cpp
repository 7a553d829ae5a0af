#include "tree/value_order.h"

#include <algorithm>

namespace trevik {

void PlainSortByValue(std::vector<Case>& cases, int first, int last, int att) {
  if (first >= last) return;
  std::sort(cases.begin() + first, cases.begin() + last + 1,
            [att](const AttValue* a, const AttValue* b) { return SortsBefore(a, b, att); });
}

}  // namespace trevik
