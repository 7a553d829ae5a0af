/*
 * Turns an ARFF file into rows of text, one string per declared attribute. The constructor reads
 * the header and fills per-column tables that share one index: the columns, their date formats and
 * their sparse defaults. After that, NextRow fetches a line and lets ReadDense or ReadSparse cut
 * it into values, which SetValue stores in row_, rewriting dates into a fixed form on the way.
 * Lines are cut through views into line_text_, so these views hold only until NextLine runs again.
 */
#include "import/arff_reader.h"

#include <cstring>

#include "import/import_error.h"
#include "import/value_forms.h"

namespace trevik {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The date and time letters of a format, each with its place in a table.
constexpr std::string_view DateLetters = "yMdHmsS";
// The order must match DateLetters, because FieldOf returns a position in that string which then
// serves as an index of this enum: 'M' is at 1, which is Month, and 'm' at 4, which is Minute.
enum DateField { Year, Month, Day, Hour, Minute, Second, Fraction, DateFieldCount };
size_t FieldOf(char letter) { return DateLetters.find(letter); }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

void SkipSpace(std::string_view line, size_t& p) {
  while (p < line.size() && IsSpace(line[p])) ++p;
}

// Whether `line` starts with `keyword` (any case) followed by a blank or
// its end; `rest` is what follows, trimmed.
bool TakeKeyword(std::string_view line, std::string_view keyword, std::string_view& rest) {
  if (line.size() < keyword.size()) return false;
  for (size_t i = 0; i < keyword.size(); ++i) {
    // Only the line's letters are lowered, so the keyword must be passed in lower case.
    if (Lower(line[i]) != keyword[i]) return false;
  }
  // A longer word must not match, so "@database" is not taken for "@data"; a '{' may follow
  // directly, without a blank.
  if (line.size() > keyword.size() && !IsSpace(line[keyword.size()]) && line[keyword.size()] != '{')
    return false;
  rest = Trim(line.substr(keyword.size()));
  return true;
}

// A text in single or double quotes at line[p], with backslash escapes;
// false when it is not closed on the line.
bool ReadQuotedText(std::string_view line, size_t& p, std::string& out) {
  // On entry p is at the opening quote, which the caller has checked; on success it ends just past
  // the closing one. An escaped character other than n, t or r stands for itself, so \' puts a
  // quote into the text instead of ending it.
  const char quote = line[p++];
  out.clear();
  while (p < line.size()) {
    char c = line[p++];
    if (c == quote) return true;
    if (c == '\\' && p < line.size()) {
      c = line[p++];
      c = c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
    }
    out += c;
  }
  return false;
}

// A value at line[p]: quoted, or bare up to one of `stops` (trimmed).
bool ReadValue(std::string_view line, size_t& p, const char* stops, std::string& out, bool& quoted) {
  // The stop character is not consumed: p is left on it, or at the end of the line. After a quoted
  // value p is just past the quote, whatever comes next, so the callers check for the separator
  // themselves. An empty field succeeds with an empty string.
  SkipSpace(line, p);
  quoted = p < line.size() && (line[p] == '\'' || line[p] == '"');
  if (quoted) return ReadQuotedText(line, p, out);
  size_t start = p;
  while (p < line.size() && std::strchr(stops, line[p]) == nullptr) ++p;
  out.assign(Trim(line.substr(start, p - start)));
  return true;
}

}  // namespace

