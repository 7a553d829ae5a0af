#include "ui/prediction_flow.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <new>

#include "model/value_text.h"
#include "run/job.h"
#include "run/job_state.h"

namespace trevik {
namespace {

constexpr long long TimestampLimit = 1000000000;  // larger results are not timestamps
constexpr size_t AnswerLimit = 49;                // characters of the field that are read

const char* const OutOfMemoryCaption = "Fatal Error";

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

std::string ColumnText(const DisplayList& list, int first, bool names) {
  std::string text;
  for (size_t i = static_cast<size_t>(std::max(first, 0)); i < list.size(); ++i) {
    text += names ? list[i].name : list[i].value;
    text += '\n';
  }
  return text;
}

// A double as the float slot holds it; beyond the float range it becomes an
// infinity of its sign, as the conversion gives on this hardware.
float ToFloat(double x) {
  // Converting a double outside the float range is undefined in C++, so both ends are handled
  // before the cast.
  if (x > FLT_MAX) return HUGE_VALF;
  if (x < -FLT_MAX) return -HUGE_VALF;
  return static_cast<float>(x);
}

}  // namespace

std::string NamesColumnText(const DisplayList& list, int first) { return ColumnText(list, first, true); }
std::string ValuesColumnText(const DisplayList& list, int first) { return ColumnText(list, first, false); }

int FirstShownEntry(int entries, int rows) { return entries > rows ? entries - rows : 0; }

std::vector<ResultRow> ResultRows(JobState& job) {
  std::vector<ResultRow> rows;
  const int class_count = job.problem.ClassCount;
  std::vector<float>& class_prob = job.classify.class_prob;
  if (class_count < 1 || class_prob.size() < static_cast<size_t>(class_count) + 1) return rows;
  const bool costs = job.costs.present();
  for (int r = 1; r <= 3; ++r) {
    const int c = ChooseClass(job.Classify(), 1, costs);
    const float p = class_prob[c];
    if (p < 0.01) break;
    rows.push_back({c, p});
    if (class_count == 2) break;
    class_prob[c] = 0;  // the next row finds the next class
  }
  return rows;
}

std::string ProbabilityText(float probability) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(probability));
  return text;
}

int BarFillWidth(int bar_width, float probability) {
  // In float, as int times float is; never wider than the bar.
  const float fill = std::trunc(bar_width * probability + 1);
  // NaN fails the comparison and gives an empty bar too. Otherwise a bar 100 wide at 0.5 fills 51
  // pixels, one at 0 still fills 1, and at 1 the 101 is cut to 100.
  if (!(fill > 0)) return 0;
  return fill >= static_cast<float>(bar_width) ? bar_width : static_cast<int>(fill);
}

std::string DisplayValueText(const Problem& problem, int att, AttValue v) {
  // A computed value may be unknown (a division by zero) or passed on as
  // not applicable: both show as such, never as the marker's float.
  if (IsUnknown(v)) return "?";
  const Attribute& attribute = problem.attributes[att];
  if (attribute.IsDiscrete()) {
    const size_t n = static_cast<size_t>(ValueNumber(v));
    return n >= 1 && n < attribute.value_names.size() ? attribute.value_names[n] : "?";
  }
  if (IsNotApplicable(v)) return "N/A";
  return FormatValue(v.continuous, problem, att);
}

