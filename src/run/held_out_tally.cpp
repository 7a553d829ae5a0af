/*
 * Counts a classifier's errors, cost and confusion case by case, keeping aside those that a draw
 * or the order of the cost sum still holds back. Start must come first, as it sizes the confusion
 * table; Add then takes the cases in order, and Settle completes the count on copies, leaving the
 * tally itself unchanged.
 */
#include "run/held_out_tally.h"

namespace trevik {
namespace {

void Count(int real, int predicted, const Costs& costs, int class_count, int& errors, double& cost,
           std::vector<int>& confusion) {
  if (predicted != real) {
    ++errors;
    if (costs.present()) cost += costs.Cost(predicted, real);
  }
  // Classes count from 1, so a row has class_count + 1 entries: with 3 classes, real 2 predicted
  // as 3 goes to 2 * 4 + 3 = 11.
  ++confusion[static_cast<size_t>(real) * (class_count + 1) + predicted];
}

}  // namespace

void HeldOutTally::Start(int class_count, bool with_draws) {
  *this = HeldOutTally{};
  this->class_count = class_count;
  draws = with_draws;
  confusion.assign(static_cast<size_t>(class_count + 1) * (class_count + 1), 0);
}

void HeldOutTally::Add(int real, const VoteChoice& choice, const Costs& costs) {
  const int index = cases++;
  const int predicted = choice.other;
  // A settled error after a pending case waits too when it adds a cost:
  // the sum of costs is only the same when it is formed in case order.
  const bool cost_waits = !pending.empty() && costs.present() && predicted != real;
  if (choice.settled() && !cost_waits) {
    Count(real, predicted, costs, class_count, errors, cost, confusion);
    return;
  }
  pending.push_back({index, real, choice});
}

TallyResult Settle(const HeldOutTally& tally, RandomGenerator& random, const Costs& costs) {
  const int class_count = tally.class_count;
  TallyResult result{tally.errors, tally.cost, tally.confusion};
  if (!tally.draws) {
    for (const PendingCase& p : tally.pending) {
      Count(p.real, p.choice.other, costs, class_count, result.errors, result.cost, result.confusion);
    }
    return result;
  }
  size_t next = 0;
  for (int i = 0; i < tally.cases; ++i) {
    // Settled cases use up a draw too, so a pending case gets the number that belongs to its own
    // index.
    const double r = random.RandomFraction();
    if (next < tally.pending.size() && tally.pending[next].index == i) {
      const PendingCase& p = tally.pending[next++];
      const int predicted = p.choice.Of(VoteDefaultClass(r, class_count));
      Count(p.real, predicted, costs, class_count, result.errors, result.cost, result.confusion);
    }
  }
  return result;
}

}  // namespace trevik
