#include "cli/cli_options.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/option_ranges.h"

namespace trevik {
namespace {

bool ParseInt(const std::string& text, int& value) {
  const char* end = text.data() + text.size();
  auto result = std::from_chars(text.data(), end, value);
  return result.ec == std::errc() && result.ptr == end;
}

bool ParseReal(const std::string& text, double& value) {
  const char* end = text.data() + text.size();
  auto result = std::from_chars(text.data(), end, value, std::chars_format::fixed);
  return result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

// Checks a value against the range the options dialog enforces.
bool InRange(const char* flag, double value, OptionField field, std::string& error) {
  const OptionRange& range = RangeOf(field);
  if (value >= range.low && value <= range.high) return true;
  char text[160];
  std::snprintf(text, sizeof text, "%s: %s should be in %d .. %d", flag, range.name, range.low, range.high);
  error = text;
  return false;
}

}  // namespace

const char* UsageText() {
  return "Usage: trevik-cli build [options] STEM\n"
         "       trevik-cli classify STEM [CASEFILE]\n"
         "\n"
         "build   reads STEM.names and STEM.data (and STEM.test, STEM.costs when present),\n"
         "        builds a classifier, writes the report STEM.out and the classifier\n"
         "        STEM.tree or STEM.rules, and prints the report.\n"
         "classify loads the classifier saved for STEM and classifies every case of\n"
         "        CASEFILE (default STEM.cases), one line per case: case, given class,\n"
         "        predicted class and confidence, separated by tabs.\n"
         "\n"
         "STEM is the data set's path without extension (a trailing .data is dropped);\n"
         "its folder is where every file is read and written.\n"
         "\n"
         "Options of build (they start from STEM.set when it exists, else the defaults;\n"
         "STEM.set is not written):\n"
         "  --winnow          winnow attributes first\n"
         "  --rules           build rulesets instead of trees\n"
         "  --bands N         rule utility bands, 2 .. 10000 (implies --rules)\n"
         "  --boost N         boosting with N trials, 2 .. 1000\n"
         "  --subsets         tests on subsets of discrete values\n"
         "  --sample PCT      train on PCT percent of the data, 1 .. 99; the rest is the test set\n"
         "  --seed N          seed of the sample (keeps it between runs), 0 .. 1000000\n"
         "  --xval N          cross-validate with N folds, 2 .. 1000\n"
         "  --ignore-costs    ignore STEM.costs\n"
         "  --fuzzy           soft thresholds on continuous tests\n"
         "  --cf PCT          pruning confidence level in percent, 0 .. 100 (default 25)\n"
         "  --min N           minimum cases in two branches of a test, 1 .. 1000000 (default 2)\n"
         "  --threads N       threads for sorting and scoring cases, 1 .. 256 (default 1);\n"
         "                    results are the same for every N\n"
         "  --quiet           do not print the report\n"
         "  --help            this text\n"
         "\n"
         "Progress is shown on stderr when it is a terminal. Ctrl-C stops the run: the\n"
         "report keeps what was written and no classifier file is written.\n"
         "\n"
         "Exit status: 0 completed, 1 the run ended on an input error (the messages are\n"
         "also printed to stderr) or the classifier could not be loaded, 2 usage error,\n"
         "130 stopped.\n";
}

void SplitStemPath(const std::string& path, std::string& folder, std::string& stem) {
  std::string name = path;
  size_t slash = name.find_last_of('/');
  if (slash == std::string::npos) {
    folder.clear();
  } else {
    folder = slash == 0 ? "/" : name.substr(0, slash);
    name = name.substr(slash + 1);
  }
  const std::string extension = ".data";
  if (name.size() >= extension.size() &&
      name.compare(name.size() - extension.size(), extension.size(), extension) == 0) {
    name.erase(name.size() - extension.size());
  }
  stem = name;
}

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
  CommandLine line;
  if (args.empty()) {
    error = "no command given";
    return std::nullopt;
  }
  size_t i = 0;
  line.command = args[i++];
  if (line.command == "--help" || line.command == "-h" || line.command == "help") {
    line.command = "help";
    return line;
  }
  if (line.command != "build" && line.command != "classify") {
    error = "unknown command `" + line.command + "'";
    return std::nullopt;
  }
  std::vector<std::string> positional;
  for (; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&](const char* flag) -> std::optional<std::string> {
      if (i + 1 >= args.size()) {
        error = std::string(flag) + " needs a value";
        return std::nullopt;
      }
      return args[++i];
    };
    auto int_value = [&](const char* flag, std::optional<int>& out) {
      std::optional<std::string> text = value(flag);
      int v = 0;
      if (!text) return false;
      if (!ParseInt(*text, v)) {
        error = std::string(flag) + ": `" + *text + "' is not a whole number";
        return false;
      }
      out = v;
      return true;
    };
    auto real_value = [&](const char* flag, std::optional<double>& out) {
      std::optional<std::string> text = value(flag);
      double v = 0;
      if (!text) return false;
      if (!ParseReal(*text, v)) {
        error = std::string(flag) + ": `" + *text + "' is not a number";
        return false;
      }
      out = v;
      return true;
    };
    OptionFlags& f = line.flags;
    bool ok = true;
    if (arg == "--help" || arg == "-h") {
      line.command = "help";
      return line;
    } else if (arg == "--quiet" || arg == "-q") {
      line.quiet = true;
    } else if (line.command == "build" && arg == "--winnow") {
      f.winnow = true;
    } else if (line.command == "build" && arg == "--rules") {
      f.rules = true;
    } else if (line.command == "build" && arg == "--subsets") {
      f.subsets = true;
    } else if (line.command == "build" && arg == "--ignore-costs") {
      f.ignore_costs = true;
    } else if (line.command == "build" && arg == "--fuzzy") {
      f.fuzzy = true;
    } else if (line.command == "build" && arg == "--bands") {
      ok = int_value("--bands", f.bands);
    } else if (line.command == "build" && arg == "--boost") {
      ok = int_value("--boost", f.boost);
    } else if (line.command == "build" && arg == "--seed") {
      ok = int_value("--seed", f.seed);
    } else if (line.command == "build" && arg == "--xval") {
      ok = int_value("--xval", f.xval);
    } else if (line.command == "build" && arg == "--sample") {
      ok = real_value("--sample", f.sample);
    } else if (line.command == "build" && arg == "--cf") {
      ok = real_value("--cf", f.cf);
    } else if (line.command == "build" && arg == "--min") {
      ok = real_value("--min", f.min);
    } else if (line.command == "build" && arg == "--threads") {
      ok = int_value("--threads", f.threads);
    } else if (arg.size() > 1 && arg[0] == '-') {
      error = "unknown option `" + arg + "'";
      return std::nullopt;
    } else {
      positional.push_back(arg);
    }
    if (!ok) return std::nullopt;
  }
  size_t most = line.command == "classify" ? 2 : 1;
  if (positional.empty() || positional.size() > most) {
    error = positional.empty() ? "no data set given" : "too many arguments";
    return std::nullopt;
  }
  line.stem_path = positional[0];
  if (positional.size() > 1) line.case_file = positional[1];
  return line;
}

