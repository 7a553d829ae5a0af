// Which rows of the file go to the test set when a share of them is held
// out: in each class, that share of its rows (rounded), chosen at random
// from a seed, so the test set keeps the class proportions and the rows
// keep their order.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace trevik {

class HoldOut {
 public:
  // `rows` per stratum (the classes, and one more for rows of unknown class).
  HoldOut(const std::vector<long long>& rows, double share, uint32_t seed);
  // Whether the next row, of stratum `s`, is held out.
  bool Next(size_t s);

 private:
  std::vector<long long> rows_left_, held_left_;
  std::mt19937 random_;  // the same numbers on every platform for a seed
};

}  // namespace trevik
