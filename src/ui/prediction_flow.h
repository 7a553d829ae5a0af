// Interactive prediction without a toolkit: loading the saved classifier,
// the loop of passes that classifies one case at a time, the walker and
// condition tester that obtain a value the first time a test needs it, the
// list of values obtained, the Prediction dialog's rows, and the layout of
// the prediction window. The windows implement PredictionView.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "classifier_file/load_classifier.h"
#include "input/definition.h"
#include "model/att_value.h"
#include "rules/rule_classify.h"
#include "tree/classify.h"
#include "ui/main_window_logic.h"

namespace trevik {

struct JobState;
struct Problem;

// The attributes obtained in the current pass, in the order obtained (at
// most one entry per attribute and pass).
struct DisplayEntry {
  int att = 0;
  std::string name;
  std::string value;  // "?", "N/A", a value name or the value's text
};
using DisplayList = std::vector<DisplayEntry>;

// The names and values columns, one line (ended by a line feed) per entry
// from entry `first` (0-based) on.
std::string NamesColumnText(const DisplayList& list, int first);
std::string ValuesColumnText(const DisplayList& list, int first);
// The first entry shown after a question: the newest entries stay visible
// in `rows` lines.
int FirstShownEntry(int entries, int rows);

// One row of the Prediction dialog.
struct ResultRow {
  int class_no = 0;
  float probability = 0;
};
// Up to three rows of the most likely classes from job.classify.class_prob,
// which it zeroes class by class: each row's class is the class choice
// (default class 1, with the costs in force); it stops at a class under
// 0.01 and, with two classes, after the first row.
std::vector<ResultRow> ResultRows(JobState& job);
// "%.2f" of a row's probability, the text drawn over its bar.
std::string ProbabilityText(float probability);
// The width of a bar's yellow part: trunc(bar width x p + 1) pixels.
int BarFillWidth(int bar_width, float probability);

enum class ResultChoice { NewCase, SameCase, Close };

// The value text of attribute `att` in the display list for slot `v`.
// Computed values show unknown and not-applicable as "?" and "N/A" too.
std::string DisplayValueText(const Problem& problem, int att, AttValue v);

// The answer typed into the continuous value dialog, read as far as its
// first 49 characters: "?..." is unknown, "N/A..." not applicable; dates,
// times and timestamps must parse; any other attribute takes the text's
// leading number (0 when it has none). An invalid date, time or timestamp
// gives `value` empty and the caption of the re-enter box.
struct ContinuousAnswer {
  std::optional<AttValue> value;
  std::string invalid_caption;
};
ContinuousAnswer ReadContinuousAnswer(const Problem& problem, int att, const std::string& text);
// The text the continuous dialog opens with for slot `v`.
std::string ContinuousFieldText(const Problem& problem, int att, AttValue v);
// The discrete dialog's list: "?" then value_names 1 .. value_count.
std::vector<std::string> DiscreteChoices(const Problem& problem, int att);
// What a value dialog says beside its field or list: the attribute's kind
// and what to enter.
std::string ValueDialogHint(const Problem& problem, int att);
// The text of the re-enter box after `typed` was refused: the box's
// instruction (`caption`), then what was typed and the form expected.
std::string InvalidValueText(const Problem& problem, int att, const std::string& typed,
                             const std::string& caption);

// Texts whose widest sets the values column's width V: "X" and, per
// attribute, its sample ("0000-00-00 00:00:00" for a timestamp,
// "0000-00-00" for a date, "00:00:00" for a time, each value name of a
// discrete attribute, "-1234.56789" for any other).
std::vector<std::string> ValueSampleTexts(const Problem& problem);

// Where the two columns go in a client area of width x height pixels.
struct ColumnLayout {
  int names_x = 0, names_width = 0;
  int values_x = 0, values_width = 0;
  int height = 0;
  int rows = 0;  // lines that fit
};
// `names_width` is N, the widest attribute name, and `values_width` V, the
// widest sample text; both shrink together when V + N + max(V, N) takes
// more than 1/1.1 of the width.
ColumnLayout LayOutColumns(int width, int height, int names_width, int values_width, int char_width,
                           int line_height);

// " Making predictions for %s using %s%s%s".
std::string PredictionTitle(const std::string& stem, bool boost, bool rulesets);

// What the prediction window and its dialogs do for the flow. Each call is
// complete when it returns.
class PredictionView {
 public:
  virtual ~PredictionView() = default;
  // The discrete value dialog for `att`, opening on position `current` of
  // DiscreteChoices (0 = "?"): the chosen position, or nothing for Cancel.
  virtual std::optional<int> AskDiscrete(const JobState& job, int att, int current) = 0;
  // The continuous value dialog for `att`, opening on `current`: the value
  // (see ReadContinuousAnswer), or nothing for Cancel.
  virtual std::optional<AttValue> AskContinuous(const JobState& job, int att, AttValue current) = 0;
  // The list after a question: show it with its newest entries visible.
  virtual void ShowAsked(const DisplayList& list) = 0;
  // The list after a computed value: show it from its first entry.
  virtual void ShowComputed(const DisplayList& list) = 0;
  // The Prediction dialog; Close also stands for the dialog closed otherwise.
  virtual ResultChoice ShowResult(const JobState& job, const std::vector<ResultRow>& rows) = 0;
  // Show the emptied list.
  virtual void ClearDisplay() = 0;
};

// What Use Classifier needs from the main window.
class PredictionHost {
 public:
  virtual ~PredictionHost() = default;
  // The file-error box over the main window: no names file, or no
  // classifier file.
  virtual void ShowFileError(FileError kind) = 0;
  // A box with no owner window (exhausted memory).
  virtual void ShowMessage(const std::string& text, const std::string& caption) = 0;
  // A warning box over the main window; prediction goes on after it.
  virtual void ShowWarning(const std::string& text) = 0;
  // Destroys a prediction window left open and opens a new one for the
  // loaded classifier.
  virtual PredictionView& OpenPredictionWindow(const JobState& job) = 0;
  // Destroys the prediction window; the commands become "YYNYYY".
  virtual void ClosePredictionWindow() = 0;
};

// The Use Classifier command: load, then passes until the user ends them,
// then teardown (window closed, everything loaded released). False when
// loading failed and no window opened. The options of job.options that the
// classifier file sets (RuleSets, Boost, Trials, the sample) stay there.
bool UseClassifier(JobState& job, PredictionHost& host);

// Loading for prediction: the classifier of the last run (LoadClassifier)
// with fatal input errors and exhausted memory ending the load instead of
// the program. Nothing is kept when it fails.
enum class PredictionLoad { Loaded, NoNamesFile, NoClassifier, Failed };
struct PredictionLoadResult {
  PredictionLoad outcome = PredictionLoad::Failed;
  std::string message;         // the file-error text, or why the load failed
  bool message_shown = false;  // Failed: the reason is already in a box
  std::string warning;         // Loaded: a names file newer than the classifier
};
PredictionLoadResult LoadForPrediction(JobState& job);
// Empties everything a prediction loaded and puts the standard walker,
// tester and value request back.
void ReleasePrediction(JobState& job);

// One prediction session on a loaded classifier. While it exists its walker
// and tester are the job's classification hooks and EnsureValue its value
// request.
class PredictionFlow final : public ClassifyHooks, public ValueRequestHook {
 public:
  PredictionFlow(JobState& job, PredictionView& view);
  ~PredictionFlow() override;
  PredictionFlow(const PredictionFlow&) = delete;
  PredictionFlow& operator=(const PredictionFlow&) = delete;