ContinuousAnswer ReadContinuousAnswer(const Problem& problem, int att, const std::string& text) {
  const std::string field = text.substr(0, AnswerLimit);
  ContinuousAnswer answer;
  // Just the prefix counts, so text after the mark is ignored. The two marks are tested ahead of
  // the parsing by type, which would otherwise take N/A in a plain number field as 0.
  if (StartsWith(field, "?")) {
    answer.value = UnknownValue();
    return answer;
  }
  if (StartsWith(field, "N/A")) {
    answer.value = NotApplicableValue();
    return answer;
  }
  const uint8_t status = problem.attributes[att].status;
  if (status & StatusTimestamp) {
    const long long t = ParseTimestamp(field, problem.TimestampBase);
    // The test has an upper limit alone, so a negative result is taken as a value.
    if (t >= TimestampLimit) {
      answer.invalid_caption = "invalid timestamp -- please re-enter";
    } else {
      answer.value = ContinuousAttValue(static_cast<float>(t));
    }
  } else if (status & StatusDate) {
    const int d = ParseDate(field);
    if (d > 0) {
      answer.value = ContinuousAttValue(static_cast<float>(d));
    } else {
      answer.invalid_caption = "invalid date -- please re-enter";
    }
  } else if (status & StatusTime) {
    const int s = ParseTime(field);
    if (s >= 0) {
      answer.value = ContinuousAttValue(static_cast<float>(s));
    } else {
      answer.invalid_caption = "invalid time -- please re-enter";
    }
  } else {
    // "nan" is not taken as a number: a NaN would reach no leaf at all.
    std::optional<double> x = LeadingReal(field);
    // Text without a leading number counts as 0 instead of being sent back for another try.
    answer.value = ContinuousAttValue(x && !std::isnan(*x) ? ToFloat(*x) : 0.0f);
  }
  return answer;
}

std::string ContinuousFieldText(const Problem& problem, int att, AttValue v) {
  if (IsUnknown(v)) return "?";
  if (IsNotApplicable(v)) return "N/A";
  return FormatValue(v.continuous, problem, att);
}

std::vector<std::string> DiscreteChoices(const Problem& problem, int att) {
  const Attribute& attribute = problem.attributes[att];
  // The question mark takes index 0, so a value's position in the list equals its number, which
  // fits the 0 that AskValue passes for unknown.
  std::vector<std::string> choices{"?"};
  // With no names at all the size minus 1 is -1 and the loop doesn't run; the cast to int comes
  // first because a size_t would wrap.
  const int last = std::min<int>(attribute.value_count, static_cast<int>(attribute.value_names.size()) - 1);
  for (int v = 1; v <= last; ++v) choices.push_back(attribute.value_names[v]);
  return choices;
}

namespace {

// The form a date, time or timestamp is typed in; empty for other kinds.
std::string TypedForm(uint8_t status) {
  if (status & StatusTimestamp) return "YYYY/MM/DD HH:MM:SS";
  if (status & StatusDate) return "YYYY/MM/DD (or YYYY-MM-DD)";
  if (status & StatusTime) return "HH:MM:SS";
  return "";
}

}  // namespace

std::string ValueDialogHint(const Problem& problem, int att) {
  // Lines broken by hand: a wrapped "YYYY-MM-DD" would split at a hyphen.
  const Attribute& attribute = problem.attributes[att];
  if (attribute.IsDiscrete()) {
    return std::string(attribute.status & StatusOrdered ? "Ordered values" : "Discrete values") +
           ": choose one,\nor ? if it is not known.";
  }
  const std::string rest = "\n\nType ? if it is not known,\nN/A if it does not apply.";
  if (attribute.status & StatusTimestamp) return "Timestamp, typed as\nYYYY/MM/DD HH:MM:SS." + rest;
  if (attribute.status & StatusDate) return "Date, typed as YYYY/MM/DD\n(or YYYY-MM-DD)." + rest;
  if (attribute.status & StatusTime) return "Time of day, typed as\nHH:MM:SS." + rest;
  return "Continuous: type a number." + rest;
}

std::string InvalidValueText(const Problem& problem, int att, const std::string& typed,
                             const std::string& caption) {
  const uint8_t status = problem.attributes[att].status;
  const std::string kind = status & StatusTimestamp ? "timestamp" : status & StatusDate ? "date" : "time";
  return caption + "\n\n\"" + typed + "\" is not a valid " + kind + ".\nType it as " + TypedForm(status) +
         ", or ? if it is not known.";
}

