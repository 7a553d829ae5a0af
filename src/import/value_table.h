// The distinct texts of a column in order of first appearance, with how
// often each appears, up to a limit: beyond it the table is full and takes
// no more, so its memory stays bounded whatever the size of the file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace trevik {

class ValueTable {
 public:
  explicit ValueTable(size_t limit) : limit_(limit) {}
  // Counts one more `text`; true when it was not in the table before and
  // has been added. A full table changes no more.
  bool Add(std::string_view text);
  // Position of `text` (in order of first appearance), or -1.
  int Find(std::string_view text) const;
  // More distinct texts than the limit were met.
  bool Full() const { return full_; }
  size_t Size() const { return texts_.size(); }
  const std::string& Text(size_t i) const { return texts_[i]; }
  long long Count(size_t i) const { return counts_[i]; }

 private:
  size_t SlotOf(std::string_view text, size_t hash) const;

  size_t limit_;
  bool full_ = false;
  std::vector<std::string> texts_;
  std::vector<long long> counts_;
  std::vector<size_t> hashes_;
  // Open addressing: position + 1 of the text whose probe lands here, 0 for
  // none; a power of two, never more than half used.
  std::vector<uint32_t> slots_;
};

}  // namespace trevik
