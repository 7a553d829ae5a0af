// Bit sets over the value numbers of one discrete attribute: value v is bit
// (v mod 8) of byte (v div 8); a set has (value_count div 8) + 1 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace trevik {

using ValueSet = std::vector<uint8_t>;

inline ValueSet MakeValueSet(int value_count) {
  return ValueSet(static_cast<size_t>(value_count / 8 + 1), 0);
}
inline bool InSet(const ValueSet& set, int v) {
  size_t byte = static_cast<size_t>(v) >> 3;
  return v >= 0 && byte < set.size() && ((set[byte] >> (v & 7)) & 1) != 0;
}
inline void SetBit(ValueSet& set, int v) {
  size_t byte = static_cast<size_t>(v) >> 3;
  if (v >= 0 && byte < set.size()) set[byte] |= static_cast<uint8_t>(1u << (v & 7));
}
inline void ClearBit(ValueSet& set, int v) {
  size_t byte = static_cast<size_t>(v) >> 3;
  if (v >= 0 && byte < set.size()) set[byte] &= static_cast<uint8_t>(~(1u << (v & 7)));
}

}  // namespace trevik
