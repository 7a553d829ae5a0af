/*
 * Turns the scanned sources into the output files by reading their rows again. WriteDataSet first
 * refuses clashes with sources or existing files, then hands each row to a RowWriter, which puts
 * the target last and counts unknown and misfit values. Rows of the main file go to the data
 * output or, when the hold-out picks them, to the test output; those of a separate test file all
 * go to the test output. The names file is composed last because its comments quote the counts,
 * and every output is finished before the first is committed.
 */
#include "import/write_data_set.h"

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <unordered_map>

#include "import/atomic_file.h"
#include "import/hold_out.h"
#include "import/import_error.h"
#include "import/item_text.h"
#include "import/names_text.h"

namespace trevik {
namespace {

std::string FileName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool Exists(const std::string& path) {
  // lstat does not follow links, so a symbolic link whose target is gone still counts as existing.
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

bool SameFile(const std::string& a, const std::string& b) {
  // Compares device and inode, so another spelling of the path or a link to the file counts as the
  // same. An output that does not exist yet makes the first test fail and gives false.
  struct stat sa, sb;
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

std::string Plural(long long n, const char* what) {
  return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// Writes the values of rows as case records.
class RowWriter {
 public:
  // Keeps references to the scan and the plan, so both must outlive the writer.
  RowWriter(const ScanResult& scan, const ImportPlan& plan)
      : unknowns(plan.columns.size()), scan_(scan), plan_(plan) {
    for (size_t c = 0; c < plan.columns.size(); ++c) {
      if (!plan.columns[c].target) order_.push_back(c);
    }
    order_.push_back(plan.target);
    const std::vector<std::string>& classes = plan.columns[plan.target].values;
    // A class's number is its position in the plan's list. RowsPerClass and ClassOf both use it,
    // with the number after the last class standing for unknown.
    for (size_t k = 0; k < classes.size(); ++k) class_index_.emplace(classes[k], k);
  }

  // The rows of each class in the scanned file, and of unknown class last.
  std::vector<long long> RowsPerClass() const {
    std::vector<long long> rows(class_index_.size() + 1, 0);
    const ScannedColumn& target = scan_.columns[plan_.target];
    for (size_t i = 0; i < target.stats.values.Size(); ++i) {
      std::string text = target.stats.values.Text(i);
      // The scan tabled the text as the file has it, while rows are classed by the converted text.
      // With a decimal comma "3,5" must become "3.5" here, or the two would not meet in
      // class_index_.
      if (plan_.columns[plan_.target].numbers) text = NumberText(text);
      auto found = class_index_.find(text);
      if (found != class_index_.end()) rows[found->second] += target.stats.values.Count(i);
    }
    rows.back() = target.stats.missing;
    return rows;
  }

  // The class of the row (its stratum: the classes, then unknown).
  size_t ClassOf(const std::vector<std::string_view>& values) {
    std::string_view text;
    // The text goes through the same conversion as the one written, so a row's stratum agrees with
    // the class it shows in the output.
    if (!ValueText(plan_.target, values[plan_.target], text)) return class_index_.size();
    auto found = class_index_.find(std::string(text));
    return found == class_index_.end() ? class_index_.size() : found->second;
  }

  void AppendRow(std::string& out, const std::vector<std::string_view>& values) {
    for (size_t k = 0; k < order_.size(); ++k) {
      if (k > 0) out += ", ";
      size_t c = order_[k];
      std::string_view text;
      if (!ValueText(c, values[c], text)) {
        out += '?';
        // Covers both a value that was unknown in the source and one that does not fit its
        // column's type.
        ++unknowns[c];
      } else {
        AppendItem(out, text, false);
      }
    }
    out += '\n';
  }

  std::vector<long long> unknowns;  // per column: values written as "?"
  std::vector<long long> mismatched;

 private:
  std::string NumberText(std::string_view text) const {
    std::string out;
    AppendNumber(out, text, scan_.sources.format.decimal_comma);
    return out;
  }

  // The text column c writes for `raw`; false for an unknown value (also
  // one that does not fit the column's type).
  bool ValueText(size_t c, std::string_view raw, std::string_view& text) {
    // `text` may end up viewing the row, scratch_, converted_ or one of the form buffers, so it
    // holds only until the next call; AppendRow therefore appends each value before asking for
    // another.
    bool cut;
    ValueKind kind = ClassifyValue(raw, scan_.sources.rules, scratch_, text, cut);
    if (kind == ValueKind::Missing) return false;
    if (kind == ValueKind::NotApplicable) {
      text = "N/A";
      return true;
    }
    const PlannedColumn& column = plan_.columns[c];
    const bool decimal_comma = scan_.sources.format.decimal_comma;
    bool fits = true;
    switch (column.type) {
      case ColumnType::Continuous:
        fits = IsNumber(text, decimal_comma);
        // `text` may view scratch_ at this point, so the conversion needs a buffer of its own:
        // clearing scratch_ would destroy its input.
        if (fits && decimal_comma) text = Converted(text);
        break;
      case ColumnType::Date:
        fits = IsDate(text);
        break;
      case ColumnType::Time:
        fits = TimeForm(text, time_form_);
        // The rewritten form is what goes out: "9:05" in the source becomes "09:05:00".
        if (fits) text = std::string_view(time_form_, 8);
        break;
      case ColumnType::Timestamp:
        fits = TimestampForm(text, scan_.timestamp_base, stamp_form_);
        if (fits) text = std::string_view(stamp_form_, 19);
        break;
      default:
        // Nothing can misfit here; a column of other types only has its decimal commas changed,
        // and only when its values are numbers.
        if (column.numbers && decimal_comma) text = Converted(text);
        break;
    }
    if (!fits) {
      // Sized at the first misfit. While there is none the vector stays empty, and the loop that
      // makes the warnings runs zero times.
      if (mismatched.empty()) mismatched.assign(plan_.columns.size(), 0);
      ++mismatched[c];
    }
    return fits;
  }

  std::string_view Converted(std::string_view text) {
    converted_.clear();
    AppendNumber(converted_, text, true);
    return converted_;
  }

  const ScanResult& scan_;
  const ImportPlan& plan_;
  std::vector<size_t> order_;  // attributes in file order, then the target
  std::unordered_map<std::string, size_t> class_index_;
  std::string scratch_, converted_;
  char time_form_[8];
  char stamp_form_[19];
};

// The comment lines that begin the names file.
std::vector<std::string> Comments(const ScanResult& scan, const ImportPlan& plan,
                                  const OutputRequest& request, const WriteResult& result) {
  // Needs the finished counts in `result`, including one entry of `unknowns` per column, so it can
  // be called only after the rows are written.
  const std::string stem = FileName(request.stem);
  std::vector<std::string> lines;
  std::string from = "Imported from " + FileName(ShownName(scan.sources)) + ": " + Plural(scan.rows, "row") +
                     " of " + Plural(static_cast<long long>(scan.columns.size()), "column");
  if (!scan.sources.test_path.empty()) {
    from += ", and the " + Plural(scan.test_rows, "row") + " of " + FileName(scan.sources.test_path) +
            " as test cases";
  }
  lines.push_back(from + ".");
  std::string cases = stem + ".data: " + Plural(result.data_cases, "case");
  if (request.test_percent > 0) {
    char share[32];
    // %g drops needless zeros: 20 is shown as "20%" and 12.5 as "12.5%".
    std::snprintf(share, sizeof share, "%g%%", request.test_percent);
    cases += "; " + stem + ".test: " + Plural(result.test_cases, "case") + " held out (" + share +
             " of each class, seed " + std::to_string(request.seed) + ")";
  } else if (!scan.sources.test_path.empty()) {
    cases += "; " + stem + ".test: " + Plural(result.test_cases, "case");
  }
  lines.push_back(cases + ".");
  lines.push_back("The classes are the values of `" + plan.columns[plan.target].name + "'.");
  lines.push_back("");
  lines.push_back("How each column was typed:");
  for (size_t c = 0; c < plan.columns.size(); ++c) {
    const PlannedColumn& column = plan.columns[c];
    std::string line = "  " + column.name + ": " + (column.target ? "classes" : ColumnTypeName(column.type)) +
                       " (" + column.why;
    // Goes inside the bracket opened above, which closes on the next line, as in "(...; 3
    // unknown)".
    if (result.unknowns[c] > 0) line += "; " + std::to_string(result.unknowns[c]) + " unknown";
    lines.push_back(line + ")");
  }
  return lines;
}

}  // namespace

std::vector<std::string> ExistingFiles(const std::string& stem) {
  std::vector<std::string> found;
  // The order matters to WriteDataSet, which names the first file found in its error.
  for (const char* extension : {".names", ".data", ".test"}) {
    if (Exists(stem + extension)) found.push_back(stem + extension);
  }
  return found;
}

WriteResult WriteDataSet(const ScanResult& scan, const ImportPlan& plan, const OutputRequest& request) {
  const std::string names_path = request.stem + ".names", data_path = request.stem + ".data",
                    test_path = request.stem + ".test";
  const bool separate_test = !scan.sources.test_path.empty();
  const bool writes_test = separate_test || request.test_percent > 0;
  // Checked even with `force`, since committing would replace a file still needed as input.
  // STEM.test is compared even when no test output is planned, because a forced run removes an old
  // one at the end.
  for (const std::string* source : {&scan.sources.path, &scan.sources.test_path}) {
    for (const std::string* out : {&names_path, &data_path, &test_path}) {
      if (!source->empty() && SameFile(*source, *out)) {
        throw ImportError(*source + " would be replaced by the data set written; choose another name for it");
      }
    }
  }
  if (!request.force) {
    std::vector<std::string> existing = ExistingFiles(request.stem);
    if (!existing.empty()) {
      throw ErrorInFile(existing[0], 0, "exists already; give --force to replace the data set");
    }
  }

  RowWriter writer(scan, plan);
  WriteResult result;
  AtomicFile data(data_path);
  std::unique_ptr<AtomicFile> test;
  if (writes_test) test = std::make_unique<AtomicFile>(test_path);
  std::optional<HoldOut> hold_out;
  // The hold-out is given the size of each class before the first row, which the scan's counts
  // make possible. The percentage becomes a fraction: 20 is passed as 0.2.
  if (request.test_percent > 0)
    hold_out.emplace(writer.RowsPerClass(), request.test_percent / 100, request.seed);

  std::vector<std::string_view> values;
  // Carries the delimiter the scan settled on, so it is not searched for again.
  TableFormat format = scan.sources.format;
  std::unique_ptr<TableReader> reader = OpenTable(scan.sources.path, format);
  long long rows = 0;
  while (reader->NextRow(values)) {
    StopIfRequested(scan.sources.stop, ++rows);
    // Next is called once for each row of the main file, in file order. `held` can be true only
    // with a test percentage above 0, and then `test` exists.
    bool held = hold_out && hold_out->Next(writer.ClassOf(values));
    AtomicFile& out = held ? *test : data;
    writer.AppendRow(out.Buffer(), values);
    out.FlushIfFull();
    ++(held ? result.test_cases : result.data_cases);
  }
  if (separate_test) {
    // The test file's delimiter was found separately and may differ from the main file's.
    format.delimiter = scan.test_delimiter;
    reader = OpenTable(scan.sources.test_path, format);
    while (reader->NextRow(values)) {
      StopIfRequested(scan.sources.stop, ++rows);
      writer.AppendRow(test->Buffer(), values);
      test->FlushIfFull();
      ++result.test_cases;
    }
  }
  // Must come before Comments below, which indexes this vector by column.
  result.unknowns = writer.unknowns;
  for (size_t c = 0; c < writer.mismatched.size(); ++c) {
    if (writer.mismatched[c] == 0) continue;
    result.warnings.push_back("column `" + plan.columns[c].name +
                              "': " + Plural(writer.mismatched[c], "value") + " not " +
                              (plan.columns[c].type == ColumnType::Continuous ? "a number" : "of its type") +
                              ", written as unknown (?)");
  }

  AtomicFile names(names_path);
  names.Buffer() = NamesFileText(plan, Comments(scan, plan, request, result));
  // All outputs are finished before any is committed, so an exception while finishing one leaves
  // none of them committed.
  data.Finish();
  if (test) test->Finish();
  names.Finish();
  data.Commit(request.force);
  result.files.push_back(data_path);
  if (test) {
    test->Commit(request.force);
    result.files.push_back(test_path);
  }
  names.Commit(request.force);
  // Committed last but listed first: the result reads names, data, test.
  result.files.insert(result.files.begin(), names_path);
  // An old test set would be read with the new data.
  if (!test && request.force && Exists(test_path) && ::unlink(test_path.c_str()) == 0) {
    result.warnings.push_back("removed the old " + test_path);
  }
  return result;
}

}  // namespace trevik
