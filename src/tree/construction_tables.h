// Working tables of tree construction, shared by the scorers, growing and
// pruning; allocated once per run by AllocateTreeTables.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "model/att_value.h"
#include "tree/case_orders.h"
#include "tree/info.h"
#include "tree/subset_tables.h"

namespace trevik {

// One case of a range being put in value order: its value and where the
// case stood before sorting (index into sort_cases and sort_info). Keys are
// small so that the quicksort moves little memory.
struct SortKey {
  float value;
  int32_t position;
};

// Once growing has moved cases about, a range's case records lie anywhere
// in memory, and so does the sort information of keys in value order:
// loops over a range ask for what they read this many cases ahead, so that
// the cache misses overlap.
constexpr int RecordsAhead = 16;

// Weight and class of the case at a position of sort_cases.
struct SortInfo {
  float weight;
  int32_t case_class;
};

// The ascending order of the known values of one attribute over a range of
// positions, found by a radix sort; it guides the value sort of those keys.
struct GuideTables {
  std::vector<SortKey> sorted;    // [rank]; equal values in any order
  std::vector<SortKey> scratch;   // the radix sort's other buffer
  std::vector<int32_t> pairs;     // [rank]: equal neighbours among sorted[0 .. rank]
  std::vector<uint32_t> rank_at;  // [position - base]: the rank of the key at that position
  int count = 0;                  // keys sorted
  int base = 0;
};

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

class GuideMakers;
class ScanPipeline;
class SortPool;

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

  // Scratch of the value sorts, indexed by case position; grown on demand.
  // While a node's cases are divided among its branches, sort_info holds
  // the weights and classes OutcomesAhead took, in step with the cases.
  std::vector<SortKey> sort_keys;
  std::vector<SortInfo> sort_info;
  std::vector<Case> sort_cases;
  std::vector<int32_t> sort_numbers;  // the case number of each entry of sort_cases
  // The guide of a value sort, the ranks in it that the quicksort moves
  // instead of keys, and its partitions' tables.
  GuideTables guide;
  std::vector<uint32_t> guide_ranks;
  std::vector<uint32_t> rank_out;
  std::vector<int32_t> rank_back;
  // The partitions in passes: the arrangement and the list of back keys of
  // the keys at the same positions. Threads partition disjoint ranges, so
  // they share these.
  std::vector<SortKey> pass_keys;
  std::vector<int32_t> pass_back;
  // [attribute + 1], [0] for weights: the chance that two values are equal,
  // as the last guide found it; -1 before the first.
  std::vector<float> equal_chance;

  // While one node's attributes are scored in turn, each value sort starts
  // from the order the previous one left: the weights and classes taken at
  // the first stay valid, and the values of a few attributes at a time are
  // copied into columns in one pass over the case records.
  bool node_scoring = false;
  long long node_serial = 0;    // the node being scored
  long long chain_serial = -1;  // the node sort_info and sort_cases belong to
  int chain_first = 0;
  int chain_last = -1;
  bool order_pending = false;          // cases chain_first .. chain_last still to take the keys' order
  std::vector<int> column_atts;        // attributes held in sort_columns
  std::vector<AttValue> sort_columns;  // [column * range length + position - chain_first]
  // Columns copied ahead by a guide thread, for the attributes after those
  // in hand.
  std::vector<int> spare_column_atts;
  std::vector<AttValue> spare_columns;
  // With helper threads: the thread that scans beside the sorts, and those
  // that make the next attributes' guides.
  std::shared_ptr<ScanPipeline> scan_pipeline;
  std::shared_ptr<GuideMakers> guide_makers;
  std::shared_ptr<SortPool> sort_pool;

  // While a tree grows: the continuous attributes' orders of the cases.
  CaseOrders orders;
};

}  // namespace trevik
