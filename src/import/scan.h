// The first pass of an import: every row of the file (and of a separate
// test file) is read once to learn, for each column, which kinds its values
// have, how many are unknown, and its distinct values, in memory that does
// not grow with the number of rows.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "import/table_reader.h"
#include "import/value_forms.h"
#include "import/value_table.h"

namespace trevik {

// Distinct values kept per column; a column with more has "many".
inline constexpr size_t DistinctLimit = 1000;

struct ImportSources {
  std::string path;        // the file to import
  std::string test_path;   // a second file with the same columns, whose rows are the test cases; or empty
  std::string shown_name;  // how messages and comments name `path` (default: the path)
  TableFormat format;      // of `path`; a separate test file is read the same way
  ValueRules rules;
  const std::atomic<bool>* stop = nullptr;  // when set, both passes end with ImportStoppedText
};

struct ColumnStats {
  long long present = 0, missing = 0, not_applicable = 0;
  long long cut = 0;  // values cut to the longest item
  // Every present value is one of these.
  bool numbers = true, dates = true, times = true, timestamps = true;
  // Distinct present values (canonical), and "N/A" when it appears.
  ValueTable values{DistinctLimit};
  // Distinct values other than "N/A"; meaningful unless values.Full().
  size_t Distinct() const;
};

struct ScannedColumn {
  SourceColumn source;
  ColumnStats stats;
};

struct ScanResult {
  ImportSources sources;  // with the delimiters found
  char test_delimiter = 0;
  std::vector<ScannedColumn> columns;
  long long rows = 0, test_rows = 0;
  int timestamp_base = 0;
  std::vector<std::string> warnings;
};

// Reads both files once. Throws ImportError on a fault in either (a ragged
// row, a value an ARFF header does not declare, columns that differ).
ScanResult ScanSources(const ImportSources& sources);

// Shown name of a path for messages: the path as given.
const std::string& ShownName(const ImportSources& sources);

}  // namespace trevik
