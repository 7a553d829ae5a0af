#include "tree/cut_scan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace trevik {
namespace {

// One scanned case.
struct Cell {
  float value;
  int case_class;
  float weight = 1;
};

// The scan over `cells` (in value order) at a node with no unknown or N/A
// values, two classes.
CutScanResult Scan(const std::vector<Cell>& cells, float min_cases) {
  std::vector<SortInfo> info;
  std::vector<uint32_t> entries;
  std::vector<float> known_classes(3, 0.0f), na_classes(3, 0.0f);
  double W = 0;
  for (size_t i = 0; i < cells.size(); ++i) {
    info.push_back({cells[i].weight, cells[i].case_class});
    const bool rises = i == 0 || cells[i].value != cells[i - 1].value;
    entries.push_back(static_cast<uint32_t>(i) | (rises ? NewValueBit : 0));
    known_classes[cells[i].case_class] += cells[i].weight;
    W += cells[i].weight;
  }
  CutScanInput in;
  in.entries = entries.data();
  in.count = static_cast<int>(cells.size());
  in.info = info.data();
  in.class_count = 2;
  in.min_cases = min_cases;
  in.W = in.known = in.usable = W;
  in.na_classes = na_classes.data();
  in.known_classes = known_classes.data();
  in.terms = &WholeTerms::None();
  in.value = [&cells](int i) { return cells[i].value; };
  return ScanForCut(in);
}

double Entropy(const std::vector<double>& weights) {
  double total = 0, sum = 0;
  for (double w : weights) {
    total += w;
    if (w > 0) sum += w * std::log2(w);
  }
  return total > 0 ? total * std::log2(total) - sum : 0;
}

// Every boundary the minimum branch weight allows but those between two
// groups of one class, evaluated by the formula: the scan's running tallies
// and early stop must not change the choice.
CutScanResult Reference(const std::vector<Cell>& cells, float min_cases) {
  const int n = static_cast<int>(cells.size());
  double W = 0;
  std::vector<double> all(3, 0);
  for (const Cell& c : cells) {
    W += c.weight;
    all[c.case_class] += c.weight;
  }
  double m = std::max<double>(min_cases, std::min(25.0, 0.1 * W / 2));
  if (0.1 * W / 2 <= min_cases) m = min_cases;
  int last_cut = n - 1;
  for (double sum = 0; sum < m && last_cut >= 0; --last_cut) sum += cells[last_cut].weight;
  double low = 0;
  int p = 0;
  while (p <= last_cut &&
         (low + cells[p].weight < m - 0.00001 || (p + 1 < n && cells[p + 1].value == cells[p].value)))
    low += cells[p++].weight;
  int tries = 0, best = -1;
  double best_info = 1e38;
  // The class of the group of cases of value v, 0 when they differ.
  const auto group_class = [&cells](float v) {
    int k = -1;
    for (const Cell& c : cells) {
      if (c.value == v) k = k < 0 || k == c.case_class ? c.case_class : 0;
    }
    return k;
  };
  for (; p <= last_cut; ++p) {
    if (p + 1 >= n || cells[p + 1].value == cells[p].value) continue;
    ++tries;
    // No cut between two groups of one and the same class is tried.
    const int below = group_class(cells[p].value);
    if (below != 0 && below == group_class(cells[p + 1].value)) continue;
    std::vector<double> lo(3, 0), hi(3, 0);
    for (int i = 0; i < n; ++i) (i <= p ? lo : hi)[cells[i].case_class] += cells[i].weight;
    const double info = Entropy(lo) + Entropy(hi);
    if (info < best_info - 1e-9) {
      best_info = info;
      best = p;
    }
  }
  CutScanResult r;
  if (best < 0) return r;
  double gain = Entropy(all) / W - best_info / W;
  if (gain <= 0) return r;
  const float ratio = (cells[n - 1].value - cells[0].value) / (cells[best + 1].value - cells[best].value);
  gain -= (tries > ratio ? std::log2(ratio) : std::log2(std::max(tries, 1))) / W;
  if (gain <= 0) return r;
  r.found = true;
  r.gain = static_cast<float>(gain);
  r.cut = (cells[best].value + cells[best + 1].value) / 2;
  return r;
}

// Each cell `times` times.
std::vector<Cell> Repeated(const std::vector<Cell>& cells, int times) {
  std::vector<Cell> out;
  for (const Cell& c : cells) out.insert(out.end(), static_cast<size_t>(times), c);
  return out;
}

TEST(ScanForCut, ChoosesTheBoundaryTheRulesGive) {
  struct Row {
    const char* what;
    std::vector<Cell> cells;
    float min_cases;
    bool found;
    float cut;
  };
  const Row rows[] = {
      // 1 | 2 lies between two groups of class 1: only 2 | 3 is a candidate.
      {"same-class groups", {{1, 1}, {2, 1}, {3, 2}}, 1, true, 2.5f},
      // Both cuts leave 4 bits: the lower one wins.
      {"tie", Repeated({{1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 1}, {6, 1}}, 5), 1, true, 2.5f},
      {"all values equal", {{5, 1}, {5, 2}, {5, 1}, {5, 2}}, 1, false, 0},
      // A group of equal values is never split.
      {"equal values", {{1, 1}, {1, 2}, {1, 1}, {2, 2}, {2, 2}, {3, 2}}, 1, true, 1.5f},
      // MinCases 3 leaves no boundary with enough weight on both sides.
      {"too small", {{1, 1}, {2, 1}, {3, 2}, {4, 2}}, 3, false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const CutScanResult result = Scan(row.cells, row.min_cases);
    EXPECT_EQ(result.found, row.found);
    if (row.found) {
      EXPECT_EQ(result.cut, row.cut);
    }
  }
}

TEST(ScanForCut, SameChoiceAsEvaluatingEveryBoundary) {
  std::mt19937 random(5);
  for (int round = 0; round < 300; ++round) {
    const int n = 2 + static_cast<int>(random() % 60);
    const int values = 1 + static_cast<int>(random() % 12);
    std::vector<Cell> cells;
    for (int i = 0; i < n; ++i) {
      const float weight = round % 2 ? 1.0f : 0.25f * (1 + random() % 8);
      cells.push_back({static_cast<float>(random() % values), 1 + static_cast<int>(random() % 2), weight});
    }
    std::sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) { return a.value < b.value; });
    SCOPED_TRACE(::testing::Message() << "round " << round);
    const CutScanResult expected = Reference(cells, 2);
    const CutScanResult result = Scan(cells, 2);
    ASSERT_EQ(result.found, expected.found);
    if (!expected.found) continue;
    EXPECT_EQ(result.cut, expected.cut);
    EXPECT_NEAR(result.gain, expected.gain, 1e-5);
  }
}

}  // namespace
}  // namespace trevik
