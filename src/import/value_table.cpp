/*
 * Finds and counts texts by linear probing: SlotOf gives the slot holding a text or the free one
 * where it would go, and both Find and Add work from that answer.
 */
#include "import/value_table.h"

#include <functional>

namespace trevik {

size_t ValueTable::SlotOf(std::string_view text, size_t hash) const {
  const size_t mask = slots_.size() - 1;
  // Ends because a free slot always remains; callers must not come here with no slots.
  for (size_t s = hash & mask;; s = (s + 1) & mask) {
    uint32_t entry = slots_[s];
    if (entry == 0 || (hashes_[entry - 1] == hash && texts_[entry - 1] == text)) return s;
  }
}

int ValueTable::Find(std::string_view text) const {
  if (slots_.empty()) return -1;
  uint32_t entry = slots_[SlotOf(text, std::hash<std::string_view>{}(text))];
  return static_cast<int>(entry) - 1;
}

bool ValueTable::Add(std::string_view text) {
  if (full_) return false;
  if (slots_.empty()) slots_.assign(64, 0);
  const size_t hash = std::hash<std::string_view>{}(text);
  size_t s = SlotOf(text, hash);
  if (slots_[s] != 0) {
    ++counts_[slots_[s] - 1];
    return false;
  }
  // With a limit of 1000, the 1001st distinct text marks the table full, not the 1000th.
  if (texts_.size() == limit_) {
    full_ = true;
    return false;
  }
  texts_.emplace_back(text);
  counts_.push_back(1);
  hashes_.push_back(hash);
  slots_[s] = static_cast<uint32_t>(texts_.size());
  // The 33rd text doubles 64 slots to 128.
  if (2 * texts_.size() > slots_.size()) {
    std::vector<uint32_t> old(slots_.size() * 2, 0);
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (size_t i = 0; i < texts_.size(); ++i) {
      size_t t = hashes_[i] & mask;
      while (slots_[t] != 0) t = (t + 1) & mask;
      slots_[t] = static_cast<uint32_t>(i + 1);
    }
  }
  return true;
}

}  // namespace trevik