std::vector<std::string> ValueSampleTexts(const Problem& problem) {
  std::vector<std::string> texts{"X"};
  for (int a = 1; a <= problem.AttributeCount; ++a) {
    const Attribute& attribute = problem.attributes[a];
    if (attribute.status & StatusTimestamp) {
      texts.push_back("0000-00-00 00:00:00");
    } else if (attribute.status & StatusDate) {
      texts.push_back("0000-00-00");
    } else if (attribute.status & StatusTime) {
      texts.push_back("00:00:00");
    } else if (attribute.IsDiscrete()) {
      std::vector<std::string> names = DiscreteChoices(problem, a);
      texts.insert(texts.end(), names.begin() + 1, names.end());
    } else {
      texts.push_back("-1234.56789");
    }
  }
  return texts;
}

ColumnLayout LayOutColumns(int width, int height, int names_width, int values_width, int char_width,
                           int line_height) {
  int v = values_width;
  int n = names_width;
  // The wider column is counted twice, which reserves blank space at the left. With values 60,
  // names 80 and width 200 the total is 220, and with 10 percent added 242 / 200 = 1.21, so the
  // columns shrink to 49 and 66.
  const int total = v + n + std::max(v, n);
  if (width <= 0) {
    v = n = 0;
  } else if (total * 1.1 / width > 1) {
    const double ratio = total * 1.1 / width;
    v = static_cast<int>(v / ratio);
    n = static_cast<int>(n / ratio);
  }
  ColumnLayout layout;
  layout.values_x = width - v;
  layout.values_width = v;
  // Three character widths lie between the text columns, and the names label takes two of them, so
  // one stays free as a gap. In the example above with characters 8 wide, names start at 61 and
  // end at 143, and values start at 151.
  layout.names_x = width - v - 3 * char_width - n;
  layout.names_width = n + 2 * char_width;
  layout.height = height;
  layout.rows = line_height > 0 ? height / line_height : 0;
  return layout;
}

std::string PredictionTitle(const std::string& stem, bool boost, bool rulesets) {
  return " Making predictions for " + stem + " using " + (boost ? "boosted " : "") +
         (rulesets ? "ruleset" : "decision tree") + (boost ? "s" : "");
}

// --- Loading and teardown -----------------------------------------------------

PredictionLoadResult LoadForPrediction(JobState& job) {
  PredictionLoadResult result;
  job.errors.fatal_ends_activity = true;
  try {
    LoadResult loaded = LoadClassifier(job.ClassifierFile(), job.classifiers);
    switch (loaded.failure) {
      case LoadFailure::None:
        result.outcome = loaded.loaded ? PredictionLoad::Loaded : PredictionLoad::Failed;
        if (loaded.names_newer) result.warning = NamesNewerText(job.file_stem, loaded.classifier_file);
        break;
      case LoadFailure::NoNamesFile:
        result.outcome = PredictionLoad::NoNamesFile;
        result.message = loaded.message;
        break;
      case LoadFailure::NoClassifier:
        result.outcome = PredictionLoad::NoClassifier;
        result.message = loaded.message;
        break;
      case LoadFailure::BadClassifier:
        // Error 30, a fatal input error or exhausted memory: its box is up.
        result.outcome = PredictionLoad::Failed;
        result.message = loaded.message;
        result.message_shown = job.errors.messages != nullptr;
        break;
    }
  } catch (const std::bad_alloc&) {
    ReleasePrediction(job);
    if (job.errors.messages != nullptr) {
      job.errors.messages->ShowMessage(OutOfMemoryText, OutOfMemoryCaption, MessageIcon::Error);
    }
    result.outcome = PredictionLoad::Failed;
    result.message = OutOfMemoryText;
    result.message_shown = job.errors.messages != nullptr;
  } catch (const JobEnded&) {
    // Every end of the load is caught inside it; this keeps the program
    // alive should one get through.
    result.outcome = PredictionLoad::Failed;
    result.message_shown = true;
  }
  job.errors.fatal_ends_activity = false;
  if (result.outcome != PredictionLoad::Loaded) ReleasePrediction(job);
  return result;
}

void ReleasePrediction(JobState& job) {
  CleanupJob(job);  // also the standard walker and tester
  job.value_request = nullptr;
  job.errors.fatal_ends_activity = false;
}

