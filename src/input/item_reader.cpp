#include "input/item_reader.h"

#include <algorithm>
#include <cerrno>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "model/error_reporter.h"
#include "platform/files.h"

namespace trevik {
namespace {

bool IsBlank(int ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; }

// Editors on some systems start UTF-8 text with EF BB BF; it is no part of
// the first name or value.
bool HasByteOrderMark(const char* data, size_t size) {
  return size >= 3 && data[0] == '\xEF' && data[1] == '\xBB' && data[2] == '\xBF';
}

}  // namespace

bool TextSource::OpenFile(const std::string& path, ErrorReporter* errors) {
  Close();
  file_ = OpenInputFile(path, missing_, failure_);
  if (file_ == nullptr) return false;
  errors_ = errors;
  name_ = errors != nullptr ? errors->CurrentFileName : path;
  at_start_ = true;
  data_.resize(BufferSize);
  return true;
}

bool TextSource::OpenStandardInput(ErrorReporter* errors) {
  Close();
  missing_ = false;
  failure_.clear();
  file_ = OpenStandardInputStream(failure_);
  if (file_ == nullptr) return false;
  errors_ = errors;
  name_ = errors != nullptr ? errors->CurrentFileName : "standard input";
  at_start_ = true;
  data_.resize(BufferSize);
  return true;
}

void TextSource::OpenText(std::string text) {
  Close();
  data_ = std::move(text);
  end_ = data_.size();
  pos_ = HasByteOrderMark(data_.data(), end_) ? 3 : 0;
  marked_ = false;
  is_text_ = true;
}

void TextSource::Close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  at_start_ = false;
  errors_ = nullptr;
  is_text_ = false;
  data_.clear();
  pos_ = end_ = 0;
  marked_ = false;
}

void TextSource::Rewind() {
  if (file_ != nullptr) {
    std::rewind(file_);
    pos_ = end_ = 0;
    marked_ = false;
    at_start_ = true;
  } else {
    pos_ = HasByteOrderMark(data_.data(), end_) ? 3 : 0;
  }
}

int TextSource::Refill() {
  if (file_ == nullptr) return Eof;
  end_ = std::fread(data_.data(), 1, data_.size(), file_);
  if (end_ < data_.size() && std::ferror(file_) != 0) ReadFailed(errno);
  pos_ = 0;
  marked_ = false;
  if (at_start_) {
    at_start_ = false;
    if (HasByteOrderMark(data_.data(), end_)) pos_ = 3;
  }
  if (pos_ == end_) return Eof;
  return static_cast<unsigned char>(data_[pos_++]);
}

void TextSource::ReadFailed(int error_number) {
  const std::string text = "cannot read file " + name_ + ": " + SystemErrorText(error_number);
  ErrorReporter* errors = errors_;
  Close();
  if (errors != nullptr) errors->ReportFileFailure(text);
  throw JobEnded{JobEnded::Reason::Failed};
}

namespace {

struct PlainTables {
  bool with_colon[256];  // names and costs files: ':' stops an item
  bool without_colon[256];
  PlainTables() {
    for (int c = 0; c < 256; ++c) {
      bool special = c == ',' || c == '\n' || c == '|' || c == '.' || c == '\\' || c == ' ' || c == '\t' ||
                     c == '\r' || c == '\0';
      with_colon[c] = !special && c != ':';
      without_colon[c] = !special;
    }
  }
};
const PlainTables PlainCharacters;

// NUL is never taken in bulk, so a NUL stop and a NUL datum both go the slow way.
const bool* PlainTable(char stop) {
  return stop == ':' ? PlainCharacters.with_colon : PlainCharacters.without_colon;
}

#if defined(__SSE2__)
// Bit i set when s[i] is a character that ends or changes an item in some
// file (see PlainTables; ':' too), for 16 characters at once.
unsigned SpecialMask16(const char* s) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
  auto is = [&v](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
  __m128i m = _mm_or_si128(_mm_or_si128(is(','), is('\n')), _mm_or_si128(is('.'), is(' ')));
  m = _mm_or_si128(m, _mm_or_si128(_mm_or_si128(is('|'), is('\\')), _mm_or_si128(is('\t'), is('\r'))));
  m = _mm_or_si128(m, _mm_or_si128(is('\0'), is(':')));
  return static_cast<unsigned>(_mm_movemask_epi8(m));
}
#endif

}  // namespace

