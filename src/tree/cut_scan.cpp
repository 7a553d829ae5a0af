#include "tree/cut_scan.h"

#include <limits>
#include <vector>

namespace trevik {
namespace {

// WeightedEntropy of one tally row, class by class in the same order and
// with the same sums, but keeping each e log2 e term for as long as its
// entry is unchanged: between two cuts of a scan only a few classes move.
class RowEntropy {
 public:
  RowEntropy(int class_count, const WholeTerms& terms)
      : entry_(static_cast<size_t>(class_count) + 1, std::numeric_limits<float>::quiet_NaN()),
        term_(static_cast<size_t>(class_count) + 1, 0.0),
        terms_(terms) {}

  double Of(const std::vector<float>& row) {
    double total = 0;
    double sum = 0;
    for (size_t k = 1; k < entry_.size(); ++k) {
      const float e = row[k];
      total += e;
      if (e > 0) {
        if (!(e == entry_[k])) {
          entry_[k] = e;
          term_[k] = terms_.Of(e);
        }
        sum += term_[k];
      }
    }
    return total > 0 ? terms_.Of(total) - sum : 0 - sum;
  }

 private:
  std::vector<float> entry_;  // [1 .. ClassCount] the entries the terms belong to
  std::vector<double> term_;
  const WholeTerms& terms_;
};

// Reads the scanned cases.
struct Cases {
  const uint32_t* entry;
  const SortInfo* info;
  int last;

  const SortInfo& of(int i) const { return info[EntryIndex(entry[i])]; }
  // Whether case i has a higher value than case i - 1.
  bool Rises(int i) const { return NewValue(entry[i]); }
  // A cut may go between cases p and p + 1.
  bool BoundaryAfter(int p) const { return p + 1 <= last && Rises(p + 1); }
};

// The class shared by the cases of the value group that ends (step -1, down
// to `to`) or starts (step 1, up to `to`) at case `from`; 0 when they differ.
int GroupClass(const Cases& r, int from, int to, int step) {
  const int group_class = r.of(from).case_class;
  if (step > 0) {
    for (int i = from + 1; i <= to && !r.Rises(i); ++i) {
      if (r.of(i).case_class != group_class) return 0;
    }
  } else {
    for (int i = from - 1; i >= to && !r.Rises(i + 1); --i) {
      if (r.of(i).case_class != group_class) return 0;
    }
  }
  return group_class;
}

}  // namespace

CutScanResult ScanForCut(const CutScanInput& in) {
  const int class_count = in.class_count;
  const Cases r{in.entries, in.info, in.count - 1};
  const int last = in.count - 1;
  const WholeTerms& terms = *in.terms;
  const size_t row_size = static_cast<size_t>(class_count) + 1;
  std::vector<float> low_row(row_size, 0.0f);
  std::vector<float> high_row(in.known_classes, in.known_classes + row_size);

  // Class information of all known cases, "N/A" included.
  std::vector<float> known_classes(row_size, 0.0f);
  for (int k = 1; k <= class_count; ++k) known_classes[k] = high_row[k] + in.na_classes[k];
  const double base = WeightedEntropy(known_classes, 1, class_count, terms) / in.known;

  // Smallest weight a branch may have: grows with the node, within
  // MinCases .. 25.
  double m = 0.1 * in.known / class_count;
  if (m <= in.min_cases) {
    m = in.min_cases;
  } else if (m > 25) {
    m = 25;
  }

  // No cut after last_cut: the cases above it weigh at least m.
  int last_cut = last;
  for (double sum = 0; sum < m && last_cut >= 0; --last_cut) sum += r.of(last_cut).weight;

  double low = 0;
  const auto move_to_low_side = [&](int p) {
    const SortInfo& c = r.of(p);
    low += c.weight;
    low_row[c.case_class] += c.weight;
    high_row[c.case_class] -= c.weight;
  };
  // The low side starts with at least m, and never ends inside a group of
  // equal values.
  int p = 0;
  while (p <= last_cut) {
    const float w = r.of(p).weight;
    const bool same_as_next = p + 1 <= last && !r.Rises(p + 1);
    if (!(low + w < m - 0.00001 || same_as_next)) break;
    move_to_low_side(p);
    ++p;
  }

  int low_group_class = p <= last ? GroupClass(r, p, 0, -1) : 0;
  RowEntropy low_entropy(class_count, terms), high_entropy(class_count, terms);
  float outcome_weight[4] = {in.unknown_weight, in.na_weight, 0, 0};
  int tries = 0;
  double best_info = 1e38;
  double best_split_info = 0;
  int best = -1;
  for (; p <= last_cut; ++p) {
    if (p + 16 <= last) __builtin_prefetch(&r.of(p + 16));
    move_to_low_side(p);
    if (!r.BoundaryAfter(p)) continue;

    ++tries;
    const int high_group_class = GroupClass(r, p + 1, last, 1);
    // Between two groups of one and the same class no cut can be best.
    if (low_group_class == 0 || low_group_class != high_group_class) {
      const double low_info = low_entropy.Of(low_row);
      if (low_info >= best_info) {
        // Every later low side carries at least this much: stop, counting
        // the boundaries not visited.
        for (int q = p + 1; q <= last_cut; ++q) {
          if (r.BoundaryAfter(q)) ++tries;
        }
        break;
      }
      const double info = low_info + high_entropy.Of(high_row);
      if (info < best_info) {  // the lower boundary wins ties
        best_info = info;
        best = p;
        outcome_weight[2] = static_cast<float>(low);
        outcome_weight[3] = static_cast<float>(in.usable - low);
        best_split_info = WeightedEntropy(outcome_weight, 0, 3, terms) / in.W;
      }
    }
    low_group_class = high_group_class;
  }

  double gain = (base - (best_info + in.na_info) / in.known) * (1 - in.unknown_share);

  // Penalty for the number of cuts that could have been chosen: the number
  // of boundaries, or the value range over the chosen gap if smaller.
  double penalty = 1;
  float lower = 0;
  float upper = 0;
  if (gain > 0) {
    lower = in.value(best);
    upper = in.value(best + 1);
    const float range = in.value(last) - in.value(0);
    const float gap = upper - lower;
    const double ratio = range / gap;  // float division, as in the data's own precision
    if (tries > ratio) {
      penalty = ratio > 0 ? Log2(ratio) / in.W : 0;
    } else {
      penalty = tries > 0 ? Log2(tries) / in.W : 0;
    }
  }
  gain -= penalty;

  CutScanResult result;
  if (gain > 0) {
    result.found = true;
    result.gain = static_cast<float>(gain);
    result.split_info = static_cast<float>(best_split_info);
    const float cut = static_cast<float>((static_cast<double>(lower) + upper) / 2);
    // Adjacent floats have no midpoint between them.
    result.cut = cut < upper ? cut : lower;
  }
  return result;
}

}  // namespace trevik
