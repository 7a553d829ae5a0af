#include "app/class_probabilities.h"

#include <gtest/gtest.h>

#include <vector>

namespace trevik {
namespace {

TEST(ClassProbabilities, ScaledToOneInClassOrder) {
  struct Row {
    std::vector<float> class_prob;  // [0 .. ClassCount]
    int predicted;
    std::vector<float> probs;
  };
  const Row rows[] = {
      // A leaf's weights leave out the class it never saw.
      {{0, 0.5f, 0.25f, 0}, 1, {2.0f / 3, 1.0f / 3, 0}},
      // A boosted vote already sums to 1; entry 0 is no class.
      {{0.7f, 0.25f, 0.75f}, 2, {0.25f, 0.75f}},
      // No rule fired: the default class's half is all there is.
      {{0, 0, 0, 0.5f}, 3, {0, 0, 1}},
      // Nothing reached a leaf: all on the class chosen.
      {{0, 0, 0, 0}, 1, {1, 0, 0}},
  };
  std::vector<float> probs{9, 9, 9, 9, 9};  // filled again, not added to
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.class_prob));
    ClassProbabilities(row.class_prob, row.predicted, probs);
    ASSERT_EQ(probs.size(), row.probs.size());
    for (size_t c = 0; c < probs.size(); ++c) EXPECT_FLOAT_EQ(probs[c], row.probs[c]) << c;
  }
}

}  // namespace
}  // namespace trevik
