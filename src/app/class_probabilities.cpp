#include "app/class_probabilities.h"

#include <cstddef>

namespace trevik {

void ClassProbabilities(const std::vector<float>& class_prob, int predicted, std::vector<float>& probs) {
  const size_t classes = class_prob.empty() ? 0 : class_prob.size() - 1;
  probs.assign(classes, 0.0f);
  double total = 0;
  for (size_t c = 1; c <= classes; ++c) {
    if (class_prob[c] > 0) total += class_prob[c];
  }
  if (!(total > 0)) {
    if (predicted >= 1 && static_cast<size_t>(predicted) <= classes) probs[predicted - 1] = 1;
    return;
  }
  // A tree's leaf weights leave out the classes it never saw, and a ruleset
  // votes with its rules' confidences: scaled, they keep their order.
  for (size_t c = 1; c <= classes; ++c) {
    if (class_prob[c] > 0) probs[c - 1] = static_cast<float>(class_prob[c] / total);
  }
}

}  // namespace trevik
