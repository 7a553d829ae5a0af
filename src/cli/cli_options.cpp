/*
 * Turns the words of the command line into a CommandLine, and its build flags into changes on a
 * ConstructionOptions. ParseCommandLine settles the command, then looks each option up through
 * FindOption in the constant table OptionSpecs, whose row either names a switch to set or gives a
 * function that stores the value, with ParseWhole and ParseReal checking numbers against a
 * FlagRange. A failure comes back as a text in `error` with false or an empty result; nothing here
 * prints or exits. ApplyFlags is a separate, later step: its options must already hold their
 * starting values, because a flag that was not given leaves its field alone.
 */
#include "cli/cli_options.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "app/option_ranges.h"
#include "model/release.h"

namespace trevik {
namespace {

// The commands an option belongs to.
enum : unsigned { ForBuild = 1, ForClassify = 2 };

// The values a numeric flag takes, as its out-of-range message names them.
struct FlagRange {
  // The text is borrowed, not copied, so it has to outlive the range; the rows below pass string
  // literals or the name held by an OptionRange.
  const char* name;
  // Both ends are allowed values: the parsers reject only what is below low or above high.
  int low;
  int high;
};

// Copies an option's shared limits into a FlagRange, so that the parsers take these and the limits
// written out in a table row, such as those of --seed, in the same form.
FlagRange DialogRange(OptionField field) {
  const OptionRange& range = RangeOf(field);
  return {range.name, range.low, range.high};
}

// Gives the part of a message that the range errors and the not-a-number errors share: for --seed
// it reads "the seed should be in 0 .. 1000000".
std::string RangeText(const FlagRange& range) {
  return std::string(range.name) + " should be in " + std::to_string(range.low) + " .. " +
         std::to_string(range.high);
}

// Accepts a text only if the whole of it is one decimal integer within the range. On failure
// `error` is set and `out` keeps its old value, so a caller may pass a field of CommandLine
// directly, as --first-case does.
bool ParseWhole(const std::string& flag, const std::string& text, const FlagRange& range, int& out,
                std::string& error) {
  const char* end = text.data() + text.size();
  // Wider than the int result, so that 3000000000 is still read as a number and then refused by
  // the range test instead of overflowing.
  long long value = 0;
  auto result = std::from_chars(text.data(), end, value);
  // Tested before the syntax check, since an overflow also sets ec: a number of 30 digits is a
  // whole number, only too large, and should get the range message rather than "is not a whole
  // number".
  if (result.ec == std::errc::result_out_of_range) {
    error = flag + ": " + RangeText(range);
    return false;
  }
  // from_chars stops at the first character it cannot use and calls that success, so "12x" and
  // "3.5" are caught only by ptr falling short of the end. It skips no blanks and takes no plus
  // sign: " 5" and "+5" fail here too.
  if (text.empty() || result.ec != std::errc() || result.ptr != end) {
    error = flag + ": `" + text + "' is not a whole number; " + RangeText(range);
    return false;
  }
  if (value < range.low || value > range.high) {
    error = flag + ": " + RangeText(range);
    return false;
  }
  // Cannot lose digits: the value lies between two ints by now.
  out = static_cast<int>(value);
  return true;
}

// Reals are compared with the range as written: 99.5 is above 99.
bool ParseReal(const std::string& flag, const std::string& text, const FlagRange& range, double& out,
               std::string& error) {
  const char* end = text.data() + text.size();
  double value = 0;
  // The fixed format takes no exponent: "1e1" stops at the e and is refused below for its leftover
  // text. from_chars ignores the locale, so the decimal point is a dot everywhere.
  auto result = std::from_chars(text.data(), end, value, std::chars_format::fixed);
  // from_chars also reads "inf" and "nan". A NaN compares false with both limits and would pass
  // the range test that follows, so it has to be stopped here. A number too large for a double
  // sets ec and gets this message as well.
  if (text.empty() || result.ec != std::errc() || result.ptr != end || !std::isfinite(value)) {
    error = flag + ": `" + text + "' is not a number; " + RangeText(range);
    return false;
  }
  if (value < range.low || value > range.high) {
    error = flag + ": " + RangeText(range);
    return false;
  }
  out = value;
  return true;
}

using Apply = bool (*)(CommandLine& line, const std::string& flag, const std::string& value,
                       std::string& error);

// One row of the option table. A row has either `flag`, for a switch that only stores a bool, or
// `apply`; ParseCommandLine looks at `flag` first and calls `apply` without a null test, so a row
// with neither would crash.
struct OptionSpec {
  const char* name;
  // Decides how the command line is read, before the row acts: true takes the text after '=' or
  // the next argument as the value, false makes an '=' an error.
  bool takes_value;
  // A set of bits, ForBuild, ForClassify or both; FindOption passes over a row that lacks the bit
  // of the command in hand.
  unsigned commands;
  Apply apply;                                       // null for a plain switch
  // The target is optional so that a switch not given stays distinct from one switched off:
  // --no-winnow stores false, while no flag at all leaves it empty and ApplyFlags then keeps the
  // value the options had.
  std::optional<bool> OptionFlags::*flag = nullptr;  // a plain switch: set to `on`
  bool on = true;
};

// A switch and its --no- form write the same field, so the later one on the line wins: --winnow
// --no-winnow ends as false. Each function returns true on success, and on false must have filled
// `error`, as that is the text ParseCommandLine hands back.
const OptionSpec OptionSpecs[] = {
    {"--quiet", false, ForBuild | ForClassify,
     [](CommandLine& line, const std::string&, const std::string&, std::string&) {
       // The assignment yields true, which is also the function's report of success.
       return line.quiet = true;
     }},
    {"--output", true, ForBuild | ForClassify,
     [](CommandLine& line, const std::string& flag, const std::string& value, std::string& error) {
       if (value.empty()) error = flag + ": the prefix is empty";
       // Stored even when empty, which does no harm: returning false makes ParseCommandLine drop
       // the whole line.
       line.output = value;
       return !value.empty();
     }},
    // build
    {"--defaults", false, ForBuild,
     [](CommandLine& line, const std::string&, const std::string&, std::string&) {
       return line.flags.defaults = true;
     }},
    {"--winnow", false, ForBuild, nullptr, &OptionFlags::winnow, true},
    {"--no-winnow", false, ForBuild, nullptr, &OptionFlags::winnow, false},
    {"--rules", false, ForBuild, nullptr, &OptionFlags::rules, true},
    {"--no-rules", false, ForBuild,
     [](CommandLine& line, const std::string&, const std::string&, std::string&) {
       // Utility bands order rules: without rules there are none.
       line.flags.rules = false;
       // A stored 0, not an empty field: it overrides a --bands earlier on the line and also
       // reaches ApplyFlags, which then clears bands the options started with.
       line.flags.bands = 0;
       return true;
     }},
    {"--bands", true, ForBuild,
     [](CommandLine& line, const std::string& flag, const std::string& value, std::string& error) {
       int bands = 0;
       if (!ParseWhole(flag, value, DialogRange(OptionField::UtilityBands), bands, error)) return false;
       line.flags.bands = bands;
       // Bands imply rules, so --no-rules --bands 5 ends with rules on and 5 bands, while the
       // opposite order ends with both off. Set only after the number has passed its check.
       line.flags.rules = true;
       return true;
     }},
    {"--boost", true, ForBuild,
     [](CommandLine& line, const std::string& flag, const std::string& value, std::string& error) {
       // One trial is no boosting, so a sweep can start at 1.
       const FlagRange range{RangeOf(OptionField::Trials).name, 1, RangeOf(OptionField::Trials).high};
       int trials = 0;
       if (!ParseWhole(flag, value, range, trials, error)) return false;
       line.flags.boost = trials;
       return true;
     }},
    {"--no-boost", false, ForBuild,
     [](CommandLine& line, const std::string&, const std::string&, std::string&) {
       // The same value that --boost 1 stores; ApplyFlags reads 1 as boosting off with a single
       // trial.
       line.flags.boost = 1;
       return true;
     }},
    {"--subsets", false, ForBuild, nullptr, &OptionFlags::subsets, true},
    {"--no-subsets", false, ForBuild, nullptr, &OptionFlags::subsets, false},
    {"--sample", true, ForBuild,
     [](CommandLine& line, const std::string& flag, const std::string& value, std::string& error) {
       double percent = 0;
       if (!ParseReal(flag, value, DialogRange(OptionField::SamplePercent), percent, error)) return false;
       line.flags.sample = percent;
       return true;
     }},
    {"--no-sample", false, ForBuild,
     [](CommandLine& line, const std::string&, const std::string&, std::string&) {
       // Zero stands for no sampling and has to be stored: an empty field would let a sample
       // fraction already in the options stand.
       line.flags.sample = 0.0;
       return true;
     }},
    {"--seed", true, ForBuild,
     [](CommandLine& line, const std::string& flag, const std::string& value, std::string& error) {
       int seed = 0;
       if (!ParseWhole(flag, value, FlagRange{"the seed", 0, 1000000}, seed, error)) return false;
       line.flags.seed = seed;
       return true;
     }},
    {"--xval", true, ForBuild,
     [](CommandLine& line, const std::string& flag, const std::string& value, std::string& error) {
       int folds = 0;
       if (!ParseWhole(flag, value, DialogRange(OptionField::Folds), folds, error)) return false;
       line.flags.xval = folds;
       return true;
     }},
    {"--no-xval", false, ForBuild,
     [](CommandLine& line, const std::string&, const std::string&, std::string&) {
       // Zero is the mark for off, which ApplyFlags turns into CrossValidate false.
       line.flags.xval = 0;
       return true;
     }},
    {"--ignore-costs", false, ForBuild, nullptr, &OptionFlags::ignore_costs, true},
    {"--no-ignore-costs", false, ForBuild, nullptr, &OptionFlags::ignore_costs, false},
    {"--fuzzy", false, ForBuild, nullptr, &OptionFlags::fuzzy, true},
    {"--no-fuzzy", false, ForBuild, nullptr, &OptionFlags::fuzzy, false},
    {"--cf", true, ForBuild,
     [](CommandLine& line, const std::string& flag, const std::string& value, std::string& error) {
       double percent = 0;
       if (!ParseReal(flag, value, DialogRange(OptionField::PruningCF), percent, error)) return false;
       line.flags.cf = percent;
       return true;
     }},
    {"--min", true, ForBuild,
     [](CommandLine& line, const std::string& flag, const std::string& value, std::string& error) {
       int cases = 0;
       if (!ParseWhole(flag, value, DialogRange(OptionField::MinCases), cases, error)) return false;
       line.flags.min = cases;
       return true;
     }},
    {"--threads", true, ForBuild,
     [](CommandLine& line, const std::string& flag, const std::string& value, std::string& error) {
       int threads = 0;
       if (!ParseWhole(flag, value, FlagRange{"the number of threads", 1, 256}, threads, error)) return false;
       line.flags.threads = threads;
       return true;
     }},
    {"--fold", true, ForBuild,
     [](CommandLine& line, const std::string& flag, const std::string& value, std::string& error) {
       int fold = 0;
       // Folds count from 0, so the highest is one below the largest fold count. The limit does
       // not depend on --xval, which may come later on the line than this flag.
       if (!ParseWhole(flag, value, FlagRange{"the fold", 0, RangeOf(OptionField::Folds).high - 1}, fold,
                       error))
         return false;
       line.fold = fold;
       return true;
     }},
    {"--summary-json", true, ForBuild,
     [](CommandLine& line, const std::string& flag, const std::string& value, std::string& error) {
       if (value.empty()) error = flag + ": the file name is empty";
       line.summary_json = value;
       return !value.empty();
     }},
    // classify
    {"--strict", false, ForClassify,
     [](CommandLine& line, const std::string&, const std::string&, std::string&) {
       return line.strict = true;
     }},
    {"--probs", false, ForClassify,
     [](CommandLine& line, const std::string&, const std::string&, std::string&) {
       return line.probs = true;
     }},
    {"--first-case", true, ForClassify,
     [](CommandLine& line, const std::string& flag, const std::string& value, std::string& error) {
       // The lower limit of 1 matters to ClassifyCases, which takes first_case - 1 as the number
       // of cases before this file: 5001 means 5000 skipped, 1 means none and a header line.
       return ParseWhole(flag, value, FlagRange{"the first case's number", 1, 1000000000}, line.first_case,
                         error);
     }},
    {"--format", true, ForClassify,
     [](CommandLine& line, const std::string& flag, const std::string& value, std::string& error) {
       // Compared exactly, so CSV in capitals is refused.
       if (value == "tsv") {
         line.format = OutputFormat::Tsv;
       } else if (value == "csv") {
         line.format = OutputFormat::Csv;
       } else if (value == "json") {
         line.format = OutputFormat::Json;
       } else {
         error = flag + ": `" + value + "' is not one of tsv, csv, json";
         return false;
       }
       return true;
     }},
};

// Finds the row for a full option name under one command; shortened names do not match. An option
// of the other command gives null like a misspelt one, so classify with --seed is answered with
// "unknown option".
const OptionSpec* FindOption(const std::string& name, unsigned command) {
  for (const OptionSpec& spec : OptionSpecs) {
    if (name == spec.name && (spec.commands & command) != 0) return &spec;
  }
  return nullptr;
}

}  // namespace

// Where the guide is installed (set by the build).
#ifndef TREVIK_GUIDE_PATH
#define TREVIK_GUIDE_PATH "/usr/local/share/doc/trevik/guide.md"
#endif

// Adjacent literals are joined at compile time into one constant, so the caller gets a pointer
// that stays valid and must not be freed; TREVIK_GUIDE_PATH has to be a string literal for that.
// The limits in the text are typed by hand: one changed in OptionSpecs or in the option ranges
// needs changing here too.
const char* UsageText() {
  return "Usage: trevik-cli build [options] STEM\n"
         "       trevik-cli classify [options] STEM [CASEFILE]\n"
         "       trevik-cli export [options] STEM --format dot|json|svg\n"
         "       trevik-cli import [options] SOURCE\n"
         "       trevik-cli merge-folds [options] PREFIX\n"
         "       trevik-cli --help | --version\n"
         "\n"
         "build   reads STEM.names and STEM.data (and STEM.test, STEM.costs when present),\n"
         "        builds a classifier, writes the report STEM.out and the classifier\n"
         "        STEM.tree or STEM.rules, and prints the report.\n"
         "classify loads the classifier saved for STEM and classifies every case of\n"
         "        CASEFILE (default STEM.cases; - reads standard input), one line per\n"
         "        case: case (its label, or #N), given class, predicted class and\n"
         "        confidence. A record that cannot be read as it stands (a value or\n"
         "        class not declared, too few or too many values) gets a warning on\n"
         "        stderr naming its line; one with a wrong number of values gets no\n"
         "        prediction. A warning also says when STEM.names is newer than the\n"
         "        classifier.\n"
         "export  writes the saved classifier as a Graphviz graph (dot), as JSON (json),\n"
         "        or as an SVG picture drawn by Graphviz's dot program (svg), to FILE or\n"
         "        standard output. JSON holds every trial unless --trial N picks one, and\n"
         "        reads STEM.tree or STEM.rules, whichever was written last (--tree or\n"
         "        --rules chooses); pictures draw the tree of STEM.tree, trial 0 unless\n"
         "        --trial N or --trial all (one cluster per trial) says otherwise.\n"
         "import  turns a table into a data set: SOURCE, a CSV or TSV file with a header\n"
         "        row (its delimiter, comma, semicolon or tab, found from the first lines)\n"
         "        or an ARFF file, becomes STEM.names and STEM.data, and STEM.test when\n"
         "        asked; - reads standard input (give --format and --out). Columns of\n"
         "        numbers are continuous; of dates (YYYY-MM-DD or YYYY/MM/DD), times\n"
         "        (HH:MM[:SS]) and timestamps (date and time, or with T) date, time and\n"
         "        timestamp; other text with at most 20 distinct values, or no more than\n"
         "        half as many as rows, discrete (values in order of first appearance,\n"
         "        numbers in numeric order, an ARFF nominal's as declared); other text an\n"
         "        identifier (the first a label, later ones ignored); a column with one\n"
         "        value or none is ignored. Empty values, NA, NaN, null and ? are unknown;\n"
         "        N/A stays N/A (\"not applicable\"). Names and values read back as the\n"
         "        same text (tabs and line breaks become spaces, trailing blanks go). A\n"
         "        summary of the columns and the command to build next go to stderr.\n"
         "merge-folds puts the fold parts PREFIX.fold0, PREFIX.fold1, ... of one\n"
         "        cross-validation (each written by build --xval N --fold F) together:\n"
         "        PREFIX.out is then the report of that run in one process (but for its\n"
         "        date and time line), and is printed. A part missing, a fold in two\n"
         "        parts, or a part of another run (data set, files, options, seed)\n"
         "        makes it fail, naming the files.\n"
         "\n"
         "STEM is the data set's path without extension (a trailing .names or .data is\n"
         "dropped); its folder is where every file is read and written.\n"
         "\n"
         "Options of build (they start from STEM.set when it exists, else the defaults;\n"
         "STEM.set is not written; where two flags set one option, the later wins):\n"
         "  --defaults        start from the defaults, ignoring STEM.set\n"
         "  --winnow          winnow attributes first\n"
         "  --rules           build rulesets instead of trees\n"
         "  --bands N         rule utility bands, 2 .. 10000 (implies --rules)\n"
         "  --boost N         boosting with N trials, 1 .. 1000 (1: no boosting)\n"
         "  --subsets         tests on subsets of discrete values\n"
         "  --sample PCT      train on PCT percent of the data, 1 .. 99; the rest is the test set\n"
         "  --seed N          seed of the sample and of the folds of cross-validation,\n"
         "                    0 .. 1000000; without it the seed comes from the clock and is\n"
         "                    printed on stderr\n"
         "  --xval N          cross-validate with N folds, 2 .. 1000\n"
         "  --ignore-costs    ignore STEM.costs\n"
         "  --fuzzy           soft thresholds on continuous tests\n"
         "  --no-winnow, --no-rules, --no-boost, --no-subsets, --no-sample, --no-xval,\n"
         "  --no-ignore-costs, --no-fuzzy\n"
         "                    switch the option off whatever STEM.set holds\n"
         "  --cf PCT          pruning confidence level in percent, 0 .. 100 (default 25)\n"
         "  --min N           minimum cases in two branches of a test, 1 .. 1000000 (default 2)\n"
         "  --threads N       threads for scoring and dividing cases, and for building the\n"
         "                    folds of a cross-validation side by side, 1 .. 256 (default:\n"
         "                    one for each core); results are the same for every N\n"
         "  --fold F          with --xval N and --seed: compute fold F (0 .. N-1) alone and\n"
         "                    write it as the part PREFIX.foldF (PREFIX: STEM or --output)\n"
         "                    for merge-folds; nothing is printed\n"
         "  --output PREFIX   write PREFIX.out and PREFIX.tree or PREFIX.rules instead of\n"
         "                    STEM.out and STEM.tree or STEM.rules (PREFIX may be a folder)\n"
         "  --summary-json FILE\n"
         "                    write the run's figures as JSON to FILE (- for stdout, which\n"
         "                    then does not get the report)\n"
         "  --quiet           do not print the report\n"
         "\n"
         "Options of classify:\n"
         "  --probs           a column per class with its probability\n"
         "  --format FMT      tsv (default), csv or json (one object per line)\n"
         "  --output PREFIX   use the classifier PREFIX.tree or PREFIX.rules\n"
         "  --strict          a record read with errors makes the exit status 1\n"
         "  --first-case N    the file's first record is case N of a larger file: cases\n"
         "                    are numbered from N, a boosted vote draws as it would there,\n"
         "                    and no header line is written unless N is 1 (shards classified\n"
         "                    apart and joined in order equal one run)\n"
         "\n"
         "Options of export:\n"
         "  --format FMT      dot, json or svg (needed)\n"
         "  --trial N|all     one trial, or (dot, svg) all of them\n"
         "  --out FILE        write to FILE instead of standard output\n"
         "  --tree, --rules   export STEM.tree or STEM.rules (json)\n"
         "  --output PREFIX   use the classifier PREFIX.tree or PREFIX.rules\n"
         "\n"
         "Options of import:\n"
         "  --target COLUMN   the column that gives the classes (default: the last); a\n"
         "                    COLUMN is a name from the header or a number from 1\n"
         "  --out STEM        the data set to write (default: SOURCE less its extension)\n"
         "  --test PCT        hold out PCT percent of each class's rows, chosen at random,\n"
         "                    as STEM.test, 0 < PCT < 100\n"
         "  --test-file FILE  FILE, with the same columns, becomes STEM.test; both files\n"
         "                    are typed together\n"
         "  --seed N          seed of the --test hold-out; without it the seed comes from\n"
         "                    the clock and is printed on stderr\n"
         "  --format FMT      csv, tsv or arff (default: from the name; .arff is ARFF)\n"
         "  --delimiter C     the delimiter of a CSV or TSV file: one character, or tab\n"
         "  --decimal-comma   numbers are written 3,14 (with ';' or tab delimiters)\n"
         "  --missing LIST    texts, separated by commas, that mean an unknown value\n"
         "                    (default NA,NaN,null,?; an empty value and ? always do)\n"
         "  --label COLUMN    COLUMN names each case\n"
         "  --ignore COLUMNS  leave these columns (names or numbers, separated by commas)\n"
         "                    out of the classifier; may be repeated\n"
         "  --type COLUMN=TYPE\n"
         "                    continuous, discrete, label, ignore, date, time or\n"
         "                    timestamp; may be repeated\n"
         "  --force           replace an existing STEM.names, STEM.data or STEM.test (each\n"
         "                    file is written whole, then renamed)\n"
         "  --quiet           print only warnings and errors\n"
         "\n"
         "Options of merge-folds:\n"
         "  --summary-json FILE\n"
         "                    write the run's figures as JSON, as build does\n"
         "  --quiet           do not print the report\n"
         "\n"
         "  --help, -h        this text\n"
         "  --version         the release\n"
         "Options take their value as --opt VALUE or --opt=VALUE.\n"
         "\n"
         "Progress is shown on stderr when it is a terminal. Ctrl-C stops the run: the\n"
         "report keeps what was written, and stderr says which classifier is now in\n"
         "place: stopped before the classifier was saved, the previous STEM.tree or\n"
         "STEM.rules is kept; stopped later (while evaluating), the new one stays.\n"
         "Only one run writing a report at a time: a second build of STEM (or of the\n"
         "same --output PREFIX) ends at once with \"another run on STEM is in progress\".\n"
         "\n"
         "Exit status: 0 completed, 1 the run ended on an input error (the messages are\n"
         "also printed to stderr), a file could not be read or written, another run\n"
         "holds the data set, or the classifier could not be loaded, 2 usage error,\n"
         "130 stopped.\n"
         "\n"
         "The user's guide explains every line of the report and when each option\n"
         "helps. It is Help in the desktop program, docs/guide.md in the source tree\n"
         "and, installed,\n"
         "  " TREVIK_GUIDE_PATH
         "\n"
         "The manual page: man trevik-cli.\n";
}

std::string VersionText() { return std::string("trevik-cli ") + Release; }

// Uses the same three spellings and the same stop at "--" as the first loop of ParseCommandLine;
// the two need to change together, so that a true here means that function returns a help or
// version line.
bool AsksForHelpOrVersion(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg == "--") return false;
    if (arg == "--help" || arg == "-h" || arg == "--version") return true;
  }
  return false;
}

