#include "input/item_reader.h"

#include <algorithm>

#include "model/error_reporter.h"

namespace trevik {
namespace {

// Longest item inside a job; the next character is error 13.
constexpr int MaxItemLength = 999;

bool IsBlank(int ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; }

}  // namespace

bool TextSource::OpenFile(const std::string& path) {
  Close();
  file_ = std::fopen(path.c_str(), "rb");
  if (file_ == nullptr) return false;
  data_.resize(BufferSize);
  return true;
}

void TextSource::OpenText(std::string text) {
  Close();
  data_ = std::move(text);
  end_ = data_.size();
  is_text_ = true;
}

void TextSource::Close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  is_text_ = false;
  data_.clear();
  pos_ = end_ = 0;
}

void TextSource::Rewind() {
  if (file_ != nullptr) {
    std::rewind(file_);
    pos_ = end_ = 0;
  } else {
    pos_ = 0;
  }
}

int TextSource::Refill() {
  if (file_ == nullptr) return Eof;
  end_ = std::fread(data_.data(), 1, data_.size(), file_);
  pos_ = 0;
  if (end_ == 0) return Eof;
  return static_cast<unsigned char>(data_[pos_++]);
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
const PlainTables kPlainTables;

// NUL is never taken in bulk, so a NUL stop and a NUL datum both go the slow way.
const bool* PlainTable(char stop) {
  return stop == ':' ? kPlainTables.with_colon : kPlainTables.without_colon;
}

}  // namespace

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
    if (++count == MaxItemLength + 1) errors_.ReportError(13);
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
    errors_.ReportError(15, "", std::string(1, shown));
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
