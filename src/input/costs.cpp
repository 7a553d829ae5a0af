#include "input/costs.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "input/item_reader.h"
#include "model/value_text.h"

namespace trevik {
namespace {

// A class number from a costs entry, or 0 after BadClass (which ends a job;
// outside one the entry is skipped).
int ReadClass(const Problem& problem, ErrorReporter& errors, ItemReader& items, std::string& item,
              bool& more) {
  more = items.ReadItem(item, ':');
  int c = more ? FindName(item, problem.ClassNames(), 1, problem.ClassCount) : 0;
  if (c == 0) errors.ReportError(ErrorCode::BadClass, item);
  return c;
}

// The cost of an entry: the number the item begins with, not negative;
// nothing after BadCost.
std::optional<double> ReadCost(ErrorReporter& errors, ItemReader& items, std::string& item, bool& more) {
  more = items.ReadItem(item, ':');
  std::optional<double> cost = more ? LeadingReal(item) : std::nullopt;
  // A cost beyond the float range (or NaN) would make every weight factor
  // meaningless.
  if (!cost || *cost < 0 || !(*cost <= std::numeric_limits<float>::max())) {
    errors.ReportError(ErrorCode::BadCost, item);
    return std::nullopt;
  }
  return cost;
}

void CreateMatrix(Costs& costs, int class_count) {
  costs.matrix.assign(class_count + 1, std::vector<float>(class_count + 1, 1.0f));
  for (int c = 0; c <= class_count; ++c) costs.matrix[c][c] = 0;
  costs.weight_factor.assign(class_count + 1, 0.0f);
}

// Weight factors that make an error on class r count by its smoothed average
// cost; they average 1 over the training cases. MinCases shrinks with the
// smallest factor.
void SetWeightFactors(const Problem& problem, Costs& costs, float& min_cases) {
  const int k = problem.ClassCount;
  const int n = problem.CaseCount;
  std::vector<int> freq(k + 1, 0);
  for (int i = 0; i < n && i < static_cast<int>(problem.cases.size()); ++i) {
    int c = CaseClass(problem.cases[i]);
    if (c >= 1 && c <= k) ++freq[c];
  }
  std::vector<float> average(k + 1, 0.0f);
  for (int r = 1; r <= k; ++r) {
    for (int p = 1; p <= k; ++p) {
      if (p != r) average[r] += (freq[p] + 1) * costs.matrix[p][r] / (n - freq[r] + k - 1);
    }
  }
  float total = 0;
  for (int r = 1; r <= k; ++r) total += freq[r] * average[r] / n;
  float smallest = 1;
  for (int r = 1; r <= k; ++r) {
    // With every relevant cost 0 there is nothing to scale by.
    float factor = total > 0 ? average[r] / total : 1.0f;
    // A factor of 0 would give the class's cases no weight at all.
    costs.weight_factor[r] = std::max(factor, 0.001f);
    smallest = std::min(smallest, costs.weight_factor[r]);
  }
  min_cases *= smallest;
}

// Costs whose sums or weight factors overflow a float would turn every
// weight and expected cost into infinities and NaNs.
bool CostsUsable(const Costs& costs, int class_count) {
  for (int p = 1; p <= class_count; ++p) {
    float row = 0;
    for (int r = 1; r <= class_count; ++r) row += costs.matrix[p][r];
    if (!std::isfinite(row)) return false;
    if (!std::isfinite(costs.weight_factor[p])) return false;
  }
  return true;
}

}  // namespace

void ReadCostsFile(const Problem& problem, ErrorReporter& errors, TextSource& file, Costs& costs,
                   float& min_cases) {
  costs = Costs{};
  errors.LineNumber = 1;
  ItemReader items(file, errors);
  std::string item;
  bool more = true;
  // The largest cost, named should the costs prove unusable.
  double largest = -1;
  std::string largest_item;
  int largest_line = 0;
  while (more && items.ReadItem(item, ':')) {
    int predicted = FindName(item, problem.ClassNames(), 1, problem.ClassCount);
    if (predicted == 0) errors.ReportError(ErrorCode::BadClass, item);
    int real = ReadClass(problem, errors, items, item, more);
    if (!more) break;
    std::optional<double> cost = ReadCost(errors, items, item, more);
    if (predicted == 0 || real == 0 || !cost || predicted == real || *cost == 1) continue;
    if (*cost > largest) {
      largest = *cost;
      largest_item = item;
      largest_line = errors.LineNumber;
    }
    if (!costs.present()) CreateMatrix(costs, problem.ClassCount);
    costs.matrix[predicted][real] = static_cast<float>(*cost);
  }
  file.Close();
  if (costs.present() && problem.CaseCount >= 1) SetWeightFactors(problem, costs, min_cases);
  if (costs.present() && !CostsUsable(costs, problem.ClassCount)) {
    errors.LineNumber = largest_line;
    errors.ReportError(ErrorCode::BadCost, largest_item);
  }
}

}  // namespace trevik
