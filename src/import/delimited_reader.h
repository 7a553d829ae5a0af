// CSV and TSV files as written by spreadsheets, pandas, R and databases:
// a header row, then records of fields split by one delimiter, fields in
// double quotes with embedded delimiters, doubled quotes and line breaks,
// CR LF or LF line ends, an optional UTF-8 byte-order mark, blank lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "import/byte_source.h"
#include "import/table_reader.h"

namespace trevik {

// Splits the bytes of a source into records.
class RecordParser {
 public:
  RecordParser(ByteSource& source, const std::string& file, char delimiter);
  // Reads the next record that is not a blank line; false at the end.
  bool Next();
  size_t FieldCount() const { return ends_.size(); }
  std::string_view Field(size_t i) const {
    size_t start = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(text_).substr(start, ends_[i] - start);
  }
  long long StartLine() const { return start_line_; }

 private:
  bool IsPad(int c) const { return (c == ' ' || c == '\t') && c != delimiter_; }
  // Reads one field onto text_; returns what ended it: the delimiter, '\n'
  // (any line end) or Eof. `quoted` tells whether it began with a quote.
  int ReadField(bool& quoted);
  int ReadQuoted();

  ByteSource& source_;
  const std::string& file_;
  char delimiter_;
  bool plain_[256];  // bytes an unquoted field takes in bulk
  long long line_ = 1;
  long long start_line_ = 1;
  std::string text_;          // the fields of the record, one after another
  std::vector<size_t> ends_;  // where each field ends in text_
};

class DelimitedReader : public TableReader {
 public:
  // Opens `path` and reads its header row; a delimiter of 0 is found from
  // the first lines.
  DelimitedReader(const std::string& path, char delimiter, bool decimal_comma);
  bool NextRow(std::vector<std::string_view>& values) override;
  char Delimiter() const override { return delimiter_; }

 private:
  std::string path_;
  char delimiter_;
  ByteSource source_;
  RecordParser parser_;
};

// The delimiter among ',', tab and ';' (';' and tab with a decimal comma)
// that splits the first records of `sample` (the start of a file, cut
// anywhere) into the same number of fields, the most fields when several do.
// A tie goes to the one listed first, or to tab when `prefer_tab`.
char SniffDelimiter(const std::string& sample, bool decimal_comma, bool prefer_tab);

}  // namespace trevik
