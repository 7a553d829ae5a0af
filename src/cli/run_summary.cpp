/*
 * Turns the record of a finished or failed run into one JSON document, held in memory and returned
 * as text. SummaryJson fixes the order of the members and calls a helper for each larger block;
 * all of them append to the same JsonOut, so each Open needs its matching Close before the caller
 * goes on. Figures that do not apply are written as null under their usual key, so a reader finds
 * the same keys in every summary. Classes and attributes are counted from 1, and entry 0 of their
 * name lists is skipped.
 */
#include "cli/run_summary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "cli/cli_options.h"
#include "export/json_writer.h"

namespace trevik {
namespace {

// A number in printf's "%g" form, as the report's options block shows it:
// 30, not the 30.000002 that a float's percentage is.
struct Shortened {
  double value;
};

// The summary's members through the JSON writer of the export: one member
// per line, arrays of numbers and small objects on one line each.
class JsonOut {
 public:
  // The bracket selects object or array; Close takes the closing one and must match the innermost
  // open block.
  void Open(char bracket, bool on_one_line = false) {
    if (bracket == '{') {
      writer_.BeginObject(on_one_line);
    } else {
      writer_.BeginArray(on_one_line);
    }
  }
  void Close(char bracket) {
    if (bracket == '}') {
      writer_.EndObject();
    } else {
      writer_.EndArray();
    }
  }
  void Key(const std::string& key) { writer_.Key(key); }

  void Value(bool value) { writer_.Bool(value); }
  void Value(int value) { writer_.Integer(value); }
  void Value(float value) { writer_.Number(value); }
  void Value(double value) { writer_.Number(value); }
  void Value(const std::string& value) { writer_.String(value); }
  // Needed beside the std::string form: without it a string literal would convert to bool and be
  // written as true.
  void Value(const char* value) { writer_.String(value); }
  void Value(Shortened number) {
    char shown[32];
    // "%g" keeps six significant digits, so 30.000002 is printed as "30" and read back as exactly
    // 30.
    std::snprintf(shown, sizeof shown, "%g", number.value);
    writer_.Number(std::strtod(shown, nullptr));
  }
  template <typename T>
  void Value(const std::optional<T>& value) {
    if (value) {
      // Calls the overload for the contained type, so an optional is written just like a plain
      // value.
      Value(*value);
    } else {
      writer_.Null();
    }
  }

  template <typename T>
  void Member(const std::string& key, const T& value) {
    Key(key);
    Value(value);
  }

  const std::string& text() const { return writer_.text(); }