void TextSource::MarkBuffer() {
  // Every position from end_ on is marked, so a search always stops.
  marks_.assign((end_ >> 6) + 2, 0);
  size_t p = 0;
  const char* d = data_.data();
#if defined(__SSE2__)
  for (; p + 16 <= end_; p += 16) marks_[p >> 6] |= static_cast<uint64_t>(SpecialMask16(d + p)) << (p & 63);
#endif
  for (; p < end_; ++p) {
    if (!PlainCharacters.with_colon[static_cast<unsigned char>(d[p])])
      marks_[p >> 6] |= uint64_t{1} << (p & 63);
  }
  marks_[end_ >> 6] |= ~uint64_t{0} << (end_ & 63);
  marks_.back() = ~uint64_t{0};
  marked_ = true;
}

int TextSource::TakeSimpleItem(std::string& out, char stop, size_t limit) {
  size_t item_end, next;
  int delimiter = ScanSimpleItem(pos_ - 1, stop, limit, item_end, next);
  if (delimiter == 0) return 0;
  out.assign(data_.data() + pos_ - 1, item_end - pos_ + 1);
  pos_ = next;
  return delimiter;
}

void ItemReader::PutBack() {
  // At the end nothing was taken from the source, so nothing goes back.
  if (!last_was_eof_) source_.Unget();
  if (saved_was_newline_) --errors_.LineNumber;
  last_was_newline_ = saved_was_newline_;
  last_was_eof_ = false;
}

int ItemReader::SkipComment() {
  int ch;
  do {
    ch = NextChar();
  } while (ch != '\n' && ch != EndOfFile);
  return ch;
}

ItemReader::ItemReader(TextSource& source, ErrorReporter& errors)
    : source_(source), errors_(errors), line_number_(&errors.LineNumber) {}

bool ItemReader::ReadItem(std::string& item, char stop) {
  int ch = NextChar();
  for (;;) {
    if (ch == '|') {
      ch = SkipComment();
    } else if (!IsBlank(ch)) {
      break;
    } else {
      ch = NextChar();
    }
  }
  if (ch == EndOfFile) {
    LastDelimiter = EndOfFile;
    return false;
  }

  item.clear();
  if (ch >= 0 && PlainTable(stop)[ch]) {
    int simple = source_.TakeSimpleItem(item, stop, MaxItemLength);
    if (simple != 0) {
      // The delimiter was the last character taken, and the one before it
      // was no newline.
      LastDelimiter = simple;
      last_was_newline_ = simple == '\n';
      saved_was_newline_ = false;
      last_was_eof_ = false;
      return true;
    }
  }
  int count = 0;
  int delimiter;
  for (;;) {
    // A NUL stop means no stop character: a NUL byte in a case file is data.
    if ((stop != '\0' && ch == stop) || ch == ',' || ch == '\n' || ch == EndOfFile) {
      delimiter = ch;
      break;
    }
    if (ch == '|') {
      delimiter = SkipComment();
      break;
    }
    // Outside a job ReportError is silent and the item simply grows.
    if (++count == MaxItemLength + 1) errors_.ReportError(ErrorCode::OverlengthName);
    if (ch == '.') {
      int nx = NextChar();
      if (nx == '|') {
        delimiter = SkipComment();
        break;
      }
      if (IsBlank(nx) || nx == EndOfFile) {
        delimiter = nx;
        break;
      }
      item += '.';
      ch = nx;
      continue;
    }
    bool blank = ch == ' ' || ch == '\t' || ch == '\r';
    if (ch == '\\') {
      ch = NextChar();
      if (ch == EndOfFile) {
        delimiter = EndOfFile;
        break;
      }
      blank = IsBlank(ch);
    }
    if (blank) {
      item += ' ';
      do {
        ch = NextChar();
      } while (ch == ' ' || ch == '\t');
    } else {
      item += static_cast<char>(ch);
      // Ordinary characters in bulk: none of them is a newline, so the line
      // count and the put-back state end as if each had been read singly.
      if (count < MaxItemLength) {
        count += static_cast<int>(source_.TakeRun(item, PlainTable(stop), MaxItemLength - count));
      }
      ch = NextChar();
    }
  }

  LastDelimiter = delimiter;
  if (delimiter == ':') {
    if (NextChar() == '=') {
      LastDelimiter = '=';
    } else {
      PutBack();
    }
  }

  size_t length = item.size();
  while (length > 0 && IsBlank(static_cast<unsigned char>(item[length - 1]))) --length;
  item.resize(length);
  if (item.empty()) {
    // White space and the end of the file show as the period they stand for.
    char shown =
        IsBlank(LastDelimiter) || LastDelimiter == EndOfFile ? '.' : static_cast<char>(LastDelimiter);
    errors_.ReportError(ErrorCode::MissingName, "", std::string(1, shown));
  }
  return true;
}

int FindName(const std::string& text, const std::vector<std::string>& table, int first, int last) {
  int end = std::min(last, static_cast<int>(table.size()) - 1);
  for (int p = std::max(first, 0); p <= end; ++p) {
    if (table[p] == text) return p;
  }
  return first - 1;
}

}  // namespace trevik
