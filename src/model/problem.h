// The model of one data set: attributes and classes from FileStem.names and
// the cases read from a case file. One Problem per activity (job, prediction
// window, cross-reference); emptied by assigning Problem{}.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "model/att_value.h"

namespace trevik {

// One element of a compiled implicit definition (postfix code).
struct CodeElement {
  int16_t op = 99;
  AttValue operand{};  // attribute number, float constant, or text index + 1
};

// Compiled implicit definition; `code` is empty for an attribute read from
// the data. Text constants (op 2) hold index + 1 into `texts`, 0 for "?".
struct Definition {
  std::vector<CodeElement> code;
  std::vector<std::string> texts;
  int stack_need = 0;  // largest number of pending values during evaluation
  bool empty() const { return code.empty(); }
};

struct Attribute {
  std::string name;
  uint8_t status = 0;
  int value_count = 0;                   // highest value number in use (discrete)
  std::vector<std::string> value_names;  // [0] unused; 1 .. value_count (+ "<other>")
  int value_limit = 0;                   // "discrete N": N + 1
  Definition definition;                 // implicit attribute, or empty
  bool has_unknown = false;              // some training case has "?" (job only)
  bool has_not_applicable = false;       // some training case has "N/A" (job only)

  bool IsDiscrete() const { return value_count != 0 || (status & StatusCollect); }
  bool IsContinuous() const { return !IsDiscrete() && !(status & StatusIgnore); }
  bool IsImplicit() const { return !definition.empty(); }
};

enum class AttributeListMode { None, Included, Excluded };

// Case records come from zero-filled blocks so that reading many cases costs
// few allocations; records never move once handed out. The first block holds
// 8192 records; later ones are whole large pages, since growing a tree reads
// the records of a large data set in no order, and with small pages nearly
// every such read would also miss the address cache.
class CaseStore {
 public:
  static constexpr int BlockRecords = 8192;
  static constexpr size_t LargeBlockBytes = size_t{2} << 20;

  // A record is the case's number, its weight, its class and one slot per
  // attribute.
  static constexpr int SlotsBeforeClass = 2;

  void SetSlotsPerCase(int attribute_count) { record_slots_ = attribute_count + SlotsBeforeClass + 1; }
  // Records as long as those of `other`, so that its records can be copied.
  void TakeLayoutOf(const CaseStore& other) { record_slots_ = other.record_slots_; }
  Case NewCaseRecord();
  // A new record holding what `from`, a record of a store with as many
  // slots per case, holds.
  Case CopyCaseRecord(const AttValue* from);
  void DiscardLastCase();  // gives back (and zeroes) the record handed out last
  // Hands the records out again from the first one, zeroed as new ones are:
  // the records given out so far are no longer in use. The slots per case
  // stay as they are.
  void ReuseRecords();
  void FreeCaseStore();
  int record_slots() const { return record_slots_; }

 private:
  struct FreeBlock {
    std::align_val_t alignment;
    void operator()(AttValue* block) const;
  };
  struct Block {
    std::unique_ptr<AttValue[], FreeBlock> records;
    int count = 0;  // records it holds
  };
  AttValue* Record(size_t block, int index) const {
    return blocks_[block].records.get() + static_cast<size_t>(index) * record_slots_;
  }
  std::vector<Block> blocks_;
  size_t filling_ = 0;     // the block records come from (while blocks_ is not empty)
  int used_in_block_ = 0;  // records of it handed out
  int record_slots_ = 3;
};

// Numbers the first `count` cases by their positions: the training set as
// construction is handed it.
inline void NumberCases(const std::vector<Case>& cases, int count) {
  for (int i = 0; i < count; ++i) CaseNumber(cases[i]) = i;
}

struct Problem {
  int AttributeCount = 0;
  int ClassCount = 0;
  std::vector<Attribute> attributes{1};  // [0] unused
  // Class names when the names file lists the classes ([0] = "?"). With a
  // target attribute the class names are that attribute's value_names, which
  // own them; ClassNames() returns whichever table is in force.
  std::vector<std::string> class_list{"?"};
  int ClassAttribute = 0;
  int LabelAttribute = 0;
  int max_value_count = 3;
  // Day number of the timestamp base; 0 = not set. Set from the job's year
  // when a names file has a timestamp attribute, or from a classifier file.
  int TimestampBase = 0;
  AttributeListMode list_mode = AttributeListMode::None;

  // Cases of the current case file, in reading order. CaseCount is the
  // number in use; winnowing and cross-validation lower it for a while, so
  // `cases` may hold more entries than that.
  CaseStore store;
  std::vector<Case> cases;
  int CaseCount = 0;
  int MaxLabelLength = 0;
  // Texts of ignored attributes kept by the case reader; a slot holds
  // index + 1 into this table, 0 when no text is kept.
  std::vector<std::string> texts;
  bool keep_ignored_texts = false;  // cross-reference keeps every ignored text

  const std::vector<std::string>& ClassNames() const {
    return ClassAttribute ? attributes[ClassAttribute].value_names : class_list;
  }
  const std::string& ClassName(int c) const { return ClassNames()[c]; }

  // The text that names case `case_no` in messages: its label, or "#%d"
  // with the case's number in its file, where `cases_before` cases of the
  // file come before those in `cases`.
  std::string CaseLabel(int case_no, int cases_before = 0) const;
  // The kept text of an ignored attribute's slot, or "" when none.
  const std::string& SlotText(AttValue v) const;
  // Frees the texts held by the cases and all case storage.
  void FreeCases();
  // Takes the attributes and classes of `other`, but none of its cases or
  // their texts.
  void CopyModelFrom(const Problem& other);
};

}  // namespace trevik
