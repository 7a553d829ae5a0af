#include "model/problem.h"

#include <cstring>

namespace trevik {

Case CaseStore::NewCaseRecord() {
  if (used_in_block_ == BlockRecords || blocks_.empty()) {
    // value-initialised: every weight and slot starts as 0
    blocks_.push_back(std::make_unique<AttValue[]>(static_cast<size_t>(BlockRecords) * record_slots_));
    used_in_block_ = 0;
  }
  AttValue* record = blocks_.back().get() + static_cast<size_t>(used_in_block_) * record_slots_;
  ++used_in_block_;
  return record + 1;
}

void CaseStore::DiscardLastCase() {
  if (blocks_.empty() || used_in_block_ == 0) return;
  --used_in_block_;
  AttValue* record = blocks_.back().get() + static_cast<size_t>(used_in_block_) * record_slots_;
  std::memset(static_cast<void*>(record), 0, sizeof(AttValue) * record_slots_);
}

void CaseStore::FreeCaseStore() {
  blocks_.clear();
  used_in_block_ = BlockRecords;
}

std::string Problem::CaseLabel(int case_no) const {
  if (LabelAttribute != 0 && case_no >= 0 && case_no < static_cast<int>(cases.size())) {
    const std::string& label = SlotText(cases[case_no][LabelAttribute]);
    if (!label.empty()) return label;
  }
  return "#" + std::to_string(case_no + 1);
}

const std::string& Problem::SlotText(AttValue v) const {
  static const std::string kEmpty;
  uint32_t index = v.bits;
  if (index == 0 || index > texts.size()) return kEmpty;
  return texts[index - 1];
}

void Problem::FreeCases() {
  cases.clear();
  cases.shrink_to_fit();
  CaseCount = 0;
  texts.clear();
  texts.shrink_to_fit();
  store.FreeCaseStore();
}

}  // namespace trevik
