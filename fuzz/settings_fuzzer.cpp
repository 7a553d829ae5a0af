// The settings file: any text either leaves the options untouched or gives
// options in the ranges the rest of the program relies on, whose settings
// line reads back.
#include <cmath>
#include <cstdlib>

#include "app/settings_file.h"
#include "model/options.h"

namespace {

bool SameOptions(const trevik::ConstructionOptions& a, const trevik::ConstructionOptions& b) {
  return a.Winnow == b.Winnow && a.RuleSets == b.RuleSets && a.UtilityBands == b.UtilityBands &&
         a.Boost == b.Boost && a.Trials == b.Trials && a.Subsets == b.Subsets &&
         a.SampleFraction == b.SampleFraction && a.SampleSeed == b.SampleSeed &&
         a.LockSample == b.LockSample && a.CrossValidate == b.CrossValidate && a.Folds == b.Folds &&
         a.IgnoreCosts == b.IgnoreCosts && a.FuzzyThresholds == b.FuzzyThresholds && a.PruneCF == b.PruneCF &&
         a.MinCases == b.MinCases;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace trevik;
  const std::string text(reinterpret_cast<const char*>(data), size);
  ConstructionOptions options;
  const ConstructionOptions before = options;
  if (!ParseSettings(text, options)) {
    if (!SameOptions(options, before)) std::abort();
    return 0;
  }
  if (!(options.SampleFraction >= 0 && options.SampleFraction < 1)) std::abort();
  if (options.SampleSeed < 0 || options.SampleSeed > 1000000) std::abort();
  if (!std::isfinite(options.PruneCF) || !std::isfinite(options.MinCases)) std::abort();
  ConstructionOptions again;
  if (!ParseSettings(SettingsLine(options), again)) std::abort();
  return 0;
}
