#include "cli/run_summary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cli/cli_options.h"
#include "cli/json_text.h"

namespace trevik {
namespace {

// Builds indented JSON: one member per line, and arrays of numbers or small
// objects on one line each, so that the document is both readable and easy
// to diff.
class JsonOut {
 public:
  std::string text;

  void Open(char bracket, bool on_one_line = false) {
    Separate();
    text += bracket;
    frames_.push_back({on_one_line || OnOneLine(), true});
  }
  void Close(char bracket) {
    const Frame frame = frames_.back();
    frames_.pop_back();
    if (!frame.on_one_line && !frame.empty) NewLine();
    text += bracket;
  }
  void Key(std::string_view key) {
    Separate();
    AppendJsonString(text, key);
    text += OnOneLine() ? ":" : ": ";
    after_key_ = true;
  }
  template <typename T>
  void Number(T value) {
    Separate();
    AppendJsonNumber(text, value);
  }
  void String(std::string_view value) {
    Separate();
    AppendJsonString(text, value);
  }
  // A number in printf's "%g" form, as the report's options block shows it.
  void Shortened(double value) {
    char number[32];
    std::snprintf(number, sizeof number, "%g", value);
    Separate();
    text += std::isfinite(value) ? number : "null";
  }
  void Bool(bool value) {
    Separate();
    text += value ? "true" : "false";
  }
  void Null() {
    Separate();
    text += "null";
  }

