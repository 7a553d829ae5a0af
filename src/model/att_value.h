// The 32-bit value slot, its two marker patterns, and the Case record: a
// float weight in front of slot 0 (the class) and one slot per attribute,
// with the case's number before the weight.
#pragma once

#include <cstdint>

namespace trevik {

// One slot, read as a value number (low 24 bits), a float, or raw bits. GCC
// defines reading another member of a union than the one last written.
union AttValue {
  int32_t discrete;
  float continuous;
  uint32_t bits;
};
static_assert(sizeof(AttValue) == 4);

inline constexpr uint32_t UnknownBits = 0x0E000000u;
inline constexpr uint32_t NotApplicableBits = 0x00000001u;

inline AttValue UnknownValue() {
  AttValue v;
  v.bits = UnknownBits;
  return v;
}
inline AttValue NotApplicableValue() {
  AttValue v;
  v.bits = NotApplicableBits;
  return v;
}
inline AttValue DiscreteAttValue(int n) {
  AttValue v;
  v.discrete = n;
  return v;
}
inline AttValue ContinuousAttValue(float x) {
  AttValue v;
  v.continuous = x;
  return v;
}

// Markers are recognised by their bits, never by float comparison.
inline bool IsUnknown(AttValue v) { return v.bits == UnknownBits; }
inline bool IsNotApplicable(AttValue v) { return v.bits == NotApplicableBits; }
inline int ValueNumber(AttValue v) { return static_cast<int>(v.bits & 0xFFFFFFu); }

// A case is a reference to its slot 0; the weight lives in the slot before,
// and before that the case's number: its position in the training set handed
// to construction, which orders cases of equal value wherever cases are
// sorted. Records made outside a case store have no number.
using Case = AttValue*;
inline float& CaseWeight(Case c) { return c[-1].continuous; }
inline int32_t& CaseNumber(Case c) { return c[-2].discrete; }
inline int32_t CaseNumber(const AttValue* c) { return c[-2].discrete; }
inline int& CaseClass(Case c) { return c[0].discrete; }
inline int CaseClass(const AttValue* c) { return c[0].discrete; }

// Attribute status flags.
inline constexpr uint8_t StatusIgnore = 1;
inline constexpr uint8_t StatusExcluded = 2;
inline constexpr uint8_t StatusCollect = 4;
inline constexpr uint8_t StatusOrdered = 8;
inline constexpr uint8_t StatusDate = 16;
inline constexpr uint8_t StatusTime = 32;
inline constexpr uint8_t StatusTimestamp = 64;

}  // namespace trevik
