// Misclassification costs from FileStem.costs: the cost matrix and the
// per-class weight factors with which construction starts the case weights.
#pragma once

#include <vector>

#include "model/error_reporter.h"
#include "model/problem.h"

namespace trevik {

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

// Reads the entries of an open costs file into `costs`: the matrix and,
// when training cases are held, the weight factors; `min_cases` (MinCases)
// is then scaled down with the smallest factor.
void ReadCostsFile(const Problem& problem, ErrorReporter& errors, TextSource& file, Costs& costs,
                   float& min_cases);

}  // namespace trevik