// Works in passes: help and version first, then the command, then options and positional arguments
// in any order, and last the checks that need the whole line. An empty result comes with `error`
// set.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
  CommandLine line;
  // Asking for help or the release needs nothing else to be right; the
  // first such argument says which.
  for (const std::string& arg : args) {
    // What follows "--" is plain arguments, so there "--help" can be the name of a file.
    if (arg == "--") break;
    if (arg == "--help" || arg == "-h" || arg == "--version") {
      line.command = arg == "--version" ? "version" : "help";
      // Only the command is filled in here; stem_path has not been read, so a caller has to look
      // at the command first.
      return line;
    }
  }
  // Guards args[0] just below.
  if (args.empty()) {
    error = "no command given";
    return std::nullopt;
  }
  line.command = args[0];
  if (line.command == "help") return line;
  unsigned command = 0;
  if (line.command == "build") {
    command = ForBuild;
  } else if (line.command == "classify") {
    // An option in the command's place gets its own message: "--quiet build x" is told that no
    // command came before `--quiet'. A lone "-" is too short for this and is reported as an
    // unknown command.
    command = ForClassify;
  } else if (line.command.size() > 1 && line.command[0] == '-') {
    error = "no command given before `" + line.command + "'";
    return std::nullopt;
  } else {
    error = "unknown command `" + line.command + "'";
    return std::nullopt;
  }

  std::vector<std::string> positional;
  bool options_ended = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" is an argument, not an option: classify takes it as the case file that means
    // standard input. An empty text also lands here.
    if (options_ended || arg.size() < 2 || arg[0] != '-') {
      positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    // The one short option that is not in the table. It is compared whole, so "-q=1" goes on to
    // the lookup and fails as unknown.
    if (arg == "-q") {
      line.quiet = true;
      continue;
    }
    // Splits at the first '=' only, so a value may hold others: --output=a=b gives "a=b". With no
    // '=', find returns npos and substr takes the whole argument as the name.
    const size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const OptionSpec* spec = FindOption(name, command);
    if (spec == nullptr) {
      error = "unknown option `" + name + "'";
      return std::nullopt;
    }
    std::string value;
    if (equals != std::string::npos) {
      if (!spec->takes_value) {
        error = name + " takes no value";
        return std::nullopt;
      }
      // May be empty, as in "--output="; the row's function decides whether that is an error.
      value = arg.substr(equals + 1);
    } else if (spec->takes_value) {
      if (i + 1 >= args.size()) {
        error = name + " needs a value";
        return std::nullopt;
      }
      // Takes the next argument whatever it looks like, even one that starts with '-', and moves i
      // past it so that it is not read again as an option or a data set.
      value = args[++i];
    }
    if (spec->flag != nullptr) {
      line.flags.*(spec->flag) = spec->on;
    } else if (!spec->apply(line, name, value, error)) {
      return std::nullopt;
    }
  }

  // classify takes a data set and a case file, build only the data set.
  const size_t most = command == ForClassify ? 2 : 1;
  if (positional.empty() || positional.size() > most) {
    error = positional.empty() ? "no data set given" : "too many arguments";
    return std::nullopt;
  }
  line.stem_path = positional[0];
  if (positional.size() > 1) line.case_file = positional[1];
  // Checked after the loop because the two flags may come in either order.
  if (line.fold && !line.summary_json.empty()) {
    // A fold alone has no summary: merge-folds writes the run's.
    error = "--summary-json cannot go with --fold; give it to merge-folds";
    return std::nullopt;
  }
  return line;
}

