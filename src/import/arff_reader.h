// ARFF files (Weka's format): "@relation", "@attribute" lines with numeric,
// real, integer, nominal {...}, string and date [format] types, then "@data"
// with one row per line, dense or sparse ({index value, ...}); '%' starts a
// comment line; '?' is an unknown value.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "import/byte_source.h"
#include "import/table_reader.h"

namespace trevik {

// A date format of an ARFF header (Java's SimpleDateFormat letters y, M, d,
// H, m, s and S, quoted literals and other characters as themselves).
class ArffDateFormat {
 public:
  // False when the format uses letters beyond these, or does not make a
  // whole date, a time of day, or both.
  bool Compile(std::string_view format);
  ColumnType Kind() const { return kind_; }
  // The value in the form the case reader takes ("YYYY-MM-DD", "HH:MM:SS"
  // or both with a space between); false when it does not fit the format.
  bool Convert(std::string_view value, std::string& out) const;

 private:
  struct Part {
    char field;  // 0 for literal text
    int width;   // letters written
    std::string literal;
  };
  std::vector<Part> parts_;
  ColumnType kind_ = ColumnType::Timestamp;
};

class ArffReader : public TableReader {
 public:
  // Opens `path` and reads its header up to "@data".
  explicit ArffReader(const std::string& path);
  bool NextRow(std::vector<std::string_view>& values) override;

 private:
  bool NextLine();  // the next line into line_text_, without its end
  void ReadAttribute(std::string_view rest);
  void ReadDense(std::string_view line);
  void ReadSparse(std::string_view line);
  // The value for column c after the row's text gave `text`.
  void SetValue(size_t c, std::string_view text, bool quoted);

  std::string path_;
  ByteSource source_;
  long long line_ = 0;
  std::string line_text_;
  std::vector<ArffDateFormat> dates_;  // per column; used where `dated_` is set
  std::vector<bool> dated_;
  std::vector<std::string> row_;
  std::vector<std::string> sparse_default_;  // what a sparse row leaves out: 0, the first value, or ?
};

}  // namespace trevik
