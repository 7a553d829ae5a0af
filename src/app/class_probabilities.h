// The class probabilities the front ends give for one classified case
// (trevik-cli classify --probs, the Python module's predict_proba).
#pragma once

#include <vector>

namespace trevik {

// The class probabilities [1 .. ClassCount] from the weights a
// classification left in class_prob [0 .. ClassCount]: scaled to sum to 1;
// all on `predicted` when no class got any weight. `probs` gets ClassCount
// entries, class 1 first.
void ClassProbabilities(const std::vector<float>& class_prob, int predicted, std::vector<float>& probs);

}  // namespace trevik