// Overlays the flags on options that already hold their starting values. Each test asks whether
// the flag was given, not whether its value is nonzero, so --seed 0 and the zeros stored by
// --no-sample and --no-xval all take effect.
void ApplyFlags(const OptionFlags& f, ConstructionOptions& o) {
  if (f.winnow) o.Winnow = *f.winnow;
  if (f.rules) {
    o.RuleSets = *f.rules;
    // Keeps the options consistent when rules are switched off, as bands order rules. It has to
    // come before the next test, so that bands given explicitly are written last.
    if (!o.RuleSets) o.UtilityBands = 0;
  }
  if (f.bands) o.UtilityBands = *f.bands;
  if (f.boost) {
    // 10 gives Boost true and 10 trials; 1 gives Boost false and 1 trial, replacing a larger count
    // the options may have held.
    o.Boost = *f.boost > 1;
    o.Trials = o.Boost ? *f.boost : 1;
  }
  if (f.subsets) o.Subsets = *f.subsets;
  // A percentage becomes a fraction: 70 gives 0.7. It is narrowed to float before the division;
  // for a value such as 33.3, which a float cannot hold exactly, dividing first could change the
  // last bit and with it the results.
  if (f.sample) o.SampleFraction = static_cast<float>(static_cast<float>(*f.sample) / 100);
  if (f.seed) {
    o.SampleSeed = *f.seed;
    // Set along with the seed; without --seed both fields stay as they were.
    o.LockSample = true;
  }
  if (f.xval) {
    o.CrossValidate = *f.xval != 0;
    // Folds is written only when cross-validation is on, so --no-xval leaves the earlier fold
    // count in place and a 0 never gets into it.
    if (o.CrossValidate) o.Folds = *f.xval;
  }
  if (f.ignore_costs) o.IgnoreCosts = *f.ignore_costs;
  if (f.fuzzy) o.FuzzyThresholds = *f.fuzzy;
  // 25 percent becomes 0.25, narrowed in the same order as the sample fraction.
  if (f.cf) o.PruneCF = static_cast<float>(static_cast<float>(*f.cf) / 100);
  if (f.min) o.MinCases = static_cast<float>(*f.min);
  if (f.threads) o.Threads = *f.threads;
}

}  // namespace trevik