  // Passes until Cancel in a value dialog or close in the Prediction
  // dialog; starts with a new case.
  void Run();
  // One pass: classifies the case, asking what it needs; false when the
  // pass was ended by Cancel (no result to show).
  bool Classify();

  // Every slot unknown, nothing obtained, the display emptied.
  void NewCase();
  // Obtains attribute `att` once per pass: an implicit attribute is
  // computed (its inputs first), any other asked.
  void EnsureValue(int att) override;

  void WalkTree(const ClassifyContext& ctx, Case c, const TreeNode* node, const TreeNode* parent,
                float weight) override;
  bool TestCondition(const RuleClassifyContext& ctx, Case c, const Condition& condition) override;

  bool ended() const { return ended_; }
  int pass() const { return pass_; }
  const DisplayList& display() const { return display_; }
  AttValue value(int att) const { return slots_[static_cast<size_t>(att) + 1]; }

 private:
  void AskValue(int att);
  void ShowComputedValue(int att);
  void ClearDisplay();

  JobState& job_;
  PredictionView& view_;
  // The case: slot 0 is the weight, slot 1 the class, then one per attribute
  // (the Case points at slot 1).
  std::vector<AttValue> slots_;
  std::vector<int> asked_pass_;  // [1 .. AttributeCount] pass in which obtained; [0] unused
  // Passes of this session; a new case zeroes asked_pass_, so where the
  // count starts makes no difference.
  int pass_ = 0;
  bool ended_ = false;  // Cancel or close: the prediction ends
  DisplayList display_;
};

}  // namespace trevik
