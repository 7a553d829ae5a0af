// The scan for the best threshold of a continuous attribute at a node: one
// pass over the node's known, applicable cases in value order with running
// class tallies of the two sides, which never evaluates a boundary between
// two groups of one and the same class and stops once the low side alone
// carries as much information as the best cut found.
#pragma once

#include <cstdint>
#include <functional>

#include "tree/info.h"

namespace trevik {

// The weight and class of a case, as scans read them.
struct SortInfo {
  float weight;
  int32_t case_class;
};

// A case of a scan: its index into the weights and classes, with this bit
// set when its value is above the value of the case before it. The bit
// below it is free for the lists that hold such entries.
constexpr uint32_t NewValueBit = 0x80000000u;
constexpr uint32_t SpareEntryBit = 0x40000000u;
inline uint32_t EntryIndex(uint32_t entry) { return entry & ~(NewValueBit | SpareEntryBit); }
inline bool NewValue(uint32_t entry) { return (entry & NewValueBit) != 0; }

struct CutScanInput {
  const uint32_t* entries = nullptr;  // the known, applicable cases in value order
  int count = 0;
  const SortInfo* info = nullptr;  // [EntryIndex (entry)]
  int class_count = 0;
  float min_cases = 0;
  double W = 0;       // the node's weight
  double known = 0;   // of the cases whose value is not unknown
  double usable = 0;  // of those whose value is neither unknown nor N/A
  double na_info = 0;
  float unknown_share = 0;
  float unknown_weight = 0;
  float na_weight = 0;
  const float* na_classes = nullptr;     // the N/A cases' class weights [0 .. ClassCount]
  const float* known_classes = nullptr;  // the scanned cases' class weights [0 .. ClassCount]
  const WholeTerms* terms = nullptr;
  // The value of scanned case i: read for the first, the last and the two
  // around the chosen boundary.
  std::function<float(int)> value;
};

struct CutScanResult {
  bool found = false;  // a threshold with a positive gain
  float gain = 0;
  float split_info = 0;
  float cut = 0;
};

CutScanResult ScanForCut(const CutScanInput& in);

}  // namespace trevik