bool UseClassifier(JobState& job, PredictionHost& host) {
  PredictionLoadResult loaded = LoadForPrediction(job);
  if (loaded.outcome != PredictionLoad::Loaded) {
    if (loaded.outcome == PredictionLoad::NoNamesFile) {
      host.ShowFileError(FileError::NamesMissing);
    } else if (loaded.outcome == PredictionLoad::NoClassifier) {
      host.ShowFileError(FileError::ClassifierMissing);
    } else if (!loaded.message_shown && !loaded.message.empty()) {
      host.ShowMessage(loaded.message, "Error");
    }
    return false;
  }
  if (!loaded.warning.empty()) host.ShowWarning(loaded.warning);
  try {
    AllocateClassifyTables(job.classify, job.problem.ClassCount, job.options.Boost);
    PredictionView& view = host.OpenPredictionWindow(job);
    PredictionFlow flow(job, view);
    flow.Run();
  } catch (const std::bad_alloc&) {
    host.ShowMessage(OutOfMemoryText, OutOfMemoryCaption);
  } catch (const JobEnded&) {
    // Nothing in a pass ends a job; should anything, prediction ends.
  }
  host.ClosePredictionWindow();
  ReleasePrediction(job);
  return true;
}

// --- The flow -------------------------------------------------------------------

PredictionFlow::PredictionFlow(JobState& job, PredictionView& view) : job_(job), view_(view) {
  const size_t attributes = static_cast<size_t>(job.problem.AttributeCount);
  slots_.assign(attributes + 2, UnknownValue());
  asked_pass_.assign(attributes + 1, 0);
  InstallClassifyHooks(job_.classify, job_.rule_classify, this);
  job_.value_request = this;
}

PredictionFlow::~PredictionFlow() {
  if (job_.classify.walk_hook == this) job_.classify.walk_hook = nullptr;
  if (job_.rule_classify.condition_hook == this) job_.rule_classify.condition_hook = nullptr;
  if (job_.value_request == this) job_.value_request = nullptr;
}

void PredictionFlow::Run() {
  ended_ = false;
  NewCase();
  while (!ended_) {
    // A cancelled pass has incomplete votes, so no result is shown for it.
    if (!Classify()) break;
    std::vector<ResultRow> rows = ResultRows(job_);
    switch (view_.ShowResult(job_, rows)) {
      case ResultChoice::NewCase:
        NewCase();
        break;
      case ResultChoice::SameCase:
        ClearDisplay();  // the answers stay and are offered again
        break;
      case ResultChoice::Close:
        ended_ = true;
        break;
    }
  }
}

bool PredictionFlow::Classify() {
  ++pass_;
  Case c = &slots_[1];
  CaseWeight(c) = 1;
  const ConstructionOptions& options = job_.options;
  Classifiers& classifiers = job_.classifiers;
  if (options.Boost) {
    ClassifyByVote(job_.Vote(), c, options.Trials - 1, options.RuleSets);
  } else if (options.RuleSets) {
    const RuleSet* ruleset = classifiers.rulesets.empty() ? nullptr : classifiers.rulesets[0].get();
    ClassifyByRuleSet(job_.RuleClassify(), c, ruleset != nullptr ? *ruleset : RuleSet{});
  } else {
    ClassifyByTree(job_.Classify(), c, classifiers.pruned.empty() ? nullptr : classifiers.pruned[0].get());
  }
  return !ended_;
}

void PredictionFlow::NewCase() {
  std::fill(slots_.begin() + 1, slots_.end(), UnknownValue());
  CaseClass(&slots_[1]) = 0;
  std::fill(asked_pass_.begin(), asked_pass_.end(), 0);
  ClearDisplay();
}

