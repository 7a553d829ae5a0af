// Working tables of tree construction, shared by the scorers, growing and
// pruning; allocated once per run by AllocateTreeTables.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "model/att_value.h"
#include "tree/case_orders.h"
#include "tree/cut_scan.h"
#include "tree/info.h"
#include "tree/subset_tables.h"
#include "tree/value_order.h"

namespace trevik {

// Once growing has moved cases about, a range's case records lie anywhere
// in memory: loops over a range ask for what they read this many cases
// ahead, so that the cache misses overlap.
constexpr int RecordsAhead = 16;

// The tally of one discrete attribute made ahead, beside the tallies of
// the attributes scored after it, over a node's cases in the order the
// tallies all read them.
struct ReadyTally {
  int att = 0;  // 0: none
  long long node = -1;
  int first = 0;
  int last = -1;
  std::vector<float> cells;           // [value * (ClassCount + 1) + class], value 0 .. value count
  std::vector<float> outcome_weight;  // [0 .. value count]
};

class WorkerPool;

struct ConstructionTables {
  std::vector<std::vector<float>> tally;  // [0 .. max_value_count + 1][0 .. ClassCount]
  std::vector<float> outcome_weight;      // [0 .. max_value_count + 1]
  std::vector<float> node_class_weight;   // [0 .. ClassCount]
  std::vector<float> att_gain;            // [0 .. AttributeCount]
  std::vector<float> att_split_info;
  std::vector<float> att_cut;
  std::vector<float> att_unknown_share;
  std::vector<uint8_t> tested_on_path;
  std::vector<ReadyTally> ready_tallies;
  std::vector<int> ready_slot;        // [attribute]: the entry of ready_tallies last made for it
  std::vector<uint8_t> case_outcome;  // [case]: OutcomesAhead's outcomes
  // The known cases of the branch grown or estimated next, whose weights and
  // classes sort_info holds from OutcomesAhead: the branch's TallyClasses
  // takes them from there. None when classes_ahead_last < 0.
  int classes_ahead_first = 0;
  int classes_ahead_last = -1;

  bool all_weights_one = true;
  // Pruning's estimates that change the tree, numbered as they start.
  uint64_t prune_passes = 0;
  // While a tree is simplified: every case weight is 1 and no case has an
  // unknown value, so that every sum of weights is an exact count whatever
  // order the cases are in.
  bool exact_counts = false;
  float avg_gain_weight = 0;
  float count_penalty_weight = 0;
  float leaf_ratio = 0;
  bool all_many_valued = false;
  bool attributes_winnowed = false;  // winnowing removed attributes in this run
  float prune_coeff = 0;

  SubsetTables subsets;

  // The entropy sums' terms of whole numbers, filled once a run. They are
  // looked up only where every case weighs one: elsewhere most tallies are
  // fractions, and checking each would cost more than it saves.
  WholeTerms whole_terms;
  const WholeTerms& Terms() const { return all_weights_one ? whole_terms : WholeTerms::None(); }

  // While a node's cases are divided among its branches, sort_info holds
  // the weights and classes OutcomesAhead took, in step with the cases.
  std::vector<SortInfo> sort_info;
  // What SortByValue keeps between sorts.
  ValueSortScratch value_sort;

  // While one node's attributes are scored: the tallies made ahead name it.
  bool node_scoring = false;
  long long node_serial = 0;

  // The job's helper threads, started when first needed.
  std::shared_ptr<WorkerPool> pool;
  int pool_threads = 0;

  // While a tree grows: the continuous attributes' orders of the cases.
  CaseOrders orders;
};

}  // namespace trevik
