/*
 * Reads the source table, then a separate test table if one is given, and gathers column
 * statistics that both share. Each value is classified and counted, present texts and N/A go into
 * a bounded table of distinct values, and the kinds number, date, time and timestamp are struck
 * off as values fail them. The delimiters found and the timestamp base stay in the result, so a
 * later pass can read and judge values the same way.
 */
#include "import/scan.h"

#include <unordered_set>

#include "import/import_error.h"

namespace trevik {
namespace {

// The canonical texts an ARFF nominal declares, to check values against.
std::vector<std::unordered_set<std::string>> DeclaredSets(const std::vector<ScannedColumn>& columns) {
  std::vector<std::unordered_set<std::string>> sets(columns.size());
  std::string scratch;
  bool cut;
  for (size_t c = 0; c < columns.size(); ++c) {
    for (const std::string& v : columns[c].source.declared_values)
      sets[c].emplace(CanonicalText(v, scratch, cut));
  }
  return sets;
}

void CountValues(TableReader& reader, const std::string& shown, ScanResult& scan, long long& rows) {
  const bool decimal_comma = scan.sources.format.decimal_comma;
  const std::vector<std::unordered_set<std::string>> declared = DeclaredSets(scan.columns);
  std::vector<std::string_view> values;
  std::string scratch;
  std::string_view text;
  bool cut;
  char time_form[8];
  char stamp_form[19];
  while (reader.NextRow(values)) {
    StopIfRequested(scan.sources.stop, ++rows);
    for (size_t c = 0; c < values.size(); ++c) {
      ColumnStats& s = scan.columns[c].stats;
      ValueKind kind = ClassifyValue(values[c], scan.sources.rules, scratch, text, cut);
      s.cut += cut;
      if (kind == ValueKind::Missing) {
        ++s.missing;
        continue;
      }
      if (kind == ValueKind::NotApplicable) {
        // N/A is tabled but leaves the kind flags alone: a column of 3, N/A, 4 is still one of
        // numbers.
        ++s.not_applicable;
        s.values.Add("N/A");
        continue;
      }
      ++s.present;
      const SourceColumn& source = scan.columns[c].source;
      // Add stands first because it must count the value in any column; it is true only for a
      // newly added text, so a repeated value is not looked up among the declared ones again.
      if (s.values.Add(text) && source.declared == ColumnType::Discrete &&
          !declared[c].count(std::string(text))) {
        throw ErrorInFile(
            shown, reader.RowLine(),
            "`" + std::string(text) + "' is not among the values declared for `" + source.name + "'");
      }
      // A kind is tried only while every value so far has it.
      if (source.text_only) {
        s.numbers = s.dates = s.times = s.timestamps = false;
        continue;
      }
      if (s.numbers && !IsNumber(text, decimal_comma)) s.numbers = false;
      if (s.dates && !IsDate(text)) s.dates = false;
      if (s.times && !TimeForm(text, time_form)) s.times = false;
      if (s.timestamps && !TimestampForm(text, scan.timestamp_base, stamp_form)) s.timestamps = false;
    }
  }
}

}  // namespace

size_t ColumnStats::Distinct() const {
  // With 1, 2 and N/A tabled, Size() is 3 and the result 2. The count alone does not decide: an
  // N/A first met after the table filled was never added, and nothing is subtracted for it.
  return values.Size() - (not_applicable > 0 && values.Find("N/A") >= 0 ? 1 : 0);
}

const std::string& ShownName(const ImportSources& sources) {
  // Refers into `sources`, which must outlive the use of the result.
  return sources.shown_name.empty() ? sources.path : sources.shown_name;
}

ScanResult ScanSources(const ImportSources& sources) {
  ScanResult scan;
  scan.sources = sources;
  scan.timestamp_base = CurrentTimestampBase();
  std::unique_ptr<TableReader> reader = OpenTable(sources.path, sources.format);
  scan.sources.format.delimiter = reader->Delimiter();
  scan.warnings = reader->Warnings();
  for (const SourceColumn& column : reader->Columns()) scan.columns.push_back(ScannedColumn{column, {}});
  CountValues(*reader, ShownName(sources), scan, scan.rows);

  if (!sources.test_path.empty()) {
    // Starts from the caller's format, not from the delimiter just found, so with 0 a
    // tab-separated test file can go with a comma-separated main file.
    TableFormat format = sources.format;
    std::unique_ptr<TableReader> test = OpenTable(sources.test_path, format);
    scan.test_delimiter = test->Delimiter();
    const std::vector<SourceColumn>& columns = test->Columns();
    // Runs to the longer of the two headers: with 3 columns here and 4 there, column 4 is reported
    // as missing here.
    for (size_t c = 0; c < std::max(columns.size(), scan.columns.size()); ++c) {
      if (c >= columns.size() || c >= scan.columns.size() || columns[c].name != scan.columns[c].source.name) {
        std::string here = c < columns.size() ? "`" + columns[c].name + "'" : "missing";
        std::string there = c < scan.columns.size() ? "`" + scan.columns[c].source.name + "'" : "missing";
        throw ErrorInFile(sources.test_path, 0,
                          "the columns differ from those of " + ShownName(sources) + ": column " +
                              std::to_string(c + 1) + " is " + here + " here and " + there + " there");
      }
    }
    CountValues(*test, sources.test_path, scan, scan.test_rows);
  }
  return scan;
}

}  // namespace trevik
