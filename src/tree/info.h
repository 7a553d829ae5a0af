// Information measures shared by the scorers of candidate tests (weighted
// entropy, information gain with unknown values discounted) and the scoring
// of tests on discrete attributes: one branch per value, or the three-way
// test of an ordered attribute.
#pragma once

#include <cmath>
#include <vector>

namespace trevik {

struct GrowContext;

// The logarithm to base 2 that every information measure takes.
inline double Log2(double x) { return std::log(x) * 1.4426950408889634; }

// x log2 x, the term of one entry in an entropy sum.
inline double TermOf(double x) { return x * Log2(x); }

// The terms x log2 x of the whole numbers below a count, filled once a run:
// the class tallies of cases that all weigh one are whole numbers, and
// looking their terms up gives the same doubles as taking their logarithms.
class WholeTerms {
 public:
  static constexpr int Max = 1 << 16;
  // Terms for 0 .. count - 1, at most Max of them.
  void Fill(int count);
  // No terms: every x takes its logarithm.
  static const WholeTerms& None();
  double Of(double x) const {
    if (x < count_) {
      const int k = static_cast<int>(x);
      if (k == x) return terms_[k];
    }
    return TermOf(x);
  }

 private:
  std::vector<double> terms_;
  double count_ = 0;
};

// T log2 T - sum of e log2 e over entries first .. last that are > 0, with
// T the sum of those entries (T log2 T taken as 0 when T is not positive):
// T times the entropy of the distribution, in bits. Whole numbers among
// them take their terms from `terms`.
double WeightedEntropy(const float* values, int first, int last,
                       const WholeTerms& terms = WholeTerms::None());
inline double WeightedEntropy(const std::vector<float>& values, int first, int last,
                              const WholeTerms& terms = WholeTerms::None()) {
  return WeightedEntropy(values.data(), first, last, terms);
}

// Zeroes tally rows 0 .. last_row (classes 1 .. ClassCount) and
// outcome_weight 0 .. last_row.
void ClearTally(const GrowContext& ctx, int last_row);
// Tallies the class weights per value of discrete attribute `att` over cases
// first .. last (row 0: unknown), and sets att_unknown_share[att].
void TallyValues(const GrowContext& ctx, int att, int first, int last);
// Tallies the discrete attributes `atts` over cases first .. last in passes
// over the cases that each count several of them, shared among the job's
// threads: while the node is scored, and the cases stay in the order they
// stand in now, TallyValues of one of them then takes its tally from here.
void TallyAhead(const GrowContext& ctx, const std::vector<int>& atts, int first, int last);
bool TallyMadeAhead(const GrowContext& ctx, int att, int first, int last);
// Drops the tallies made ahead: the cases have taken a new order.
void ForgetTalliesAhead(const GrowContext& ctx);
// Class information of the cases with a known outcome (rows 1 .. n); fills
// node_class_weight. 0 when the known weight is below 0.00001.
double KnownClassInfo(const GrowContext& ctx, double known_weight, int n);
// Gain of the partition in tally rows 1 .. n, scaled down by the unknown
// share (a float, as att_unknown_share holds it, so 1 - share is a float
// difference); -1 when the known weight is exactly 0.
double InformationGain(const GrowContext& ctx, double base_info, float unknown_share, int n,
                       double known_weight);

// Score the one-branch-per-value test and the three-way ordered test of
// `att` over cases first .. last of total weight W. Nothing is written when
// the attribute offers no test (att_gain stays at the caller's -1).
void EvaluateDiscrete(const GrowContext& ctx, int att, int first, int last, float W);
void EvaluateOrdered(const GrowContext& ctx, int att, int first, int last, float W);

// Sets entries 0 .. ClassCount to 0, then adds each case's weight to the
// entry of its class (cases first .. last). Returns WeightOf the cases,
// summed in the same pass.
double TallyClasses(const GrowContext& ctx, std::vector<float>& array, int first, int last);
// The index in first .. last with the largest entry; a later index wins only
// by more than 0.000001, so near-ties go to the lowest index.
int MajorityClass(const float* array, int first, int last);
inline int MajorityClass(const std::vector<float>& array, int first, int last) {
  return MajorityClass(array.data(), first, last);
}
// Sum of the weights of cases first .. last (0 when last < first).
double WeightOf(const GrowContext& ctx, int first, int last);

}  // namespace trevik
