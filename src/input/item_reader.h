// Characters and items of the names, case, costs and classifier files: a
// buffered character source, the item reader with its delimiter and line
// counting, and the name lookup every reader uses.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace trevik {

class ErrorReporter;

// Buffered characters from a file or from a string.
class TextSource {
 public:
  static constexpr int Eof = -1;

  TextSource() = default;
  TextSource(const TextSource&) = delete;
  TextSource& operator=(const TextSource&) = delete;
  ~TextSource() { Close(); }

  // Opens a regular file for reading; false when it cannot be opened, with
  // missing() and failure() telling why. A read error later ends the job or
  // activity through `errors` (ReportFileFailure, naming the file by the
  // CurrentFileName of this moment), or by JobEnded when there is none: it
  // is never taken for the end of the file. A UTF-8 byte-order mark at the
  // start is skipped, here and in OpenText.
  bool OpenFile(const std::string& path, ErrorReporter* errors = nullptr);
  // The same for standard input, whatever it is (a pipe too): read once,
  // from where it stands, and never rewound.
  bool OpenStandardInput(ErrorReporter* errors = nullptr);
  void OpenText(std::string text);
  // After a failed OpenFile: whether there is no such file, and the cause.
  bool missing() const { return missing_; }
  const std::string& failure() const { return failure_; }
  bool IsOpen() const { return file_ != nullptr || is_text_; }
  void Close();
  // Back to the first character.
  void Rewind();

  int Get() {
    if (pos_ < end_) return static_cast<unsigned char>(data_[pos_++]);
    return Refill();
  }
  // Appends to `out` the buffered characters, up to `limit` of them, for
  // which `plain` is true, and consumes them; the number taken. Only what is
  // already buffered is looked at.
  size_t TakeRun(std::string& out, const bool* plain, size_t limit) {
    size_t start = pos_;
    size_t stop = end_ - pos_ > limit ? pos_ + limit : end_;
    while (pos_ < stop && plain[static_cast<unsigned char>(data_[pos_])]) ++pos_;
    out.append(data_, start, pos_ - start);
    return pos_ - start;
  }
  // An item of ordinary characters taken in one scan of the buffer, for the
  // common case only: the character returned by the last Get (ordinary,
  // not a period) and the ordinary characters after it, with a period only
  // before a character that is not blank and not '|', ended by ',' or a
  // newline (also after a carriage return or, for the newline, a dropped
  // period). Then sets `out` to the item, consumes it with its delimiter and
  // returns ',' or '\n'. Returns 0 and consumes nothing when the item is
  // anything else, longer than `limit` characters with what is dropped, or
  // not wholly buffered, so the character-by-character reader goes on
  // exactly where it was. `stop` as for ItemReader::ReadItem.
  int TakeSimpleItem(std::string& out, char stop, size_t limit);
  // The same test for an item that starts at the next character, which must
  // be ordinary: on success `item` views it in the buffer (valid until the
  // source is read again), `next` is where the character after its
  // delimiter is, and the delimiter is returned. Consumes nothing.
  int PeekSimpleItem(char stop, size_t limit, std::string_view& item, size_t& next);
  void SkipTo(size_t next) { pos_ = next; }
  // The end of the characters buffered (they may be read up to there).
  const char* BufferEnd() const { return data_.data() + end_; }
  // Puts back the character returned by the last Get (at most one).
  void Unget() {
    if (pos_ > 0) --pos_;
  }

 private:
  static constexpr size_t BufferSize = 1 << 18;

  int Refill();
  [[noreturn]] void ReadFailed(int error_number);
  // The position of the first character at or after p (at most end_) that
  // is not ordinary in some file (':' included), or end_.
  size_t NextSpecial(size_t p);
  // Marks the characters NextSpecial looks for in the whole buffer.
  void MarkBuffer();
  // The simple item that starts at `start` (see TakeSimpleItem): its end,
  // the position after its delimiter and the delimiter, or 0.
  int ScanSimpleItem(size_t start, char stop, size_t limit, size_t& item_end, size_t& next);
  std::FILE* file_ = nullptr;
  bool is_text_ = false;
  bool at_start_ = false;  // the next Refill reads the file's first bytes
  ErrorReporter* errors_ = nullptr;
  std::string name_;  // the file as messages name it
  bool missing_ = false;
  std::string failure_;
  std::string data_;
  size_t pos_ = 0;
  size_t end_ = 0;
  // Bit p % 64 of marks_[p / 64] is set when character p is one NextSpecial
  // looks for, and for every p from end_ on; valid when marked_.
  std::vector<uint64_t> marks_;
  bool marked_ = false;
};

// Reads items as the data-set files define them; keeps LastDelimiter and the
// line number (in the ErrorReporter).
class ItemReader {
 public:
  static constexpr int EndOfFile = -1;
  // Longest item inside a job; the next character is OverlengthName.
  static constexpr int MaxItemLength = 999;

