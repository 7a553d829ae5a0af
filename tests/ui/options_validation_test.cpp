/*
 * Exercises the options dialog as plain data, with no widgets. ShowOptions fills a view from the
 * options, ClickOption changes options and view together, and AcceptOptions reads the field texts
 * back into the options and returns one message per value out of range. The calls follow the
 * dialog's life: show, any number of clicks, then accept. The options as they were at opening are
 * passed to AcceptOptions separately from the current ones, because some empty fields fall back on
 * them.
 */
#include "ui/options_validation.h"

#include <gtest/gtest.h>

#include "app/settings_file.h"

namespace trevik {
namespace {

// The options at dialog open for the OK cases below: every numeric option
// in use, away from its default.
ConstructionOptions OpenOptions() {
  ConstructionOptions o;
  o.RuleSets = true;
  o.UtilityBands = 5;
  o.Boost = true;
  o.Trials = 10;
  o.SampleFraction = 0.3f;
  o.CrossValidate = true;
  o.Folds = 10;
  o.PruneCF = 0.4f;
  o.MinCases = 3;
  return o;
}

// A value out of range is replaced by a fixed fallback and not by the value at opening. This shows
// where the two differ: a pruning CF of 101 gives 0.25 although the dialog opened with 0.4, and a
// minimum of 0 gives 2 although it opened with 3.
TEST(OptionsDialog, OkReadsAndChecksEachField) {
  struct Row {
    const char* label;
    OptionFieldTexts texts;  // bands, trials, sample, folds, pruning CF, minimum
    // The expected values are not in the order of the texts: folds come last here but fourth in
    // the texts. Mind this when adding a row.
    int bands, trials;
    float sample, prune_cf, min_cases;
    int folds;
    std::vector<OptionField> out_of_range;
  };
  // The rows mark the limits. A pruning CF of 0 or 100 is accepted, but a sample of 0.5, 99.5 or
  // 100 is not; 1000 trials pass, while 0 or 1 is refused. Numbers are read up to the first
  // character that does not fit, so "12abc" gives 12.
  const Row rows[] = {
      {"as shown", {" 5", "10", "30", "10", "40 ", "3 "}, 5, 10, 0.3f, 0.4f, 3, 10, {}},
      {"zero trials", {" 5", "0", "30", "10", "40 ", "3 "}, 5, 10, 0.3f, 0.4f, 3, 10, {OptionField::Trials}},
      {"1000 trials", {" 5", "1000", "30", "10", "40", "3"}, 5, 1000, 0.3f, 0.4f, 3, 10, {}},
      {"CF 100", {" 5", "10", "30", "10", "100", "3"}, 5, 10, 0.3f, 1, 3, 10, {}},
      {"CF 0", {" 5", "10", "30", "10", "0", "3"}, 5, 10, 0.3f, 0, 3, 10, {}},
      {"CF 101", {" 5", "10", "30", "10", "101", "3"}, 5, 10, 0.3f, 0.25f, 3, 10, {OptionField::PruningCF}},
      {"sample 99.5",
       {" 5", "10", "99.5", "10", "40", "3"},
       5,
       10,
       0.5f,
       0.4f,
       3,
       10,
       {OptionField::SamplePercent}},
      {"sample 0.5",
       {" 5", "10", "0.5", "10", "40", "3"},
       5,
       10,
       0.5f,
       0.4f,
       3,
       10,
       {OptionField::SamplePercent}},
      {"sample 25", {" 5", "10", "25", "10", "40", "3"}, 5, 10, 0.25f, 0.4f, 3, 10, {}},
      {"minimum 0", {" 5", "10", "30", "10", "40", "0"}, 5, 10, 0.3f, 0.4f, 2, 10, {OptionField::MinCases}},
      {"minimum 2.5", {" 5", "10", "30", "10", "40", "2.5"}, 5, 10, 0.3f, 0.4f, 2.5f, 10, {}},
      {"bands 1", {"1", "10", "30", "10", "40", "3"}, 5, 10, 0.3f, 0.4f, 3, 10, {OptionField::UtilityBands}},
      {"folds 1", {" 5", "10", "30", "1", "40", "3"}, 5, 10, 0.3f, 0.4f, 3, 10, {OptionField::Folds}},
      {"digits then junk", {"20x", "12abc", "30", "7 ", "40", "3"}, 20, 12, 0.3f, 0.4f, 3, 7, {}},
      // Empty integer and minimum fields keep the option; empty pruning CF
      // and sample fields keep the value at dialog open, as fractions.
      {"empty fields", {"", "", "", "", "", ""}, 5, 10, 0.3f, 0.4f, 3, 10, {}},
      {"every field wrong",
       {"0", "1", "100", "1001", "-1", "1000001"},
       5,
       10,
       0.5f,
       0.25f,
       2,
       10,
       {OptionField::UtilityBands, OptionField::Trials, OptionField::PruningCF, OptionField::MinCases,
        OptionField::SamplePercent, OptionField::Folds}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    ConstructionOptions o = OpenOptions();
    // The second argument holds the values at opening and the third is changed in place. Both
    // start equal, so a field that keeps its value gives the same result from either source.
    std::vector<std::string> messages = AcceptOptions(row.texts, OpenOptions(), o);
    EXPECT_EQ(o.UtilityBands, row.bands);
    EXPECT_EQ(o.Trials, row.trials);
    // The floats are compared exactly, so turning a percentage into a fraction must give the same
    // float as the literal, such as 30 and 0.3f.
    EXPECT_EQ(o.SampleFraction, row.sample);
    EXPECT_EQ(o.PruneCF, row.prune_cf);
    EXPECT_EQ(o.MinCases, row.min_cases);
    EXPECT_EQ(o.Folds, row.folds);
    std::vector<std::string> expected;
    for (OptionField field : row.out_of_range) expected.push_back(OutOfRangeMessage(field));
    // The order of the messages counts too: bands, trials, pruning CF, minimum, sample, folds. As
    // the expected texts come from OutOfRangeMessage, their wording is not checked here.
    EXPECT_EQ(messages, expected);
  }
}

TEST(OptionsDialog, OkWithOptionsSwitchedOff) {
  ConstructionOptions o;  // Boost, CrossValidate, sampling and utility bands off
  o.Trials = 25;
  o.Folds = 10;
  // The texts of switched-off options are ignored, so "50" trials gives neither 50 nor a message.
  // The option takes its neutral value instead, 1 for trials and folds and 0 for bands and sample,
  // even though 25 trials were stored before.
  std::vector<std::string> messages = AcceptOptions({"9", "50", "50", "50", "25 ", "2 "}, o, o);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(o.Trials, 1);
  EXPECT_EQ(o.Folds, 1);
  EXPECT_EQ(o.UtilityBands, 0);
  EXPECT_EQ(o.SampleFraction, 0.0f);
  // The settings file then holds those values.
  EXPECT_EQ(SettingsLine(o), "0 0 1 0 0 0.25 2 0 0 0 0 0 1 0 0\n");
}

TEST(OptionsDialog, EmptyFieldKeepsCurrentValueThenChecksIt) {
  // A settings file may hold Boost on with one trial: an empty field keeps
  // 1, which is out of range.
  ConstructionOptions o;
  o.Boost = true;
  o.Trials = 1;
  std::vector<std::string> messages = AcceptOptions({"", "", "", "", "25", "2"}, o, o);
  // The range check runs on the kept value as well, so 1 becomes 10 and a message appears although
  // nothing was typed.
  EXPECT_EQ(o.Trials, 10);
  EXPECT_EQ(messages, std::vector<std::string>{OutOfRangeMessage(OptionField::Trials)});
}

TEST(OptionsDialog, EmptySampleFieldAfterSwitchingSamplingOn) {
  ConstructionOptions at_open;
  ConstructionOptions o = at_open;
  OptionsDialogView view = ShowOptions(o);
  ClickOption(OptionControl::UseSample, o, view);
  // Sampling was off at opening, so the value to fall back on is 0, which is no usable sample. The
  // result must be the 0.5 that the click gave, without a message.
  view.texts.sample.clear();
  EXPECT_TRUE(AcceptOptions(view.texts, at_open, o).empty());
  EXPECT_EQ(o.SampleFraction, 0.5f);
}

TEST(OptionsDialog, FieldTextsWhenShown) {
  struct Row {
    const char* label;
    ConstructionOptions options;
    OptionFieldTexts texts;
    // ShowOptions may change the options it is given: 7 bands without rulesets become 0. That is
    // why the loop passes it a copy of the row's options.
    int bands_after;
  };
  ConstructionOptions bands_without_rules;
  bands_without_rules.UtilityBands = 7;
  ConstructionOptions busy = OpenOptions();
  busy.UtilityBands = 7;
  busy.Trials = 25;
  busy.SampleFraction = 0.125f;
  busy.Folds = 5;
  busy.PruneCF = 0.1f;
  busy.MinCases = 2.5f;
  // A switched-off option shows an empty field, even when the option behind it holds a number.
  // Fractions appear as percentages, 0.125 as "12.5", and the padding is part of the text: bands
  // are filled on the left to two characters, pruning CF and minimum end in a space.
  const Row rows[] = {
      {"defaults", ConstructionOptions{}, {"", "", "", "", "25 ", "2 "}, 0},
      {"bands without rulesets", bands_without_rules, {"", "", "", "", "25 ", "2 "}, 0},
      {"everything on", busy, {" 7", "25", "12.5", "5", "10 ", "2.5 "}, 7},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    ConstructionOptions o = row.options;
    OptionsDialogView view = ShowOptions(o);
    EXPECT_EQ(view.texts.bands, row.texts.bands);
    EXPECT_EQ(view.texts.trials, row.texts.trials);
    EXPECT_EQ(view.texts.sample, row.texts.sample);
    EXPECT_EQ(view.texts.folds, row.texts.folds);
    EXPECT_EQ(view.texts.pruning_cf, row.texts.pruning_cf);
    EXPECT_EQ(view.texts.min_cases, row.texts.min_cases);
    EXPECT_EQ(o.UtilityBands, row.bands_after);
    EXPECT_EQ(view.sort_by_utility, row.bands_after != 0);
    EXPECT_EQ(view.bands_enabled, row.bands_after != 0);
    EXPECT_EQ(view.trials_enabled, o.Boost);
    EXPECT_EQ(view.sample_enabled, o.SampleFraction > 0);
  }
}

// One options object and one view go through the whole sequence, so each step depends on the
// clicks before it. Inserting or moving a click changes what the later checks see.
TEST(OptionsDialog, ClicksChangeOptionsAndTheirFields) {
  ConstructionOptions o;
  OptionsDialogView view = ShowOptions(o);
  view.texts.min_cases = "7";  // typed by the user; no click touches it

  ClickOption(OptionControl::Boost, o, view);
  EXPECT_TRUE(o.Boost && view.boost && view.trials_enabled);
  EXPECT_EQ(o.Trials, 10);
  EXPECT_EQ(view.texts.trials, "10");
  // The second click on the same control undoes the first and also empties the field, so the 10
  // trials do not linger on screen.
  ClickOption(OptionControl::Boost, o, view);
  EXPECT_FALSE(o.Boost || view.trials_enabled);
  EXPECT_EQ(view.texts.trials, "");

  ClickOption(OptionControl::SortByUtility, o, view);  // without rulesets: stays off
  EXPECT_EQ(o.UtilityBands, 0);
  ClickOption(OptionControl::RuleSets, o, view);
  EXPECT_TRUE(o.RuleSets && view.sort_by_utility_enabled && !view.bands_enabled);
  ClickOption(OptionControl::SortByUtility, o, view);
  EXPECT_EQ(o.UtilityBands, 5);
  EXPECT_EQ(view.texts.bands, " 5");
  EXPECT_TRUE(view.sort_by_utility && view.bands_enabled);
  // Sorting by utility depends on rulesets, so switching rulesets off takes the sorting, its band
  // count and its field text along.
  ClickOption(OptionControl::RuleSets, o, view);
  EXPECT_FALSE(o.RuleSets || view.sort_by_utility || view.sort_by_utility_enabled || view.bands_enabled);
  EXPECT_EQ(o.UtilityBands, 0);
  EXPECT_EQ(view.texts.bands, "");

  ClickOption(OptionControl::UseSample, o, view);
  EXPECT_EQ(o.SampleFraction, 0.5f);
  EXPECT_EQ(view.texts.sample, "50");
  EXPECT_TRUE(view.use_sample && view.sample_enabled && view.lock_sample_enabled);
  ClickOption(OptionControl::LockSample, o, view);
  EXPECT_TRUE(o.LockSample && view.lock_sample);
  // The lock has no meaning without a sample and is released together with it.
  ClickOption(OptionControl::UseSample, o, view);
  EXPECT_FALSE(o.SampleFraction > 0 || o.LockSample || view.lock_sample || view.sample_enabled);
  EXPECT_EQ(view.texts.sample, "");

  ClickOption(OptionControl::CrossValidate, o, view);
  EXPECT_EQ(o.Folds, 10);
  EXPECT_EQ(view.texts.folds, "10");

  for (OptionControl toggle : {OptionControl::Winnow, OptionControl::Subsets, OptionControl::FuzzyThresholds,
                               OptionControl::IgnoreCosts}) {
    ClickOption(toggle, o, view);
  }
  EXPECT_TRUE(o.Winnow && o.Subsets && o.FuzzyThresholds && o.IgnoreCosts);
  EXPECT_TRUE(view.winnow && view.subsets && view.fuzzy && view.ignore_costs);
  EXPECT_EQ(view.texts.min_cases, "7");
}

// The Defaults button resets the other options checked here but leaves the folds at 7, a number
// that is neither the 10 a click sets nor the 1 of a dialog accepted without cross-validation.
TEST(OptionsDialog, DefaultsKeepFolds) {
  ConstructionOptions o = OpenOptions();
  o.Folds = 7;
  o.CrossValidate = false;
  OptionsDialogView view = ShowOptions(o);
  // This text has not been accepted yet. Defaults must overwrite it, or accepting the dialog would
  // bring 90 back.
  view.texts.pruning_cf = "90";
  ClickOption(OptionControl::Defaults, o, view);
  EXPECT_EQ(o.Folds, 7);
  EXPECT_FALSE(o.RuleSets || o.Boost || view.rulesets || view.boost);
  EXPECT_EQ(o.PruneCF, 0.25f);
  EXPECT_EQ(view.texts.pruning_cf, "25 ");
}

}  // namespace
}  // namespace trevik
