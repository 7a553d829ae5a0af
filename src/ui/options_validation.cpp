/*
 * Keeps the construction options and the dialog's view of them in step without touching a widget.
 * ShowOptions builds a complete view from the options, ClickOption changes one option and the
 * parts of the view that hang on it, and AcceptOptions turns the typed texts into numbers at OK.
 * Clicks write straight into the options, so at OK the flags and non-zero values found there
 * decide which fields are read. Pruning CF and sample size are percentages in the texts but
 * fractions in the options.
 */
#include "ui/options_validation.h"

#include <cstdio>

#include "model/value_text.h"

namespace trevik {
namespace {

std::string Printed(const char* format, double x) {
  char text[64];
  std::snprintf(text, sizeof text, format, x);
  return text;
}

std::string PrintedInt(const char* format, int n) {
  char text[32];
  std::snprintf(text, sizeof text, format, n);
  return text;
}

// The field's whole text read as scanf's "%d" / "%f" would; false when it
// holds no number.
bool FieldInt(const std::string& text, int& value) {
  // AcceptOptions ignores the result for bands, trials and folds, so a text without a number must
  // leave `value` as it was.
  size_t pos = 0;
  return ScanInt(text, pos, value);
}

bool FieldReal(const std::string& text, float& value) {
  size_t pos = 0;
  return ScanReal(text, pos, value);
}

// Replaces an out-of-range value by the field's default, noting the message.
template <typename Number>
void Validate(OptionField field, Number& value, std::vector<std::string>& messages) {
  RangeCheck check = CheckOptionValue(field, value);
  if (check.in_range) return;
  // The default is in the field's own unit: for the two percentage fields it is a percentage too,
  // because the caller divides by 100 only after this check.
  value = static_cast<Number>(RangeOf(field).default_value);
  messages.push_back(check.message);
}

void ShowBands(const ConstructionOptions& o, OptionsDialogView& view) {
  view.sort_by_utility = o.RuleSets && o.UtilityBands != 0;
  view.sort_by_utility_enabled = o.RuleSets;
  view.bands_enabled = o.RuleSets && o.UtilityBands != 0;
}

void ShowSample(const ConstructionOptions& o, OptionsDialogView& view) {
  view.use_sample = o.SampleFraction > 0;
  // A lock left set while the fraction is 0 is shown unchecked, since there is no sample to lock.
  view.lock_sample = o.SampleFraction > 0 && o.LockSample;
  view.sample_enabled = view.lock_sample_enabled = o.SampleFraction > 0;
}

}  // namespace

OptionsDialogView ShowOptions(ConstructionOptions& o) {
  OptionsDialogView view;
  // A fraction of 0.25 is shown as "25 "; AcceptOptions divides by 100 to get back.
  view.texts.pruning_cf = Printed("%.0f ", o.PruneCF * 100);
  view.texts.min_cases = Printed("%g ", o.MinCases);
  if (o.RuleSets && o.UtilityBands != 0) {
    view.texts.bands = PrintedInt("%2d", o.UtilityBands);
  } else {
    // This writes to the caller's options, so AcceptOptions later finds 0 and skips the bands
    // field.
    o.UtilityBands = 0;
  }
  if (o.Boost) view.texts.trials = PrintedInt("%d", o.Trials);
  if (o.SampleFraction != 0) view.texts.sample = Printed("%g", o.SampleFraction * 100);
  if (o.CrossValidate) view.texts.folds = PrintedInt("%d", o.Folds);

  view.winnow = o.Winnow;
  view.rulesets = o.RuleSets;
  view.boost = o.Boost;
  view.subsets = o.Subsets;
  view.cross_validate = o.CrossValidate;
  view.ignore_costs = o.IgnoreCosts;
  view.fuzzy = o.FuzzyThresholds;
  ShowBands(o, view);
  view.trials_enabled = o.Boost;
  view.folds_enabled = o.CrossValidate;
  ShowSample(o, view);
  return view;
}

void ClickOption(OptionControl control, ConstructionOptions& o, OptionsDialogView& view) {
  switch (control) {
    case OptionControl::Winnow:
      view.winnow = o.Winnow = !o.Winnow;
      break;
    case OptionControl::Subsets:
      view.subsets = o.Subsets = !o.Subsets;
      break;
    case OptionControl::FuzzyThresholds:
      view.fuzzy = o.FuzzyThresholds = !o.FuzzyThresholds;
      break;
    case OptionControl::IgnoreCosts:
      view.ignore_costs = o.IgnoreCosts = !o.IgnoreCosts;
      break;
    case OptionControl::LockSample:
      o.LockSample = !o.LockSample;
      view.lock_sample = o.LockSample;
      break;
    case OptionControl::RuleSets:
      view.rulesets = o.RuleSets = !o.RuleSets;
      o.UtilityBands = 0;  // it can only have been set while RuleSets was on
      ShowBands(o, view);
      if (!o.RuleSets) view.texts.bands.clear();
      break;
    case OptionControl::SortByUtility:
      // Acts as a toggle between 0 and 5 bands; with RuleSets off it can only end at 0.
      if (o.RuleSets && o.UtilityBands == 0) {
        o.UtilityBands = 5;
        view.texts.bands = PrintedInt("%2d", o.UtilityBands);
      } else {
        o.UtilityBands = 0;
        view.texts.bands.clear();
      }
      ShowBands(o, view);
      break;
    case OptionControl::Boost:
      view.boost = o.Boost = !o.Boost;
      // Switching on starts again from 10, whatever number was set or typed before.
      if (o.Boost) o.Trials = 10;
      view.texts.trials = o.Boost ? PrintedInt("%d", o.Trials) : "";
      view.trials_enabled = o.Boost;
      break;
    case OptionControl::CrossValidate:
      view.cross_validate = o.CrossValidate = !o.CrossValidate;
      if (o.CrossValidate) o.Folds = 10;
      view.texts.folds = o.CrossValidate ? PrintedInt("%d", o.Folds) : "";
      view.folds_enabled = o.CrossValidate;
      break;
    case OptionControl::UseSample:
      if (o.SampleFraction > 0) {
        o.SampleFraction = 0;
        // The lock goes with the sample, so sampling switched on again starts unlocked.
        o.LockSample = false;
        view.texts.sample.clear();
      } else {
        o.SampleFraction = 0.5f;
        view.texts.sample = "50";
      }
      ShowSample(o, view);
      break;
    case OptionControl::Defaults:
      ResetOptions(o);
      // The view is rebuilt whole, so typed texts are dropped here, unlike after the other clicks.
      view = ShowOptions(o);
      break;
  }
}

std::vector<std::string> AcceptOptions(const OptionFieldTexts& texts, const ConstructionOptions& at_open,
                                       ConstructionOptions& o) {
  std::vector<std::string> messages;
  // With bands at 5 and no number typed, 5 stays and is still range-checked.
  if (o.UtilityBands != 0) {
    FieldInt(texts.bands, o.UtilityBands);
    Validate(OptionField::UtilityBands, o.UtilityBands, messages);
  }
  if (o.Boost) {
    FieldInt(texts.trials, o.Trials);
    Validate(OptionField::Trials, o.Trials, messages);
  } else {
    // Without boosting the field is not read and the run counts as a single trial.
    o.Trials = 1;
  }
  // Percent in the field, fraction in the option. A field without a number
  // keeps the fraction the option had: reading it as a percentage would
  // turn 0.25 into 0.0025.
  float percent = 0;
  if (FieldReal(texts.pruning_cf, percent)) {
    Validate(OptionField::PruningCF, percent, messages);
    // "25" becomes 0.25; an out-of-range entry has already been replaced by the default
    // percentage.
    o.PruneCF = percent / 100;
  } else {
    o.PruneCF = at_open.PruneCF;
  }
  FieldReal(texts.min_cases, o.MinCases);
  Validate(OptionField::MinCases, o.MinCases, messages);
  if (o.SampleFraction > 0) {
    if (FieldReal(texts.sample, percent)) {
      Validate(OptionField::SamplePercent, percent, messages);
      o.SampleFraction = percent / 100;
    } else if (at_open.SampleFraction > 0) {
      // Opened at 0.3, switched off and on again (now 0.5) and then emptied, the field gives 0.3
      // back.
      o.SampleFraction = at_open.SampleFraction;
    }  // else sampling was switched on in this dialog: the fraction it set stays
  }
  if (o.CrossValidate) {
    FieldInt(texts.folds, o.Folds);
    Validate(OptionField::Folds, o.Folds, messages);
  } else {
    o.Folds = 1;
  }
  // The messages only report: the values are already corrected, and the dialog closes after
  // showing them.
  return messages;
}

}  // namespace trevik
