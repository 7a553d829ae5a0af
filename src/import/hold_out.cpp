#include "import/hold_out.h"

#include <cmath>

namespace trevik {

HoldOut::HoldOut(const std::vector<long long>& rows, double share, uint32_t seed)
    : rows_left_(rows), random_(seed) {
  for (long long n : rows) held_left_.push_back(std::llround(static_cast<double>(n) * share));
}

bool HoldOut::Next(size_t s) {
  if (s >= rows_left_.size() || rows_left_[s] <= 0) return false;
  // Selection sampling: the row is taken with the chance that leaves exactly
  // the wanted number taken when the stratum ends.
  double u = static_cast<double>(random_()) / 4294967296.0;
  bool held = u * static_cast<double>(rows_left_[s]) < static_cast<double>(held_left_[s]);
  --rows_left_[s];
  if (held) --held_left_[s];
  return held;
}

}  // namespace trevik