 private:
  JsonWriter writer_;
};

// Makes a value that is written as null when `present` is false. The argument is worked out either
// way, so it must be an expression that can be evaluated even then.
template <typename T>
std::optional<T> When(bool present, T value) {
  return present ? std::optional<T>(value) : std::nullopt;
}

const char* OutcomeName(JobOutcome outcome) {
  switch (outcome) {
    case JobOutcome::Completed:
      return "completed";
    case JobOutcome::Stopped:
      return "stopped";
    case JobOutcome::OutOfMemory:
      return "out of memory";
    default:
      return "failed";
  }
}

// Errors, their percentage and the average cost (null without costs).
void ErrorMembers(JsonOut& json, int errors, double cost, int cases, bool costs) {
  // With no cases the divisor is 1, so the figures come out as numbers instead of a division by
  // zero. 3 errors in 40 cases give 7.5 percent.
  const int divisor = std::max(1, cases);
  json.Member("errors", errors);
  json.Member("error_percent", 100.0 * errors / divisor);
  json.Member("cost", When(costs, cost / divisor));
}

// The matrix by real class (rows) and predicted class, classes in order,
// then each class's precision and recall (null where nothing to divide).
void ConfusionMembers(JsonOut& json, const std::vector<int>& matrix, const RunRecord& record) {
  const int classes = record.classes;
  const auto cell = [&](int real, int predicted) {
    // The matrix is stored flat with a row and a column 0 that are not used here. With 3 classes
    // each row has 4 entries, so real class 2 predicted as 3 is at 2 * 4 + 3 = 11 of 16.
    return matrix[static_cast<size_t>(real) * (classes + 1) + predicted];
  };
  // A matrix of any other size, such as an empty one, must not be indexed. It gives a null
  // "confusion" and an empty "per_class".
  const bool sized = matrix.size() == static_cast<size_t>(classes + 1) * (classes + 1);
  json.Key("confusion");
  if (!sized) {
    json.Value(std::optional<int>());
  } else {
    json.Open('[');
    for (int real = 1; real <= classes; ++real) {
      json.Open('[', true);
      for (int predicted = 1; predicted <= classes; ++predicted) json.Value(cell(real, predicted));
      json.Close(']');
    }
    json.Close(']');
  }
  json.Key("per_class");
  json.Open('[');
  for (int c = 1; sized && c <= classes; ++c) {
    // The row sum counts the cases that really are of class c, the column sum those predicted as
    // c. With 8 on the diagonal, a row of 10 and a column of 16, recall is 0.8 and precision 0.5.
    int row = 0, column = 0;
    for (int k = 1; k <= classes; ++k) {
      row += cell(c, k);
      column += cell(k, c);
    }
    json.Open('{', true);
    json.Member("class", record.class_names[c]);
    json.Member("cases", row);
    // The cast makes this a floating-point division, so a column of 0 does not trap; When then
    // drops the result and null is written.
    json.Member("precision", When(column > 0, static_cast<double>(cell(c, c)) / column));
    json.Member("recall", When(row > 0, static_cast<double>(cell(c, c)) / row));
    json.Close('}');
  }
  json.Close(']');
}

void Evaluation(JsonOut& json, const char* key, const EvaluationRecord& block, const RunRecord& record) {
  json.Key(key);
  // An evaluation that was not done keeps its key, with null in place of the object.
  if (!block.done) {
    json.Value(std::optional<int>());
    return;
  }
  json.Open('{');
  json.Member("cases", block.cases);
  json.Key("trials");
  json.Open('[');
  const EvaluationRow* boost = nullptr;
  const EvaluationRow* first = nullptr;
  for (const EvaluationRow& row : block.rows) {
    // A negative trial number marks the row of the boosted vote. It is held back from the "trials"
    // list and written under its own key below.
    if (row.trial < 0) {
      boost = &row;
      continue;
    }
    if (row.trial == 0) first = &row;
    json.Open('{', true);
    json.Member("trial", row.trial);
    json.Member("size", row.size);
    ErrorMembers(json, row.errors, row.cost, block.cases, record.costs);
    json.Close('}');
  }
  json.Close(']');
  // The boosted vote, then the classifier the report marks: that vote, else
  // trial 0.
  for (auto [name, row] : {std::pair{"boost", boost}, std::pair{"final", boost != nullptr ? boost : first}}) {
    json.Key(name);
    // "boost" is null without a vote; "final" is null only when there is no row for trial 0
    // either.
    if (row == nullptr) {
      json.Value(std::optional<int>());
      continue;
    }
    json.Open('{', true);
    ErrorMembers(json, row->errors, row->cost, block.cases, record.costs);
    json.Close('}');
  }
  ConfusionMembers(json, block.confusion, record);
  json.Close('}');
}

void CrossValidation(JsonOut& json, const RunRecord& record) {
  const CrossValidationRecord& cv = record.cross_validation;
  json.Key("cross_validation");
  if (!cv.done) {
    json.Value(std::optional<int>());
    return;
  }
  json.Open('{');
  json.Key("folds");
  json.Open('[');
  for (size_t f = 0; f < cv.folds.size(); ++f) {
    const FoldRecord& fold = cv.folds[f];
    json.Open('{', true);
    // Folds are numbered from 0, by their place in the list.
    json.Member("fold", static_cast<int>(f));
    json.Member("cases", fold.cases);
    // A negative size stands for one that is not known and is written as null.
    json.Member("size", When(fold.size >= 0, fold.size));
    ErrorMembers(json, fold.errors, fold.cost, fold.cases, record.costs);
    json.Close('}');
  }
  json.Close(']');
  // Gives the mean and the standard error the same members, with null for sizes that are not shown
  // and for costs when the run has none.
  const auto figures = [&](const char* key, double size, double error_percent, double cost) {
    json.Key(key);
    json.Open('{', true);
    json.Member("size", When(cv.sizes_shown, size));
    json.Member("error_percent", error_percent);
    json.Member("cost", When(record.costs, cost));
    json.Close('}');
  };
  figures("mean", cv.mean_size, cv.mean_error_percent, cv.mean_cost);
  figures("se", cv.se_size, cv.se_error_percent, cv.se_cost);
  ConfusionMembers(json, cv.confusion, record);
  json.Close('}');
}

void Options(JsonOut& json, const SummaryContext& context) {
  const ConstructionOptions& o = context.options;
  json.Key("options");
  json.Open('{');
  json.Member("winnow", o.Winnow);
  json.Member("rules", o.RuleSets);
  json.Member("utility_bands", o.UtilityBands);
  json.Member("boost", o.Boost);
  // Without boosting there is a single trial, whatever number the options hold.
  json.Member("trials", o.Boost ? o.Trials : 1);
  json.Member("subsets", o.Subsets);
  // Percentages formed in single precision, as the report forms them.
  json.Member("sample_percent", Shortened{o.SampleFraction * 100});
  json.Member("seed", o.SampleSeed);
  json.Member("seed_from_clock", context.seed_from_clock);
  json.Member("cross_validate", o.CrossValidate);
  // The number of folds is null unless cross-validation was asked for, so a leftover setting is
  // not taken for one in use.
  json.Member("folds", When(o.CrossValidate, o.Folds));
  json.Member("ignore_costs", o.IgnoreCosts);
  json.Member("fuzzy", o.FuzzyThresholds);
  json.Member("cf_percent", Shortened{o.PruneCF * 100});
  json.Member("min_cases", Shortened{o.MinCases});
  json.Member("threads", o.Threads);
  json.Close('}');
}

}  // namespace

std::string SummaryJson(const RunRecord& record, const SummaryContext& context) {
  JsonOut json;
  json.Open('{');
  json.Member("summary_version", SummaryVersion);
  json.Member("program", VersionText());
  json.Member("outcome", OutcomeName(context.outcome));
  json.Key("messages");
  json.Open('[');
  for (const std::string& message : context.messages) json.Value(message);
  json.Close(']');

  json.Key("data_set");
  json.Open('{');
  // An empty folder is the current directory and is written as ".".
  json.Member("folder", context.paths.folder.empty() ? "." : context.paths.folder);
  json.Member("stem", context.paths.stem);
  json.Member("output", context.paths.OutputBase());
  json.Close('}');

  Options(json, context);

  json.Key("counts");
  json.Open('{');
  json.Member("training_cases", record.training_cases);
  // Null when no test evaluation was done, which keeps that apart from a test file with 0 cases.
  json.Member("test_cases", When(record.test.done, record.test.cases));
  json.Member("attributes", record.attributes);
  json.Member("classes", record.classes);
  json.Close('}');
  json.Key("classes");
  json.Open('[', true);
  // Bounded by the name list as well as the class count, so a record with fewer names than classes
  // gives a shorter array.
  for (int c = 1; c <= record.classes && static_cast<size_t>(c) < record.class_names.size(); ++c) {
    json.Value(record.class_names[c]);
  }
  json.Close(']');
  json.Member("costs", record.costs);
  json.Member("trials_built", record.trials_built);

  Evaluation(json, "training", record.training, record);
  Evaluation(json, "test", record.test, record);

  json.Key("attribute_usage");
  json.Open('[');
  // Stops at the shorter of the two lists, which are matched by attribute number.
  for (size_t a = 1; a < record.usage.size() && a < record.attribute_names.size(); ++a) {
    json.Open('{', true);
    json.Member("attribute", record.attribute_names[a]);
    json.Member("tests", record.usage[a].tests);
    json.Member("cases", record.usage[a].cases);
    json.Close('}');
  }
  json.Close(']');

  CrossValidation(json, record);

  // The time is only given for a run that finished; otherwise it is null.
  json.Member("seconds", When(record.finished, record.seconds));
  json.Close('}');
  return json.text();
}

}  // namespace trevik