// Splits the format into parts that Convert later walks in step with the value. "yyyy-MM-dd"
// becomes y of width 4, a literal "-", M of width 2, another "-" and d of width 2, and its kind is
// Date. Seconds may be missing beside hours and minutes, but a date or time that is otherwise
// incomplete is refused.
bool ArffDateFormat::Compile(std::string_view format) {
  parts_.clear();
  bool seen[DateFieldCount] = {};
  for (size_t p = 0; p < format.size();) {
    char c = format[p];
    if (c == '\'') {
      // 'text' is literal; '' is one quote.
      size_t close = format.find('\'', p + 1);
      if (close == std::string_view::npos) return false;
      std::string literal(close == p + 1 ? "'" : format.substr(p + 1, close - p - 1));
      parts_.push_back({0, 0, literal});
      p = close + 1;
    } else if (IsLetter(c)) {
      // Letters outside the table must be turned away here, since the position is used as an index
      // into seen below and into fields in Convert.
      if (FieldOf(c) == std::string_view::npos) return false;
      size_t end = p;
      while (end < format.size() && format[end] == c) ++end;
      int width = static_cast<int>(end - p);
      // Two-digit years and month names are not dates the case reader knows.
      if ((c == 'y' && width != 4) || (c == 'M' && width > 2)) return false;
      parts_.push_back({c, width, {}});
      seen[FieldOf(c)] = true;
      p = end;
    } else {
      parts_.push_back({0, 0, std::string(1, c)});
      ++p;
    }
  }
  bool date = seen[Year] && seen[Month] && seen[Day];
  bool time = seen[Hour] && seen[Minute];
  bool partial_date = !date && (seen[Year] || seen[Month] || seen[Day]);
  bool partial_time = !time && (seen[Hour] || seen[Minute] || seen[Second]);
  if (partial_date || partial_time || (!date && !time)) return false;
  kind_ = date && time ? ColumnType::Timestamp : date ? ColumnType::Date : ColumnType::Time;
  return true;
}

// Reads the value into numbers and prints them zero-padded, so "2020-1-5" under "yyyy-MM-dd"
// becomes "2020-01-05". Fields absent from the format stay 0, and a fraction of a second is read
// but not printed. When the result is false, out may already have been overwritten.
bool ArffDateFormat::Convert(std::string_view value, std::string& out) const {
  int fields[DateFieldCount] = {};
  size_t p = 0;
  for (size_t i = 0; i < parts_.size(); ++i) {
    const Part& part = parts_[i];
    if (part.field == 0) {
      if (value.substr(p, part.literal.size()) != part.literal) return false;
      p += part.literal.size();
      continue;
    }
    // Fields written side by side take their widths; others all their digits.
    bool adjacent = i + 1 < parts_.size() && parts_[i + 1].field != 0;
    // Under "yyyyMMdd" the year must stop after 4 digits and the month after 2, or the year would
    // swallow all of "20200315". For a field that stands alone, 9 digits are the most that surely
    // fit an int.
    size_t most = adjacent ? static_cast<size_t>(part.width) : 9;
    size_t start = p;
    while (p < value.size() && p - start < most && IsDigit(value[p])) ++p;
    if (p == start || (adjacent && p - start != most)) return false;
    int v = 0;
    for (size_t k = start; k < p; ++k) v = v * 10 + (value[k] - '0');
    fields[FieldOf(part.field)] = v;
  }
  if (p != value.size()) return false;
  char text[40];
  int n = 0;
  if (kind_ != ColumnType::Time) {
    if (fields[Year] > 9999) return false;
    n = std::snprintf(text, sizeof text, "%04d-%02d-%02d", fields[Year], fields[Month], fields[Day]);
  }
  if (kind_ != ColumnType::Date) {
    if (fields[Hour] > 99 || fields[Minute] > 99 || fields[Second] > 99) return false;
    n += std::snprintf(text + n, sizeof text - static_cast<size_t>(n), "%s%02d:%02d:%02d",
                       kind_ == ColumnType::Timestamp ? " " : "", fields[Hour], fields[Minute],
                       fields[Second]);
  }
  out.assign(text, static_cast<size_t>(n));
  // The date and time must exist: 2020-02-30 fits "yyyy-MM-dd" but is no date.
  char form[8];
  if (kind_ == ColumnType::Date) return IsDate(out);
  if (kind_ == ColumnType::Time) return TimeForm(out, form);
  // In a timestamp the date fills positions 0 to 9 and the time starts at 11, after the space.
  return IsDate(out.substr(0, 10)) && TimeForm(out.substr(11), form);
}

ArffReader::ArffReader(const std::string& path) : path_(path) {
  source_.OpenFile(path);
  // The UTF-8 byte order mark has to go before the first line is read, or the first keyword would
  // not be recognised.
  source_.TakePrefix("\xEF\xBB\xBF");
  for (;;) {
    if (!NextLine()) throw ErrorInFile(path_, 0, "no @data line: the file ends in its header");
    std::string_view line = Trim(line_text_);
    std::string_view rest;
    if (line.empty() || line[0] == '%') continue;
    if (TakeKeyword(line, "@relation", rest)) continue;
    if (TakeKeyword(line, "@attribute", rest)) {
      ReadAttribute(rest);
      continue;
    }
    if (TakeKeyword(line, "@data", rest)) break;
    throw ErrorInFile(path_, line_, "expected @relation, @attribute or @data");
  }
  if (columns_.empty()) throw ErrorInFile(path_, line_, "the header declares no attributes");
  // Sized once, when the number of columns is final, because SetValue and ReadSparse index it by
  // column.
  row_.resize(columns_.size());
}

