// Tables of ruleset selection kept for a whole construction run.
#pragma once

#include <vector>

namespace trevik {

struct RuleTables {
  std::vector<double> Log2FactTable;  // [i] = log2(i!), exactly as long as the largest need
  bool attribute_bits_ready = false;
  double AttributeChoiceBits = 0;
  std::vector<float> AttributeTestBits;  // [1 .. AttributeCount]
  std::vector<int> ValuesPresent;        // [1 .. AttributeCount]
};

}  // namespace trevik
