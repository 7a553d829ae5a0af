// A table to import, read a row at a time: the columns its header names and
// the text of each value. CSV/TSV files and ARFF files are the two kinds.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import/column_type.h"

namespace trevik {

enum class TableKind { Delimited, Arff };

struct TableFormat {
  TableKind kind = TableKind::Delimited;
  char delimiter = 0;          // of a delimited file; 0: found from its first lines
  bool decimal_comma = false;  // numbers are written 3,14 (then ';' or a tab delimits)
};

// The kind a file's name suggests: ".arff" (any case) is ARFF, the rest delimited.
TableKind KindForPath(const std::string& path);

struct SourceColumn {
  std::string name;                          // as the header gives it
  std::optional<ColumnType> declared;        // the type an ARFF header gives
  std::vector<std::string> declared_values;  // an ARFF nominal's values, in order
  bool text_only = false;                    // an ARFF string: never a number or a date
  std::string date_format;                   // an ARFF date's format, as written
};

class TableReader {
 public:
  virtual ~TableReader() = default;
  const std::vector<SourceColumn>& Columns() const { return columns_; }
  // The values of the next row, one per column, valid until the next call;
  // false at the end. A fault in the file throws ImportError with its line.
  virtual bool NextRow(std::vector<std::string_view>& values) = 0;
  // The line of the file on which the row read last begins.
  long long RowLine() const { return row_line_; }
  // The delimiter in use (a delimited file).
  virtual char Delimiter() const { return ','; }
  // What the user should hear of the header (an ARFF date format read as text).
  const std::vector<std::string>& Warnings() const { return warnings_; }

 protected:
  std::vector<SourceColumn> columns_;
  long long row_line_ = 0;
  std::vector<std::string> warnings_;
};

// Opens `path` as `format` says and reads its header. A delimiter of 0 is
// found from the first lines (among ',', tab and ';'). Throws ImportError.
std::unique_ptr<TableReader> OpenTable(const std::string& path, const TableFormat& format);

}  // namespace trevik
