/*
 * Splits delimited text into records, and picks the delimiter when the caller gives none.
 * RecordParser pulls bytes from a ByteSource and lays the fields of one record end to end in a
 * buffer, noting where each ends; DelimitedReader takes the first record as the header and checks
 * each later one against its column count. To find a delimiter, a sample of the file is parsed
 * once per candidate by the same RecordParser. Field views point into the parser's buffer and hold
 * only until its next record is read.
 */
#include "import/delimited_reader.h"

#include <algorithm>

#include "import/import_error.h"

namespace trevik {
namespace {

constexpr int Eof = ByteSource::Eof;

// A UTF-8 byte-order mark is dropped; a UTF-16 one cannot be read.
void SkipByteOrderMark(ByteSource& source, const std::string& path) {
  if (source.TakePrefix("\xEF\xBB\xBF")) return;
  if (source.TakePrefix("\xFF\xFE") || source.TakePrefix("\xFE\xFF")) {
    throw ErrorInFile(path, 0, "the file is UTF-16 text; save it as UTF-8 and import that");
  }
}

std::string ReadSample(const std::string& path) {
  ByteSource source;
  source.OpenFile(path);
  SkipByteOrderMark(source, path);
  // Peek makes sure that something is buffered, since Buffered itself does not refill.
  source.Peek();
  return std::string(source.Buffered().substr(0, 1 << 16));
}

bool EndsWith(const std::string& text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  std::string tail = text.substr(text.size() - suffix.size());
  for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return tail == suffix;
}

}  // namespace

RecordParser::RecordParser(ByteSource& source, const std::string& file, char delimiter)
    : source_(source), file_(file), delimiter_(delimiter) {
  for (int c = 0; c < 256; ++c) plain_[c] = c != delimiter && c != '\n' && c != '\r' && c != '"';
}

bool RecordParser::Next() {
  for (;;) {
    text_.clear();
    ends_.clear();
    start_line_ = line_;
    // Text that ends in a line break stops here, with no empty record after it.
    if (source_.Peek() == Eof) return false;
    bool quoted = false, any_quoted = false;
    int end;
    do {
      end = ReadField(quoted);
      // A line holding just "" has one empty but quoted field, which keeps it from passing for a
      // blank line below.
      any_quoted = any_quoted || quoted;
      ends_.push_back(text_.size());
    } while (end == static_cast<unsigned char>(delimiter_));
    // A blank line (or one of spaces only) is no record.
    if (ends_.size() == 1 && text_.empty() && !any_quoted) continue;
    return true;
  }
}

// Called after the opening quote; returns the byte after the closing one, for ReadField to go on
// with. A doubled quote becomes one, and CR, LF or CR LF becomes '\n'.
int RecordParser::ReadQuoted() {
  const long long opened = line_;
  for (;;) {
    std::string_view run = source_.Buffered();
    size_t k = 0;
    while (k < run.size() && run[k] != '"' && run[k] != '\n' && run[k] != '\r') ++k;
    text_.append(run.substr(0, k));
    source_.Skip(k);
    int c = source_.Get();
    // Names the line of the opening quote, as line_ may by now have counted breaks inside the
    // value.
    if (c == Eof) throw ErrorInFile(file_, opened, "a quoted value is not closed before the end of the file");
    if (c == '"') {
      if (source_.Peek() != '"') return source_.Get();
      source_.Get();
      text_ += '"';
      continue;
    }
    if (c == '\r' && source_.Peek() == '\n') source_.Get();
    if (c == '\r' || c == '\n') {
      text_ += '\n';
      ++line_;
    }
  }
}

int RecordParser::ReadField(bool& quoted) {
  int c = source_.Get();
  while (IsPad(c)) c = source_.Get();
  quoted = c == '"';
  if (quoted) c = ReadQuoted();
  // Unquoted text, or what follows a closing quote (kept as written).
  const size_t unquoted = text_.size();
  for (;;) {
    if (c == Eof) break;
    if (c == static_cast<unsigned char>(delimiter_)) break;
    if (c == '\n' || c == '\r') {
      if (c == '\r' && source_.Peek() == '\n') source_.Get();
      ++line_;
      c = '\n';
      break;
    }
    // The byte is taken even where plain_ excludes it, so a quote inside unquoted text is kept as
    // an ordinary character.
    text_ += static_cast<char>(c);
    std::string_view run = source_.Buffered();
    size_t k = 0;
    while (k < run.size() && plain_[static_cast<unsigned char>(run[k])]) ++k;
    text_.append(run.substr(0, k));
    source_.Skip(k);
    c = source_.Get();
  }
  // Trims back to `unquoted` at most, so blanks inside the quotes stay while those after the
  // closing quote go.
  size_t end = text_.size();
  while (end > unquoted && IsPad(static_cast<unsigned char>(text_[end - 1]))) --end;
  text_.resize(end);
  return c;
}

// Members are built in declaration order: the delimiter must be known before parser_, which keeps
// references to source_ and path_. Sniffing reads through a source of its own, so source_ still
// starts at the first byte of the file.
DelimitedReader::DelimitedReader(const std::string& path, char delimiter, bool decimal_comma)
    : path_(path),
      delimiter_(delimiter != 0 ? delimiter
                                : SniffDelimiter(ReadSample(path), decimal_comma, EndsWith(path, ".tsv"))),
      parser_(source_, path_, delimiter_) {
  source_.OpenFile(path);
  SkipByteOrderMark(source_, path);
  if (!parser_.Next()) throw ErrorInFile(path, 0, "the file is empty: a header row is needed");
  size_t n = parser_.FieldCount();
  // A header that ends with the delimiter has one empty name too many.
  if (n > 1 && parser_.Field(n - 1).empty()) --n;
  for (size_t i = 0; i < n; ++i) {
    SourceColumn column;
    column.name = parser_.Field(i);
    columns_.push_back(std::move(column));
  }
}

bool DelimitedReader::NextRow(std::vector<std::string_view>& values) {
  if (!parser_.Next()) return false;
  row_line_ = parser_.StartLine();
  // With two columns, `1,2,` gives three fields and loses the last, while `1,` gives two and keeps
  // its empty value.
  size_t n = parser_.FieldCount();
  // A trailing delimiter leaves one empty field more.
  if (n == columns_.size() + 1 && parser_.Field(n - 1).empty()) --n;
  if (n != columns_.size()) {
    throw ErrorInFile(path_, row_line_,
                      std::to_string(n) + (n == 1 ? " value" : " values") + " where the header names " +
                          std::to_string(columns_.size()) + " columns");
  }
  values.resize(n);
  for (size_t i = 0; i < n; ++i) values[i] = parser_.Field(i);
  return true;
}

char SniffDelimiter(const std::string& sample, bool decimal_comma, bool prefer_tab) {
  std::vector<char> candidates =
      decimal_comma ? std::vector<char>{';', '\t'} : std::vector<char>{',', '\t', ';'};
  if (prefer_tab)
    std::stable_partition(candidates.begin(), candidates.end(), [](char c) { return c == '\t'; });
  // The sample may end inside a record: its last record is not looked at
  // unless the sample is the whole file.
  const bool whole = sample.size() < (1u << 16);
  char best = candidates.front();
  size_t best_fields = 0;
  bool best_consistent = false;
  for (char d : candidates) {
    ByteSource source;
    source.OpenText(sample);
    const std::string name = "sample";
    RecordParser parser(source, name, d);
    std::vector<size_t> counts;
    try {
      while (counts.size() < 50 && parser.Next()) {
        size_t n = parser.FieldCount();
        if (n > 1 && parser.Field(n - 1).empty()) --n;
        counts.push_back(n);
      }
    } catch (const ImportError&) {
      // A quote opened in the last, cut record.
    }
    // A sample of 65536 bytes counts as cut; its last record may lack fields and would spoil the
    // consistency test.
    if (!whole && counts.size() > 1) counts.pop_back();
    if (counts.empty()) continue;
    bool consistent = std::all_of(counts.begin(), counts.end(), [&](size_t n) { return n == counts[0]; });
    size_t fields = counts[0];
    // Consistent splits into several fields beat the rest; then more fields win.
    bool better = (consistent && fields > 1) != (best_consistent && best_fields > 1)
                      ? consistent && fields > 1
                      : fields > best_fields;
    // For lines like `a;b` the comma gives one field and leads at first, then the semicolon gives
    // two throughout and takes over. An equal result changes nothing, so the earlier candidate
    // stays.
    if (better) {
      best = d;
      best_fields = fields;
      best_consistent = consistent;
    }
  }
  return best;
}

}  // namespace trevik
