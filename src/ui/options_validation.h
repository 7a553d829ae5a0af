// The options dialog's logic without its window: the texts and states of
// its controls, the effect of each click, and the OK validation over the
// texts typed, against the ranges of app/option_ranges.h.
#pragma once

#include <string>
#include <vector>

#include "app/option_ranges.h"
#include "model/options.h"

namespace trevik {

// The texts of the dialog's edit fields.
struct OptionFieldTexts {
  std::string bands;       // utility bands (19)
  std::string trials;      // boosting trials (5)
  std::string sample;      // sample percent (13)
  std::string folds;       // cross-validation folds (11)
  std::string pruning_cf;  // pruning CF percent (8)
  std::string min_cases;   // minimum cases (9)
};

// Controls of the dialog by their resource identifiers.
enum class OptionControl {
  RuleSets = 3,
  Boost = 4,
  Subsets = 6,
  FuzzyThresholds = 7,
  CrossValidate = 10,
  UseSample = 12,
  LockSample = 14,
  IgnoreCosts = 15,
  Defaults = 16,
  SortByUtility = 18,
  Winnow = 20,
};

// What the dialog shows: field texts, check marks, and which of the
// controls that can be disabled are enabled (all others always are).
struct OptionsDialogView {
  OptionFieldTexts texts;
  bool winnow = false, rulesets = false, sort_by_utility = false, boost = false, subsets = false;
  bool cross_validate = false, use_sample = false, lock_sample = false, ignore_costs = false, fuzzy = false;
  bool sort_by_utility_enabled = false, bands_enabled = false, trials_enabled = false;
  bool folds_enabled = false, sample_enabled = false, lock_sample_enabled = false;
};

// The dialog as it opens (and after Defaults). UtilityBands is cleared
// unless RuleSets is on.
OptionsDialogView ShowOptions(ConstructionOptions& options);

// A click on a check box or Defaults: changes `options` at once and updates
// the check marks, enabling and the field texts the click touches; the
// other fields keep what the user typed.
void ClickOption(OptionControl control, ConstructionOptions& options, OptionsDialogView& view);

// OK: reads the fields in the dialog's order into `options`, replacing an
// out-of-range value by its default, and returns the out-of-range messages
// in order. A bands, trials, minimum or folds field without a number leaves
// the option as it is (and checks it); an empty pruning CF or sample field
// keeps the value the option had when the dialog opened (`at_open`).
std::vector<std::string> AcceptOptions(const OptionFieldTexts& texts, const ConstructionOptions& at_open,
                                       ConstructionOptions& options);

}  // namespace trevik
