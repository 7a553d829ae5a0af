// The shared subtractive random generator (samples, boosted votes, folds) and
// the second, linear congruential one that only cuts down a hold-out part.
#pragma once

#include <cstdint>

namespace trevik {

class RandomGenerator {
 public:
  // A value in [0, 1).
  double RandomFraction();
  // Restarts the generator and draws seed + 1000 numbers.
  void ResetRandom(int seed);

 private:
  void Start();
  double table_[55] = {};
  int i_ = 0;
  int j_ = 0;
};

class HoldOutGenerator {
 public:
  // An integer 0 .. 32767.
  int Next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7FFF);
  }
  void Reset() { state_ = 1; }

 private:
  uint32_t state_ = 1;
};

}  // namespace trevik