// Takes the name, quoted or bare, then tells the type by its first character or first word. The
// four per-column tables are appended to together at the end, which keeps their indexes equal.
void ArffReader::ReadAttribute(std::string_view rest) {
  SourceColumn column;
  size_t p = 0;
  if (!rest.empty() && (rest[0] == '\'' || rest[0] == '"')) {
    if (!ReadQuotedText(rest, p, column.name))
      throw ErrorInFile(path_, line_, "the attribute's name is not closed");
  } else {
    while (p < rest.size() && !IsSpace(rest[p]) && rest[p] != '{') ++p;
    column.name.assign(rest.substr(0, p));
  }
  std::string_view type = Trim(rest.substr(p));
  std::string word;
  // Only this copy of the first word is lowered; a date format keeps its case, because M and m
  // mean different fields.
  for (char c : type.substr(0, type.find_first_of(" \t"))) word += Lower(c);
  ArffDateFormat date;
  bool dated = false;
  std::string sparse_default = "?";
  if (!type.empty() && type[0] == '{') {
    // The last brace closes the list, so a quoted value may itself contain '}'. "{a, b}" is cut to
    // "{a, b", and q starts at 1 to pass the opening brace.
    size_t close = type.rfind('}');
    if (close == std::string_view::npos) throw ErrorInFile(path_, line_, "the list of values is not closed");
    std::string_view list = type.substr(0, close);
    size_t q = 1;
    std::string value;
    bool quoted;
    while (q < list.size()) {
      if (!ReadValue(list, q, ",", value, quoted))
        throw ErrorInFile(path_, line_, "a quoted value is not closed");
      if (!value.empty()) column.declared_values.push_back(value);
      SkipSpace(list, q);
      if (q < list.size() && list[q] != ',')
        throw ErrorInFile(path_, line_, "a ',' should follow the quoted value");
      ++q;
    }
    column.declared = ColumnType::Discrete;
    // ARFF's sparse rows leave out zeros, and a nominal value counts by its position in the list,
    // so an omitted entry means the first value.
    if (!column.declared_values.empty()) sparse_default = column.declared_values[0];
  } else if (word == "numeric" || word == "real" || word == "integer") {
    column.declared = ColumnType::Continuous;
    sparse_default = "0";
  } else if (word == "string") {
    column.text_only = true;
  } else if (word == "date") {
    std::string_view format_text = Trim(type.substr(4));
    std::string format = "yyyy-MM-dd'T'HH:mm:ss";
    if (!format_text.empty()) {
      size_t q = 0;
      bool quoted;
      ReadValue(format_text, q, "", format, quoted);
    }
    column.date_format = format;
    if (date.Compile(format)) {
      dated = true;
      column.declared = date.Kind();
      // Written in the form Convert produces, because ReadSparse copies the defaults without
      // converting them.
      sparse_default = date.Kind() == ColumnType::Date   ? "1970-01-01"
                       : date.Kind() == ColumnType::Time ? "00:00:00"
                                                         : "1970-01-01 00:00:00";
    } else {
      column.text_only = true;
      warnings_.push_back("attribute `" + column.name + "': the date format `" + format +
                          "' is not one this import reads; its values are taken as text");
    }
  } else if (word == "relational") {
    throw ErrorInFile(path_, line_, "relational attributes are not supported");
  } else {
    throw ErrorInFile(path_, line_, "unknown attribute type `" + std::string(type) + "'");
  }
  columns_.push_back(std::move(column));
  dates_.push_back(date);
  dated_.push_back(dated);
  sparse_default_.push_back(sparse_default);
}

