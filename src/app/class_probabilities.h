// The class probabilities a front end shows for one classified case: the
// weights the classification left, scaled to sum to 1.
#pragma once

#include <vector>

namespace trevik {

// `class_prob` [0 .. ClassCount] as left by a classification that chose
// `predicted`, scaled to sum to 1 into `probs` [0 .. ClassCount - 1]. With no
// positive weight at all the chosen class gets 1.
void ClassProbabilities(const std::vector<float>& class_prob, int predicted, std::vector<float>& probs);

}  // namespace trevik