  ItemReader(TextSource& source, ErrorReporter& errors);

  // The next character, counting lines: a newline counts to the line it ends.
  int NextChar() {
    if (last_was_newline_) ++*line_number_;
    saved_was_newline_ = last_was_newline_;
    int ch = source_.Get();
    last_was_newline_ = ch == '\n';
    last_was_eof_ = ch == EndOfFile;
    return ch;
  }
  // Puts back the character read last.
  void PutBack();
  // Reads one item into `item`; false at the end of the file (item untouched).
  // `stop` is ':' for names and costs files, '\0' for case files.
  bool ReadItem(std::string& item, char stop);
  // Whether the next item is a simple one (see TextSource::TakeSimpleItem)
  // that starts right at the next character; then `item` views its text,
  // which ReadItem would give, and TakePeekedItem consumes it as ReadItem
  // would have. Nothing is consumed otherwise.
  bool PeekSimpleItem(char stop, std::string_view& item);
  void TakePeekedItem();

  int LastDelimiter = 0;
  TextSource& source() { return source_; }

 private:
  TextSource& source_;
  ErrorReporter& errors_;
  int* line_number_;  // the reporter's LineNumber, counted here
  // Skips a comment to the end of its line; returns '\n' or EndOfFile.
  int SkipComment();

  bool last_was_newline_ = false;
  bool saved_was_newline_ = false;  // last_was_newline_ before the last NextChar
  bool last_was_eof_ = false;       // the last NextChar met the end (nothing to put back)
  int peeked_delimiter_ = 0;        // of the item seen by PeekSimpleItem
  size_t peeked_next_ = 0;
};

// The hot steps of simple items, inline for the case reader.

inline size_t TextSource::NextSpecial(size_t p) {
  if (!marked_) MarkBuffer();
  for (;;) {
    // The 64 marks from p on, from its word and the next.
    const size_t word = p >> 6;
    const unsigned shift = static_cast<unsigned>(p & 63);
    uint64_t rest = (marks_[word] >> shift) | ((marks_[word + 1] << 1) << (63 - shift));
    if (rest != 0) return p + static_cast<size_t>(__builtin_ctzll(rest));
    p += 64;
  }
}

inline int TextSource::ScanSimpleItem(size_t start, char stop, size_t limit, size_t& item_end, size_t& next) {
  const char* d = data_.data();
  size_t p = start + 1;
  for (;;) {
    p = NextSpecial(p);
    // p - start characters are stored so far.
    if (p >= end_ || p - start > limit) return 0;
    if (d[p] == ':' && stop != ':') {
      ++p;  // ordinary here
      continue;
    }
    if (d[p] != '.' || p + 1 >= end_) break;
    char nx = d[p + 1];
    if (nx == ' ' || nx == '\t' || nx == '\n' || nx == '\r' || nx == '|') break;
    ++p;  // a period inside the item is stored
  }
  // The item is d[start .. p); what ends it is at p, maybe with one more
  // character that is counted but dropped.
  size_t stored = p - start;
  char c = d[p];
  if (c == ',' || c == '\n') {
    item_end = p;
    next = p + 1;
    return c;
  }
  // A carriage return is a blank that trailing trimming drops; a period
  // before a newline ends the item. Either is counted.
  if ((c == '\r' || c == '.') && p + 1 < end_ && stored + 1 <= limit &&
      (d[p + 1] == '\n' || (c == '\r' && d[p + 1] == ','))) {
    item_end = p;
    next = p + 2;
    return d[p + 1];
  }
  return 0;
}

inline int TextSource::PeekSimpleItem(char stop, size_t limit, std::string_view& item, size_t& next) {
  // The first character must be ordinary: the first special is beyond it.
  if (pos_ >= end_ || NextSpecial(pos_) == pos_) return 0;  // also a first ':', which is rare
  size_t item_end;
  int delimiter = ScanSimpleItem(pos_, stop, limit, item_end, next);
  if (delimiter != 0) item = std::string_view(data_.data() + pos_, item_end - pos_);
  return delimiter;
}

inline bool ItemReader::PeekSimpleItem(char stop, std::string_view& item) {
  peeked_delimiter_ = source_.PeekSimpleItem(stop, MaxItemLength, item, peeked_next_);
  return peeked_delimiter_ != 0;
}

inline void ItemReader::TakePeekedItem() {
  // As NextChar would count them: the first character starts a new line
  // after a newline; the delimiter is the last character read.
  if (last_was_newline_) ++*line_number_;
  source_.SkipTo(peeked_next_);
  LastDelimiter = peeked_delimiter_;
  last_was_newline_ = peeked_delimiter_ == '\n';
  saved_was_newline_ = false;
  last_was_eof_ = false;
}

// The smallest position p in first .. last whose entry equals text exactly;
// first - 1 when there is none.
int FindName(const std::string& text, const std::vector<std::string>& table, int first, int last);

}  // namespace trevik
