/*
 * Checks the two generators behind random choices: one gives fractions in [0, 1) and can be reset
 * with a seed, the other gives integers from 0 to 32767 and is reset without one. The tests
 * compare whole sequences of draws, so a change to the recurrence or to the number of discarded
 * draws makes them fail.
 */
#include "input/random.h"

#include <gtest/gtest.h>

#include <vector>

namespace trevik {
namespace {

// The generator is passed by reference, so a second call continues the sequence where the first
// one stopped.
std::vector<double> Draws(RandomGenerator& random, int n) {
  std::vector<double> draws;
  for (int k = 0; k < n; ++k) draws.push_back(random.RandomFraction());
  return draws;
}

TEST(RandomGenerator, FractionsInUnitIntervalWithMeanAboutHalf) {
  RandomGenerator random;
  random.ResetRandom(1);
  double sum = 0;
  for (double u : Draws(random, 100000)) {
    ASSERT_GE(u, 0.0);
    ASSERT_LT(u, 1.0);
    sum += u;
  }
  EXPECT_NEAR(sum / 100000, 0.5, 0.01);
}

TEST(RandomGenerator, ResetDiscardsSeedPlusThousandDraws) {
  // A fresh generator starts itself at its first draw, as a reset does.
  RandomGenerator fresh;
  // The longest case needs 1000 discarded draws, 50 more for the largest seed and the 20 that are
  // compared.
  std::vector<double> from_start = Draws(fresh, 1000 + 50 + 20);
  for (int seed : {0, 1, 50}) {
    SCOPED_TRACE(seed);
    RandomGenerator random;
    Draws(random, 333);  // whatever came before
    random.ResetRandom(seed);
    std::vector<double> expected(from_start.begin() + 1000 + seed, from_start.begin() + 1000 + seed + 20);
    EXPECT_EQ(Draws(random, 20), expected);
  }
}

// Each draw is the one 55 draws back minus the one 24 back, wrapped into
// [0, 1): the subtractive recurrence with positions 31 apart.
TEST(RandomGenerator, LaggedSubtractiveRecurrence) {
  RandomGenerator random;
  random.ResetRandom(3);
  std::vector<double> x = Draws(random, 400);
  // Starting at 55 keeps the index n - 55 from going below 0.
  for (size_t n = 55; n < x.size(); ++n) {
    double expected = x[n - 55] - x[n - 24];
    if (expected < 0) expected += 1;
    ASSERT_EQ(x[n], expected) << n;
  }
}

TEST(RandomGenerator, SeedsOutOfRangeAreClamped) {
  struct Row {
    int seed, same_as;
  };
  // Seeds are limited to 0 through 1000000, so a reset discards at most 1001000 draws.
  const Row rows[] = {{-5, 0}, {-2000000000, 0}, {2000000000, 1000000}, {1000001, 1000000}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.seed);
    RandomGenerator a, b;
    a.ResetRandom(row.seed);
    b.ResetRandom(row.same_as);
    EXPECT_EQ(Draws(a, 10), Draws(b, 10));
  }
}

TEST(HoldOutGenerator, RestartsAtOne) {
  HoldOutGenerator g;
  std::vector<int> first;
  for (int k = 0; k < 100; ++k) {
    first.push_back(g.Next());
    ASSERT_GE(first.back(), 0);
    ASSERT_LE(first.back(), 32767);
  }
  g.Reset();
  for (int k = 0; k < 100; ++k) EXPECT_EQ(g.Next(), first[k]);
}

}  // namespace
}  // namespace trevik
