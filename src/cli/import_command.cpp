/*
 * Runs the import command from its raw arguments to its exit status. The arguments become an
 * ImportCommandLine, the source is scanned, the user's column choices are checked against the
 * columns the scan found, and a plan made from both is written out as the data set. Column
 * references can only be resolved after the scan, so a wrong one is reported later than other
 * usage errors but with the same status, 2. Messages, warnings and the closing table all go to
 * standard error. An interrupt only sets a flag, whose address the scan receives with the sources.
 */
#include "cli/import_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "import/import_error.h"
#include "import/import_plan.h"
#include "import/write_data_set.h"
#include "platform/files.h"

namespace trevik {
namespace {

constexpr const char* Try = "; try 'trevik-cli --help'";

// The one thing shared with the signal handler, hence atomic. RunImport passes its address on in
// sources.stop.
std::atomic<bool> stop_requested{false};

extern "C" void OnImportInterrupt(int) {
  stop_requested.store(true);
  // A second Ctrl-C ends the process at once.
  std::signal(SIGINT, SIG_DFL);
}

// The whole text must be a finite number in plain notation: from_chars stops at the first
// character it cannot use, so "12x" fails the end test, and "1e1" does too because the fixed
// format takes no exponent. A spelled-out infinity or nan parses but fails isfinite.
bool ParseNumber(const std::string& text, double& value) {
  const char* end = text.data() + text.size();
  auto result = std::from_chars(text.data(), end, value, std::chars_format::fixed);
  return result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

// Empty items are dropped, so "a,,b" gives a and b, and an empty text gives an empty list. Spaces
// around an item are kept.
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> items;
  size_t start = 0;
  for (;;) {
    size_t comma = text.find(',', start);
    std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (!item.empty()) items.push_back(item);
    if (comma == std::string::npos) return items;
    start = comma + 1;
  }
}

std::string FileName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// STEM from --out, or from the source's name less its extension.
std::string OutputStem(const ImportCommandLine& line) {
  std::string stem = line.out;
  if (stem.empty()) {
    stem = line.source;
    size_t dot = stem.find_last_of('.');
    size_t slash = stem.find_last_of('/');
    // The dot must lie in the last path component and not be its first character: "data/iris.csv"
    // becomes "data/iris", while "data.d/iris" and "data/.iris" stay whole.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1)) stem.erase(dot);
  }
  // This runs for both origins of the stem, so "--out iris.names" and a source "iris.data.csv"
  // both end as "iris". The endings are tried once each in this order. A stem that is nothing but
  // the ending is kept.
  for (const char* extension : {".data", ".names"}) {
    size_t n = std::strlen(extension);
    if (stem.size() > n && stem.compare(stem.size() - n, n, extension) == 0) stem.erase(stem.size() - n);
  }
  return stem;
}

// A word the shell takes as it is.
std::string ShellWord(const std::string& text) {
  // An empty text is not plain, since unquoted it would vanish from the command; it comes out as
  // two single quotes.
  bool plain = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::strchr("-_./+,:@%", c);
  });
  if (plain) return text;
  std::string quoted = "'";
  // A single quote cannot appear inside single quotes, so each one closes the quoting, adds an
  // escaped quote and opens it again: it's becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Standard input copied to a file beside the data set, so that it can be
// read twice; removed when the import ends.
class SpooledInput {
 public:
  explicit SpooledInput(const std::string& stem) {
    // When the constructor throws, the destructor does not run, so each failure after this point
    // has to remove the file itself.
    int fd = CreateTemporaryBeside(stem + ".stdin", path_);
    if (fd < 0)
      throw ErrorInFile(stem, 0, "cannot make a file for standard input: " + CreateFailureText(errno));
    char buffer[1 << 16];
    for (;;) {
      ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      bool failed = n < 0;
      // A write may take fewer bytes than asked, so the loop goes on from where the last one
      // stopped. After a failed read n is negative and the loop is skipped.
      for (ssize_t done = 0; n > 0 && done < n;) {
        ssize_t w = ::write(fd, buffer + done, static_cast<size_t>(n - done));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
          failed = true;
          break;
        }
        done += w;
      }
      if (failed) {
        // Saved first, because close and unlink may change errno before the message is made.
        int code = errno;
        ::close(fd);
        ::unlink(path_.c_str());
        throw ImportError("cannot copy standard input: " + SystemErrorText(code));
      }
      // Zero bytes read is the end of the input; an empty input leaves an empty file.
      if (n == 0) break;
    }
    // Some write errors are only reported by close, so its result counts as part of the copy.
    if (::close(fd) != 0) {
      int code = errno;
      ::unlink(path_.c_str());
      throw ImportError("cannot copy standard input: " + SystemErrorText(code));
    }
  }
  ~SpooledInput() { ::unlink(path_.c_str()); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// Wraps FindColumn to word the error in one place; `error` is left alone when the column is found.
std::optional<size_t> Column(const ScanResult& scan, const std::string& ref, std::string& error) {
  std::optional<size_t> c = FindColumn(scan.columns, ref);
  if (!c) error = "no column `" + ref + "' in " + ShownName(scan.sources);
  return c;
}

// The user's choices from the command line; false with `error` set for a
// column that is not there.
bool Choices(const ImportCommandLine& line, const ScanResult& scan, ImportChoices& choices,
             std::string& error) {
  // One entry per scanned column, by index; an empty entry means that the user chose no type for
  // it.
  choices.types.assign(scan.columns.size(), std::nullopt);
  if (!line.target.empty()) {
    choices.target = Column(scan, line.target, error);
    if (!choices.target) return false;
  }
  // Later calls overwrite earlier ones for the same column, so the order below is the precedence:
  // --label, then --ignore, then --type. A column given as both "--ignore Age" and "--type
  // Age=discrete" ends up discrete.
  auto set = [&](const std::string& ref, ColumnType type) {
    std::optional<size_t> c = Column(scan, ref, error);
    if (c) choices.types[*c] = type;
    return c.has_value();
  };
  if (!line.label.empty() && !set(line.label, ColumnType::Label)) return false;
  for (const std::string& item : line.ignore) {
    // A name with a comma in it may be given whole.
    std::vector<std::string> refs =
        FindColumn(scan.columns, item) ? std::vector<std::string>{item} : SplitList(item);
    for (const std::string& ref : refs) {
      if (!set(ref, ColumnType::Ignore)) return false;
    }
  }
  for (const auto& [ref, type] : line.types) {
    // The type name can be dereferenced without a test because ParseImportCommandLine has already
    // refused names that ParseColumnType does not know.
    if (!set(ref, *ParseColumnType(type))) return false;
  }
  return true;
}

// Text that fills or exceeds the width still gets one space, so that it never runs into the next
// column of the table.
std::string Padded(const std::string& text, size_t width) {
  return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

std::string RightAligned(const std::string& text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// Plan columns, scan columns and unknown counts are matched by index, so all three must keep the
// order of the scan.
void PrintSummary(const ScanResult& scan, const ImportPlan& plan, const WriteResult& result) {
  // Starts at the length of the heading "column". Names count up to 40 characters, so one very
  // long name does not widen every row: a longest name of 10 gives a width of 12, one of 90 gives
  // 42.
  size_t width = 6;
  for (const PlannedColumn& c : plan.columns) width = std::max(width, std::min<size_t>(c.name.size(), 40));
  width += 2;
  std::string text = Padded("column", width) + Padded("type", 12) + RightAligned("values", 8) +
                     RightAligned("unknown", 10) + "  how\n";
  for (size_t c = 0; c < plan.columns.size(); ++c) {
    const PlannedColumn& column = plan.columns[c];
    const ColumnStats& s = scan.columns[c].stats;
    // A full value set no longer has an exact count, so the limit is shown with ">" before it.
    std::string distinct = s.values.Full() ? ">" + std::to_string(DistinctLimit)
                                           : std::to_string(column.target ? s.values.Size() : s.Distinct());
    text += Padded(column.name, width) + Padded(column.target ? "class" : ColumnTypeName(column.type), 12) +
            RightAligned(distinct, 8) + RightAligned(std::to_string(result.unknowns[c]), 10) + "  " +
            column.why + "\n";
  }
  std::fputs(text.c_str(), stderr);
}

}  // namespace

// Names are tried before numbers, so a column headed "3" is found by "3" even when it is not the
// third. With duplicate names the first column wins. Otherwise "2" gives index 1, while "0", "2x"
// and a number past the last column give none.
std::optional<size_t> FindColumn(const std::vector<ScannedColumn>& columns, const std::string& ref) {
  for (size_t c = 0; c < columns.size(); ++c) {
    if (columns[c].source.name == ref) return c;
  }
  size_t number = 0;
  const char* end = ref.data() + ref.size();
  auto result = std::from_chars(ref.data(), end, number);
  if (result.ec == std::errc() && result.ptr == end && number >= 1 && number <= columns.size())
    return number - 1;
  return std::nullopt;
}

std::optional<ImportCommandLine> ParseImportCommandLine(const std::vector<std::string>& args,
                                                        std::string& error) {
  ImportCommandLine line;
  std::vector<std::string> positional;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    std::optional<std::string> inline_value;
    // The split is at the first "=", so "--type=Age=label" has the value "Age=label". Only
    // arguments with two dashes are split.
    if (arg.rfind("--", 0) == 0 && arg.find('=') != std::string::npos) {
      inline_value = arg.substr(arg.find('=') + 1);
      arg = arg.substr(0, arg.find('='));
    }
    // Takes the next argument and moves `i` past it, so call it once per option. It does not look
    // at what it takes: in "--out --force" the stem is "--force". An inline value that is empty
    // counts as given.
    auto value = [&]() -> std::optional<std::string> {
      if (inline_value) return inline_value;
      if (i + 1 >= args.size()) {
        error = arg + " needs a value";
        return std::nullopt;
      }
      return args[++i];
    };
    auto flag = [&](bool& out) {
      if (inline_value) {
        error = arg + " takes no value";
        return false;
      }
      out = true;
      return true;
    };
    std::optional<std::string> v;
    bool ok = true;
    if (arg == "--") {
      // Everything after "--" is positional, which lets a file name start with a dash.
      positional.insert(positional.end(), args.begin() + static_cast<long>(i) + 1, args.end());
      break;
    } else if (arg == "--force") {
      ok = flag(line.force);
    } else if (arg == "--quiet" || arg == "-q") {
      ok = flag(line.quiet);
    } else if (arg == "--decimal-comma") {
      ok = flag(line.decimal_comma);
    } else if (arg == "--target" || arg == "--out" || arg == "--test-file" || arg == "--label" ||
               arg == "--format") {
      ok = (v = value()).has_value();
      if (ok) {
        // A repeated option overwrites the earlier value; --ignore and --type below add to their
        // lists instead.
        std::string& out = arg == "--target"   ? line.target
                           : arg == "--out"    ? line.out
                           : arg == "--label"  ? line.label
                           : arg == "--format" ? line.format
                                               : line.test_file;
        out = *v;
        if (out.empty()) {
          error = arg + " needs a value";
          ok = false;
        }
      }
      if (ok && arg == "--format" && line.format != "csv" && line.format != "tsv" && line.format != "arff") {
        error = "--format: `" + line.format + "' is not csv, tsv or arff";
        ok = false;
      }
    } else if (arg == "--test") {
      double pct = 0;
      ok = (v = value()).has_value();
      // Parsing comes first in the test, so `pct` is only compared once it holds a number. Both
      // ends are excluded: 0 and 100 are refused, 0.5 is accepted.
      if (ok && (!ParseNumber(*v, pct) || pct <= 0 || pct >= 100)) {
        error = "--test: `" + *v + "' is not a percentage above 0 and below 100";
        ok = false;
      }
      if (ok) line.test_percent = pct;
    } else if (arg == "--seed") {
      ok = (v = value()).has_value();
      unsigned long seed = 0;
      const char* end = ok ? v->data() + v->size() : nullptr;
      if (ok) {
        auto result = std::from_chars(v->data(), end, seed);
        // The upper limit is the largest 32-bit unsigned number, so the cast to uint32_t in
        // RunImport loses nothing. A minus sign does not parse, as the type is unsigned.
        if (result.ec != std::errc() || result.ptr != end || seed > 4294967295UL) {
          error = "--seed: `" + *v + "' is not a whole number in 0 .. 4294967295";
          ok = false;
        }
      }
      if (ok) line.seed = seed;
    } else if (arg == "--delimiter") {
      ok = (v = value()).has_value();
      if (ok) {
        // Accepts the word, a backslash followed by t as typed in a shell, or a real tab.
        if (*v == "tab" || *v == "\\t" || *v == "\t") {
          // A quote or a line break cannot be a delimiter. The size is in bytes, so a character
          // that takes several bytes in UTF-8 is refused as well.
          line.delimiter = '\t';
        } else if (v->size() == 1 && (*v)[0] != '"' && (*v)[0] != '\n' && (*v)[0] != '\r') {
          line.delimiter = (*v)[0];
        } else {
          error = "--delimiter: `" + *v + "' is not one character (or tab)";
          ok = false;
        }
      }
    } else if (arg == "--missing") {
      ok = (v = value()).has_value();
      // An empty value still sets the option, to an empty list, and RunImport then replaces the
      // missing-value rule with that list.
      if (ok) line.missing = SplitList(*v);
    } else if (arg == "--ignore") {
      ok = (v = value()).has_value();
      if (ok) line.ignore.push_back(*v);
    } else if (arg == "--type") {
      ok = (v = value()).has_value();
      // Searching from the right lets the column name contain "=": "a=b=date" is column "a=b" with
      // type date. An empty column name is refused.
      size_t eq = ok ? v->rfind('=') : std::string::npos;
      if (ok && (eq == std::string::npos || eq == 0 || !ParseColumnType(v->substr(eq + 1)))) {
        error = "--type: `" + *v +
                "' is not COLUMN=TYPE with a TYPE of continuous, discrete, label, ignore, date, time or "
                "timestamp";
        ok = false;
      }
      // Only the form is checked here; whether the column exists is found out in Choices, after
      // the scan.
      if (ok) line.types.emplace_back(v->substr(0, eq), v->substr(eq + 1));
    } else if (arg.size() > 1 && arg[0] == '-') {
      // A lone "-" is one character long and so is not taken for an option; it falls through to
      // the positional arguments as standard input.
      error = "unknown option `" + arg + "'";
      ok = false;
    } else {
      positional.push_back(arg);
    }
    if (!ok) return std::nullopt;
  }
  if (positional.size() != 1) {
    error = positional.empty() ? "no file to import given" : "more than one file to import given";
    return std::nullopt;
  }
  line.source = positional[0];
  if (line.test_percent && !line.test_file.empty()) {
    error = "--test and --test-file cannot both be given";
    return std::nullopt;
  }
  // Standard input has no file name from which the format or the stem could be taken.
  if (line.source == "-" && (line.format.empty() || line.out.empty())) {
    error = "standard input (-) needs --format and --out";
    return std::nullopt;
  }
  if (line.test_file == "-") {
    error = "--test-file cannot be standard input";
    return std::nullopt;
  }
  return line;
}

int RunImport(const std::vector<std::string>& args) {
  std::string error;
  std::optional<ImportCommandLine> parsed = ParseImportCommandLine(args, error);
  if (!parsed) {
    std::fprintf(stderr, "trevik-cli: %s%s\n", error.c_str(), Try);
    return 2;
  }
  const ImportCommandLine& line = *parsed;
  try {
    const std::string stem = OutputStem(line);
    // Declared inside the try block, so the temporary copy is removed on every return and before a
    // catch clause runs, and it is still there while the data set is written.
    std::unique_ptr<SpooledInput> spooled;
    ImportSources sources;
    sources.path = line.source;
    if (line.source == "-") {
      spooled = std::make_unique<SpooledInput>(stem);
      sources.path = spooled->Path();
      sources.shown_name = "standard input";
    }
    sources.test_path = line.test_file;
    sources.format.kind = line.format.empty()     ? KindForPath(line.source)
                          : line.format == "arff" ? TableKind::Arff
                                                  : TableKind::Delimited;
    // An explicit delimiter wins over the tab that tsv implies; 0 means that the command line
    // settled none.
    sources.format.delimiter = line.delimiter != 0 ? line.delimiter : line.format == "tsv" ? '\t' : 0;
    sources.format.decimal_comma = line.decimal_comma;
    if (line.missing) sources.rules.missing = *line.missing;
    sources.rules.decimal_comma = line.decimal_comma;
    // Ctrl-C ends the import between rows, and no file is left behind.
    sources.stop = &stop_requested;
    // Installed before the scan, so the flag can be raised at any time from here on, including
    // while the output is written.
    std::signal(SIGINT, OnImportInterrupt);

    ScanResult scan = ScanSources(sources);
    ImportChoices choices;
    if (!Choices(line, scan, choices, error)) {
      std::fprintf(stderr, "trevik-cli: %s%s\n", error.c_str(), Try);
      return 2;
    }
    ImportPlan plan = PlanImport(scan, choices);

    OutputRequest request;
    request.stem = stem;
    request.force = line.force;
    if (line.test_percent) {
      request.test_percent = *line.test_percent;
      // Without --seed the low 12 bits of the clock serve, giving a short number in 0 .. 4095 that
      // is easy to type again: a clock of 5000 gives 904. It is printed below so that the split
      // can be repeated.
      request.seed =
          line.seed ? static_cast<uint32_t>(*line.seed) : static_cast<uint32_t>(std::time(nullptr) & 0xFFF);
    }
    WriteResult result = WriteDataSet(scan, plan, request);

    // Warnings, like the chosen seed, are shown even with --quiet, which only drops the summary.
    for (const std::vector<std::string>* list : {&scan.warnings, &plan.warnings, &result.warnings}) {
      for (const std::string& w : *list) std::fprintf(stderr, "trevik-cli: warning: %s\n", w.c_str());
    }
    if (line.test_percent && !line.seed) {
      std::fprintf(stderr, "trevik-cli: seed %u (repeat with --seed %u)\n", request.seed, request.seed);
    }
    if (!line.quiet) {
      std::fprintf(stderr, "%s: %lld rows, %zu columns\n", ShownName(sources).c_str(),
                   scan.rows + scan.test_rows, scan.columns.size());
      PrintSummary(scan, plan, result);
      std::string wrote = "Wrote " + FileName(result.files[0]) + ", " + FileName(stem + ".data") + " (" +
                          std::to_string(result.data_cases) + " cases)";
      // A third file in the list means that a test file was written too.
      if (result.files.size() > 2)
        wrote += " and " + FileName(stem + ".test") + " (" + std::to_string(result.test_cases) + " cases)";
      std::fprintf(stderr, "%s.\nNext: trevik-cli build %s\n", wrote.c_str(), ShellWord(stem).c_str());
    }
    return 0;
  } catch (const ImportError& e) {
    std::fprintf(stderr, "trevik-cli: %s\n", e.what());
    // An interrupted import arrives as an ordinary ImportError and is told apart by its text
    // alone. 130 is the shell's usual status for a process ended by SIGINT, 128 + 2.
    return std::string(e.what()) == ImportStoppedText ? 130 : 1;
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "trevik-cli: out of memory\n");
    return 1;
  }
}

}  // namespace trevik