void PredictionFlow::EnsureValue(int att) {
  // After Cancel nothing more is asked, not even by a definition that
  // reads several attributes.
  if (ended_ || att < 1 || att > job_.problem.AttributeCount) return;
  if (asked_pass_[att] >= pass_) return;
  const Attribute& attribute = job_.problem.attributes[att];
  if (attribute.IsImplicit()) {
    // Reading its inputs obtains them first, so they are listed above it.
    const AttValue v = EvaluateDefinition(job_.problem, job_.value_request, attribute.definition, &slots_[1]);
    if (ended_) return;
    slots_[static_cast<size_t>(att) + 1] = v;
    asked_pass_[att] = pass_;
    ShowComputedValue(att);
  } else {
    AskValue(att);
    asked_pass_[att] = pass_;
  }
}

void PredictionFlow::AskValue(int att) {
  const Problem& problem = job_.problem;
  const Attribute& attribute = problem.attributes[att];
  AttValue& slot = slots_[static_cast<size_t>(att) + 1];
  if (attribute.IsDiscrete()) {
    int current = IsUnknown(slot) ? 0 : ValueNumber(slot);
    if (current > attribute.value_count) current = 0;
    std::optional<int> chosen = view_.AskDiscrete(job_, att, current);
    // On a cancel the slot keeps its former value and nothing is added to the list.
    if (!chosen) {
      ended_ = true;
      return;
    }
    slot = *chosen >= 1 && *chosen <= attribute.value_count ? DiscreteAttValue(*chosen) : UnknownValue();
  } else {
    std::optional<AttValue> answer = view_.AskContinuous(job_, att, slot);
    if (!answer) {
      ended_ = true;
      return;
    }
    slot = *answer;
  }
  display_.push_back({att, attribute.name, DisplayValueText(problem, att, slot)});
  view_.ShowAsked(display_);
}

void PredictionFlow::ShowComputedValue(int att) {
  const Problem& problem = job_.problem;
  display_.push_back({att, problem.attributes[att].name,
                      DisplayValueText(problem, att, slots_[static_cast<size_t>(att) + 1])});
  view_.ShowComputed(display_);
}

void PredictionFlow::ClearDisplay() {
  display_.clear();
  view_.ClearDisplay();
}

// The walk of a tree, asking for the tested attribute at every test node.
// It visits nodes in the order of the recursive walk (a node, then its
// branches in order) but keeps the pending branches on an explicit stack:
// prediction runs on the interface thread, with its ordinary stack, and a
// tree may be as deep as the classifier reader allows (100,000 levels).
// Leaf votes are added in the same order, so the sums agree with the
// standard walk to the bit.
void PredictionFlow::WalkTree(const ClassifyContext& ctx, Case c, const TreeNode* root,
                              const TreeNode* root_parent, float root_weight) {
  struct Step {
    const TreeNode* node;
    const TreeNode* parent;
    float weight;
    bool vote_here;  // the node answers as a leaf (a missing branch, no branch for the value)
  };
  std::vector<Step> pending{{root, root_parent, root_weight, false}};
  std::vector<Step> branches;  // the current node's steps, in walk order

  while (!pending.empty()) {
    if (ended_) return;
    const Step step = pending.back();
    pending.pop_back();
    const TreeNode* node = step.node;
    if (step.vote_here) {
      AddLeafVotes(ctx, node, step.weight);
      continue;
    }
    if (node->IsLeaf()) {
      AddLeafVotes(ctx, &VotingNode(*node, step.parent), step.weight);
      continue;
    }

    EnsureValue(node->att);
    if (ended_) return;
    branches.clear();
    StepFromTest(
        ctx.problem, *node, c[node->att], step.weight,
        [&](const TreeNode& branch, float weight) {
          branches.push_back({&branch, node, weight, false});
        },
        [&](const TreeNode& voter, float weight) {
          branches.push_back({&voter, nullptr, weight, true});
        });
    pending.insert(pending.end(), branches.rbegin(), branches.rend());
  }
}

bool PredictionFlow::TestCondition(const RuleClassifyContext& ctx, Case c, const Condition& condition) {
  if (ended_) return false;
  EnsureValue(condition.TestAtt);
  if (ended_) return false;
  return StandardConditionTester(ctx.problem, c, condition);
}

}  // namespace trevik