 private:
  struct Frame {
    bool on_one_line;
    bool empty;
  };
  bool OnOneLine() const { return !frames_.empty() && frames_.back().on_one_line; }
  void NewLine() {
    text += '\n';
    text.append(2 * frames_.size(), ' ');
  }
  // Before a value or key: the comma and line break that put it in place.
  void Separate() {
    if (after_key_) {
      after_key_ = false;
      return;
    }
    if (frames_.empty()) return;
    Frame& frame = frames_.back();
    if (!frame.empty) text += ',';
    if (!frame.on_one_line) NewLine();
    frame.empty = false;
  }
  std::vector<Frame> frames_;
  bool after_key_ = false;
};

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

double Percent(int count, int cases) { return 100.0 * count / std::max(1, cases); }

// Errors, their percentage and the average cost (null without costs).
void ErrorMembers(JsonOut& json, int errors, double cost, int cases, bool costs) {
  json.Key("errors");
  json.Number(errors);
  json.Key("error_percent");
  json.Number(Percent(errors, cases));
  json.Key("cost");
  if (costs) {
    json.Number(cost / std::max(1, cases));
  } else {
    json.Null();
  }
}

// The matrix by real class (rows) and predicted class, classes in order,
// then each class's precision and recall (null where nothing to divide).
void ConfusionMembers(JsonOut& json, const std::vector<int>& matrix, const RunRecord& record) {
  const int classes = record.classes;
  const auto cell = [&](int real, int predicted) {
    return matrix[static_cast<size_t>(real) * (classes + 1) + predicted];
  };
  const bool sized = matrix.size() == static_cast<size_t>(classes + 1) * (classes + 1);
  json.Key("confusion");
  if (!sized) {
    json.Null();
  } else {
    json.Open('[');
    for (int real = 1; real <= classes; ++real) {
      json.Open('[', true);
      for (int predicted = 1; predicted <= classes; ++predicted) json.Number(cell(real, predicted));
      json.Close(']');
    }
    json.Close(']');
  }
  json.Key("per_class");
  json.Open('[');
  for (int c = 1; sized && c <= classes; ++c) {
    int row = 0, column = 0;
    for (int k = 1; k <= classes; ++k) {
      row += cell(c, k);
      column += cell(k, c);
    }
    json.Open('{', true);
    json.Key("class");
    json.String(record.class_names[c]);
    json.Key("cases");
    json.Number(row);
    json.Key("precision");
    if (column > 0) {
      json.Number(static_cast<double>(cell(c, c)) / column);
    } else {
      json.Null();
    }
    json.Key("recall");
    if (row > 0) {
      json.Number(static_cast<double>(cell(c, c)) / row);
    } else {
      json.Null();
    }
    json.Close('}');
  }
  json.Close(']');
}

void Evaluation(JsonOut& json, const char* key, const EvaluationRecord& block, const RunRecord& record) {
  json.Key(key);
  if (!block.done) {
    json.Null();
    return;
  }
  json.Open('{');
  json.Key("cases");
  json.Number(block.cases);
  json.Key("trials");
  json.Open('[');
  const EvaluationRow* boost = nullptr;
  const EvaluationRow* first = nullptr;
  for (const EvaluationRow& row : block.rows) {
    if (row.trial < 0) {
      boost = &row;
      continue;
    }
    if (row.trial == 0) first = &row;
    json.Open('{', true);
    json.Key("trial");
    json.Number(row.trial);
    json.Key("size");
    json.Number(row.size);
    ErrorMembers(json, row.errors, row.cost, block.cases, record.costs);
    json.Close('}');
  }
  json.Close(']');
  json.Key("boost");
  if (boost == nullptr) {
    json.Null();
  } else {
    json.Open('{', true);
    ErrorMembers(json, boost->errors, boost->cost, block.cases, record.costs);
    json.Close('}');
  }
  // The classifier the report marks: the boosted vote, else trial 0.
  json.Key("final");
  const EvaluationRow* final_row = boost != nullptr ? boost : first;
  if (final_row == nullptr) {
    json.Null();
  } else {
    json.Open('{', true);
    ErrorMembers(json, final_row->errors, final_row->cost, block.cases, record.costs);
    json.Close('}');
  }
  ConfusionMembers(json, block.confusion, record);
  json.Close('}');
}

void CrossValidation(JsonOut& json, const RunRecord& record) {
  const CrossValidationRecord& cv = record.cross_validation;
  json.Key("cross_validation");
  if (!cv.done) {
    json.Null();
    return;
  }
  json.Open('{');
  json.Key("folds");
  json.Open('[');
  for (size_t f = 0; f < cv.folds.size(); ++f) {
    const FoldRecord& fold = cv.folds[f];
    json.Open('{', true);
    json.Key("fold");
    json.Number(static_cast<int>(f));
    json.Key("cases");
    json.Number(fold.cases);
    json.Key("size");
    if (fold.size >= 0) {
      json.Number(fold.size);
    } else {
      json.Null();
    }
    ErrorMembers(json, fold.errors, fold.cost, fold.cases, record.costs);
    json.Close('}');
  }
  json.Close(']');
  const auto figures = [&](const char* key, double size, double error_percent, double cost) {
    json.Key(key);
    json.Open('{', true);
    json.Key("size");
    if (cv.sizes_shown) {
      json.Number(size);
    } else {
      json.Null();
    }
    json.Key("error_percent");
    json.Number(error_percent);
    json.Key("cost");
    if (record.costs) {
      json.Number(cost);
    } else {
      json.Null();
    }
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
  json.Key("winnow");
  json.Bool(o.Winnow);
  json.Key("rules");
  json.Bool(o.RuleSets);
  json.Key("utility_bands");
  json.Number(o.UtilityBands);
  json.Key("boost");
  json.Bool(o.Boost);
  json.Key("trials");
  json.Number(o.Boost ? o.Trials : 1);
  json.Key("subsets");
  json.Bool(o.Subsets);
  // Percentages formed in single precision and shown as the report shows
  // them: 30, not 30.000002.
  json.Key("sample_percent");
  json.Shortened(o.SampleFraction * 100);
  json.Key("seed");
  json.Number(o.SampleSeed);
  json.Key("seed_from_clock");
  json.Bool(context.seed_from_clock);
  json.Key("cross_validate");
  json.Bool(o.CrossValidate);
  json.Key("folds");
  if (o.CrossValidate) {
    json.Number(o.Folds);
  } else {
    json.Null();
  }
  json.Key("ignore_costs");
  json.Bool(o.IgnoreCosts);
  json.Key("fuzzy");
  json.Bool(o.FuzzyThresholds);
  json.Key("cf_percent");
  json.Shortened(o.PruneCF * 100);
  json.Key("min_cases");
  json.Shortened(o.MinCases);
  json.Key("threads");
  json.Number(o.Threads);
  json.Close('}');
}

}  // namespace

std::string SummaryJson(const RunRecord& record, const SummaryContext& context) {
  JsonOut json;
  json.Open('{');
  json.Key("summary_version");
  json.Number(SummaryVersion);
  json.Key("program");
  json.String(VersionText());
  json.Key("outcome");
  json.String(OutcomeName(context.outcome));
  json.Key("messages");
  json.Open('[');
  for (const std::string& message : context.messages) json.String(message);
  json.Close(']');

  json.Key("data_set");
  json.Open('{');
  json.Key("folder");
  json.String(context.paths.folder.empty() ? "." : context.paths.folder);
  json.Key("stem");
  json.String(context.paths.stem);
  json.Key("output");
  json.String(context.paths.OutputBase());
  json.Close('}');

  Options(json, context);

  json.Key("counts");
  json.Open('{');
  json.Key("training_cases");
  json.Number(record.training_cases);
  json.Key("test_cases");
  if (record.test.done) {
    json.Number(record.test.cases);
  } else {
    json.Null();
  }
  json.Key("attributes");
  json.Number(record.attributes);
  json.Key("classes");
  json.Number(record.classes);
  json.Close('}');
  json.Key("classes");
  json.Open('[', true);
  for (int c = 1; c <= record.classes && static_cast<size_t>(c) < record.class_names.size(); ++c) {
    json.String(record.class_names[c]);
  }
  json.Close(']');
  json.Key("costs");
  json.Bool(record.costs);
  json.Key("trials_built");
  json.Number(record.trials_built);

  Evaluation(json, "training", record.training, record);
  Evaluation(json, "test", record.test, record);

  json.Key("attribute_usage");
  json.Open('[');
  for (size_t a = 1; a < record.usage.size() && a < record.attribute_names.size(); ++a) {
    json.Open('{', true);
    json.Key("attribute");
    json.String(record.attribute_names[a]);
    json.Key("tests");
    json.Number(record.usage[a].tests);
    json.Key("cases");
    json.Number(record.usage[a].cases);
    json.Close('}');
  }
  json.Close(']');

  CrossValidation(json, record);

  json.Key("seconds");
  if (record.finished) {
    json.Number(record.seconds);
  } else {
    json.Null();
  }
  json.Close('}');
  json.text += '\n';
  return json.text;
}

}  // namespace trevik