// Gathers one line from as many buffered blocks as it spans. Each piece is copied before Skip and
// Peek, since a refill overwrites the block that run points into. A last line without a line end
// still counts, while a line end at the end of the file gives no extra empty line.
bool ArffReader::NextLine() {
  line_text_.clear();
  if (source_.Peek() == ByteSource::Eof) return false;
  ++line_;
  for (;;) {
    std::string_view run = source_.Buffered();
    size_t k = run.find('\n');
    if (k != std::string_view::npos) {
      line_text_.append(run.substr(0, k));
      source_.Skip(k + 1);
      break;
    }
    line_text_.append(run);
    source_.Skip(run.size());
    if (source_.Peek() == ByteSource::Eof) break;
  }
  if (!line_text_.empty() && line_text_.back() == '\r') line_text_.pop_back();
  return true;
}

// In a date column, text that does not fit the format is kept as written instead of being refused;
// the assignment also replaces anything Convert left in the cell before it failed.
void ArffReader::SetValue(size_t c, std::string_view text, bool quoted) {
  std::string& value = row_[c];
  bool unknown = text.empty() || (!quoted && text == "?");
  if (dated_[c] && !unknown && dates_[c].Convert(text, value)) return;
  value.assign(text);
}

// Takes values and commas in turn, with c counting the values stored. A comma promises one more
// value: with two columns, "1," gives 1 and an empty value, while "1,2," is refused as too many.
void ArffReader::ReadDense(std::string_view line) {
  size_t p = 0, c = 0;
  std::string text;
  for (;;) {
    SkipSpace(line, p);
    // Tested before the next value is read, so that SetValue is not called with a column past the
    // end.
    if (c == columns_.size()) {
      // Weka's instance weight, "{w}", may follow the values.
      if (p < line.size() && line[p] == '{' && line.back() == '}') break;
      throw ErrorInFile(
          path_, line_,
          "more values than the header declares attributes (" + std::to_string(columns_.size()) + ")");
    }
    bool quoted;
    if (!ReadValue(line, p, ",", text, quoted))
      throw ErrorInFile(path_, line_, "a quoted value is not closed");
    SetValue(c++, text, quoted);
    SkipSpace(line, p);
    if (p == line.size()) break;
    if (line[p] != ',') throw ErrorInFile(path_, line_, "a ',' should follow the quoted value");
    ++p;
  }
  if (c != columns_.size()) {
    throw ErrorInFile(path_, line_,
                      std::to_string(c) + " values where the header declares " +
                          std::to_string(columns_.size()) + " attributes");
  }
}

// Starts from the defaults and overwrites the listed columns, so nothing of the previous row
// remains. With four columns "{1 X, 3 Y}" sets row_[1] and row_[3]. "{}" is a row of defaults, and
// a column listed twice keeps its last value.
void ArffReader::ReadSparse(std::string_view line) {
  for (size_t c = 0; c < columns_.size(); ++c) row_[c] = sparse_default_[c];
  size_t p = 1;
  std::string text;
  for (;;) {
    SkipSpace(line, p);
    if (p < line.size() && line[p] == '}') break;
    size_t start = p;
    unsigned long long index = 0;
    // Stopping once the number reaches the column count keeps a long run of digits from
    // overflowing. With 5 columns, "12" is read as 12 and fails the range check; digits left
    // unread are refused too.
    while (p < line.size() && IsDigit(line[p]) && index < columns_.size())
      index = index * 10 + (line[p++] - '0');
    if (p == start || index >= columns_.size() || (p < line.size() && IsDigit(line[p]))) {
      throw ErrorInFile(path_, line_,
                        "a sparse row needs attribute numbers 0 .. " + std::to_string(columns_.size() - 1));
    }
    bool quoted;
    if (!ReadValue(line, p, ",}", text, quoted))
      throw ErrorInFile(path_, line_, "a quoted value is not closed");
    SetValue(index, text, quoted);
    SkipSpace(line, p);
    if (p < line.size() && line[p] == ',') {
      ++p;
      continue;
    }
    if (p < line.size() && line[p] == '}') break;
    throw ErrorInFile(path_, line_, "a sparse row should end with '}'");
  }
}

bool ArffReader::NextRow(std::vector<std::string_view>& values) {
  for (;;) {
    if (!NextLine()) return false;
    std::string_view line = Trim(line_text_);
    if (line.empty() || line[0] == '%') continue;
    row_line_ = line_;
    if (line[0] == '{') {
      ReadSparse(line);
    } else {
      ReadDense(line);
    }
    // The caller gets views into row_, which the next call overwrites.
    values.assign(row_.begin(), row_.end());
    return true;
  }
}

}  // namespace trevik
