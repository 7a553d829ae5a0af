/*
 * Hands out zeroed case records from blocks and manages the texts, labels and model data of a
 * Problem. filling_ and used_in_block_ together mark the next free record, and the records beyond
 * that mark are kept zero. The slots per case must be set before the first record is taken, since
 * they fix the distance between records. Freeing the store invalidates its Case pointers, so
 * FreeCases clears `cases` as well.
 */
#include "model/problem.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/memory.h"

namespace trevik {

namespace {

// Large pages are 2 MB on the machines this runs on; a block aligned to them
// can be backed by them throughout.
constexpr std::align_val_t LargePageAlignment{size_t{2} << 20};
constexpr std::align_val_t LineAlignment{64};

}  // namespace

// Aligned memory must be released with the alignment it was allocated with, which differs between
// the first block and later ones.
void CaseStore::FreeBlock::operator()(AttValue* block) const { ::operator delete(block, alignment); }

Case CaseStore::NewCaseRecord() {
  if (blocks_.empty() || used_in_block_ == blocks_[filling_].count) {
    if (!blocks_.empty() && filling_ + 1 < blocks_.size()) {
      ++filling_;  // a block kept by ReuseRecords, zeroed there
    } else {
      const size_t record_bytes = sizeof(AttValue) * static_cast<size_t>(record_slots_);
      // Later blocks hold more than 8192 records only when a record is under 256 bytes: at 100
      // bytes, 2097152 / 100 gives 20971.
      const size_t records =
          blocks_.empty() ? BlockRecords : std::max<size_t>(BlockRecords, LargeBlockBytes / record_bytes);
      const size_t bytes = records * record_bytes;
      const bool large = !blocks_.empty();
      const std::align_val_t alignment = large ? LargePageAlignment : LineAlignment;
      // Owned at once, so the block is freed if push_back throws.
      std::unique_ptr<AttValue[], FreeBlock> block(static_cast<AttValue*>(::operator new(bytes, alignment)),
                                                   FreeBlock{alignment});
      if (large) AdviseLargePages(block.get(), bytes);
      std::memset(static_cast<void*>(block.get()), 0, bytes);  // every weight and slot starts as 0
      blocks_.push_back(Block{std::move(block), static_cast<int>(records)});
      filling_ = blocks_.size() - 1;
    }
    used_in_block_ = 0;
  }
  // Points at the class slot: number and weight lie before it, and attribute n is at index n.
  return Record(filling_, used_in_block_++) + SlotsBeforeClass;
}

Case CaseStore::CopyCaseRecord(const AttValue* from) {
  Case c = NewCaseRecord();
  std::memcpy(static_cast<void*>(c - SlotsBeforeClass), from - SlotsBeforeClass,
              sizeof(AttValue) * static_cast<size_t>(record_slots_));
  return c;
}

void CaseStore::DiscardLastCase() {
  // Never steps back into the previous block.
  if (blocks_.empty() || used_in_block_ == 0) return;
  --used_in_block_;
  std::memset(static_cast<void*>(Record(filling_, used_in_block_)), 0, sizeof(AttValue) * record_slots_);
}

void CaseStore::ReuseRecords() {
  if (blocks_.empty()) return;
  // Only the records handed out need zeroing again.
  const size_t record_bytes = sizeof(AttValue) * static_cast<size_t>(record_slots_);
  for (size_t b = 0; b <= filling_; ++b) {
    // Blocks before filling_ are full, because it advances only then; later ones are still zero.
    const int used = b < filling_ ? blocks_[b].count : used_in_block_;
    std::memset(static_cast<void*>(Record(b, 0)), 0, used * record_bytes);
  }
  filling_ = 0;
  used_in_block_ = 0;
}

void CaseStore::FreeCaseStore() {
  blocks_.clear();
  filling_ = 0;
  used_in_block_ = 0;
}

std::string Problem::CaseLabel(int case_no, int cases_before) const {
  if (LabelAttribute != 0 && case_no >= 0 && case_no < static_cast<int>(cases.size())) {
    const std::string& label = SlotText(cases[case_no][LabelAttribute]);
    if (!label.empty()) return label;
  }
  // Widened first so that the sum cannot overflow int.
  return "#" + std::to_string(static_cast<long long>(cases_before) + case_no + 1);
}

const std::string& Problem::SlotText(AttValue v) const {
  static const std::string NoText;
  uint32_t index = v.bits;
  // Slot value 1 means texts[0]; 0 or a value past the table gives the empty text.
  if (index == 0 || index > texts.size()) return NoText;
  return texts[index - 1];
}

void Problem::CopyModelFrom(const Problem& other) {
  AttributeCount = other.AttributeCount;
  ClassCount = other.ClassCount;
  attributes = other.attributes;
  class_list = other.class_list;
  ClassAttribute = other.ClassAttribute;
  LabelAttribute = other.LabelAttribute;
  max_value_count = other.max_value_count;
  TimestampBase = other.TimestampBase;
  list_mode = other.list_mode;
  keep_ignored_texts = other.keep_ignored_texts;
  MaxLabelLength = other.MaxLabelLength;
  store.TakeLayoutOf(other.store);
  cases.clear();
  CaseCount = 0;
  texts.clear();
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
