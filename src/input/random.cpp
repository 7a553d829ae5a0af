#include "input/random.h"

#include <algorithm>

namespace trevik {
namespace {

// Larger seeds would only burn time: a seed of a billion is a billion draws.
constexpr int MaxSeed = 1000000;

}  // namespace

void RandomGenerator::Start() {
  double prev = 0.314159285;
  double cur = 1.0;
  for (int k = 21; k <= 55 * 21; k += 21) {
    table_[k % 55] = cur;
    double next = prev - cur;
    if (next < 0) next += 1;
    prev = cur;
    cur = next;
  }
  for (int round = 0; round < 6; ++round) {
    for (int m = 0; m < 55; ++m) {
      table_[m] -= table_[(m + 30) % 55];
      if (table_[m] < 0) table_[m] += 1;
    }
  }
  i_ = 0;
  j_ = 31;
}

double RandomGenerator::RandomFraction() {
  // i and j stay 31 apart once started, so equal positions mean "restart".
  if (i_ == j_) Start();
  i_ = (i_ + 1) % 55;
  j_ = (j_ + 1) % 55;
  table_[i_] -= table_[j_];
  if (table_[i_] < 0) table_[i_] += 1;
  return table_[i_];
}

void RandomGenerator::ResetRandom(int seed) {
  seed = std::clamp(seed, 0, MaxSeed);
  i_ = j_ = 0;
  for (int n = 0; n < seed + 1000; ++n) RandomFraction();
}

}  // namespace trevik