bool ApplyFlags(const OptionFlags& f, ConstructionOptions& o, std::string& error) {
  if (f.bands && !InRange("--bands", *f.bands, OptionField::UtilityBands, error)) return false;
  if (f.boost && !InRange("--boost", *f.boost, OptionField::Trials, error)) return false;
  if (f.xval && !InRange("--xval", *f.xval, OptionField::Folds, error)) return false;
  if (f.sample && !InRange("--sample", *f.sample, OptionField::SamplePercent, error)) return false;
  if (f.cf && !InRange("--cf", *f.cf, OptionField::PruningCF, error)) return false;
  if (f.min && !InRange("--min", *f.min, OptionField::MinCases, error)) return false;
  if (f.threads && (*f.threads < 1 || *f.threads > 256)) {
    error = "--threads: the number of threads should be in 1 .. 256";
    return false;
  }
  if (f.seed && (*f.seed < 0 || *f.seed > 1000000)) {
    error = "--seed: the sample seed should be in 0 .. 1000000";
    return false;
  }
  if (f.winnow) o.Winnow = true;
  if (f.rules) o.RuleSets = true;
  if (f.bands) {
    o.RuleSets = true;
    o.UtilityBands = *f.bands;
  }
  if (f.boost) {
    o.Boost = true;
    o.Trials = *f.boost;
  }
  if (f.subsets) o.Subsets = true;
  if (f.sample) o.SampleFraction = static_cast<float>(static_cast<float>(*f.sample) / 100);
  if (f.seed) {
    o.SampleSeed = *f.seed;
    o.LockSample = true;
  }
  if (f.xval) {
    o.CrossValidate = true;
    o.Folds = *f.xval;
  }
  if (f.ignore_costs) o.IgnoreCosts = true;
  if (f.fuzzy) o.FuzzyThresholds = true;
  if (f.cf) o.PruneCF = static_cast<float>(static_cast<float>(*f.cf) / 100);
  if (f.min) o.MinCases = static_cast<float>(*f.min);
  if (f.threads) o.Threads = *f.threads;
  return true;
}

}  // namespace trevik
