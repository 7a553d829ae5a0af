// A whole construction job on fuzzed files: the input holds the names file,
// then (after each file marker) the data, test and costs files and a
// settings line. Its first byte chooses the options, so every kind of run is
// reached: rules, boosting, winnowing, subsets, soft thresholds, sampling
// and cross-validation; a settings line that reads replaces them, so odd
// option values are tried too.
#include <algorithm>

#include "app/settings_file.h"
#include "fuzz_support.h"
#include "run/job.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace trevik;
  if (size == 0) return 0;
  const uint8_t bits = data[0];
  std::vector<std::string> files = fuzz::SplitInput(data + 1, size - 1, 5);
  const char* const names[] = {"t.names", "t.data", "t.test", "t.costs"};
  for (size_t i = 0; i < 4; ++i) {
    // An empty piece is a missing file (the names and data files are needed).
    if (files[i].empty() && i >= 2) {
      fuzz::RemoveScratchFile(names[i]);
    } else {
      fuzz::WriteScratchFile(names[i], files[i]);
    }
  }
  ConstructionOptions options;
  options.RuleSets = bits & 1;
  options.Boost = bits & 2;
  options.Trials = 3;
  options.Winnow = bits & 4;
  options.Subsets = bits & 8;
  options.FuzzyThresholds = bits & 16;
  options.CrossValidate = (bits & 0xE0) == 0x20;
  options.Folds = 3;
  options.SampleFraction = (bits & 0xE0) == 0x40 ? 0.5f : 0;
  options.UtilityBands = (bits & 0xE0) == 0x60 && options.RuleSets ? 3 : 0;
  options.MinCases = (bits & 0xE0) == 0x80 ? 1 : 2;
  options.PruneCF = (bits & 0xE0) == 0xA0 ? 0.9f : 0.25f;
  options.LockSample = true;
  options.SampleSeed = 7;
  if (ParseSettings(files[4], options)) {
    // Bounded so that one input stays quick; the readers of the settings
    // line are fuzzed on their own.
    options.Trials = std::min(std::max(options.Trials, -2), 12);
    options.Folds = std::min(std::max(options.Folds, -2), 12);
    options.LockSample = true;
  }

  JobState job;
  SilentProgress progress;
  RunConstructionJob(job, progress, options, fuzz::ScratchFolder(), "t");
  // Nothing is held after the job, however it ended.
  if (job.problem.CaseCount != 0 || job.problem.AttributeCount != 0 || !job.problem.cases.empty() ||
      job.classifiers.last_built != -1 || job.InJob()) {
    std::abort();
  }
  return 0;
}
