// Misclassification costs from FileStem.costs: the cost matrix and the
// per-class weight factors with which construction starts the case weights.
#pragma once

#include <vector>

namespace trevik {

struct JobState;
class TextSource;

struct Costs {
  // [predicted][real] for classes 1 .. ClassCount; empty means unit costs.
  std::vector<std::vector<float>> matrix;
  std::vector<float> weight_factor;  // [1 .. ClassCount]; 0 when no cases were held

  bool present() const { return !matrix.empty(); }
  float Cost(int predicted, int real) const {
    return present() ? matrix[predicted][real] : (predicted == real ? 0.0f : 1.0f);
  }
  // The per-class cost weight of class c (1 without costs).
  float WeightFactor(int c) const { return present() ? weight_factor[c] : 1.0f; }
};

// Reads the entries of an open costs file, builds the matrix and, when
// training cases are held, the weight factors and the scaled MinCases.
void ReadCostsFile(JobState& job, TextSource& file);

}  // namespace trevik
