// The classifier file readers, text and binary: a fuzzed FileStem.tree or
// FileStem.rules (the first byte chooses) loaded against the fixed names
// model as prediction and cross-reference load it; a classifier that loads
// is then used as they use it: every fixed case classified, the classifier
// printed.
#include "classifier_file/load_classifier.h"
#include "fuzz_support.h"
#include "rules/ruleset_text.h"
#include "run/tree_text.h"
#include "tree/classify.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace trevik;
  if (size == 0) return 0;
  const bool rules = (data[0] & 1) != 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  static const bool prepared = [] {
    fuzz::WriteScratchFile("t.names", fuzz::FixedNames);
    fuzz::WriteScratchFile("t.costs", fuzz::FixedCosts);
    return true;
  }();
  (void)prepared;
  fuzz::RemoveScratchFile(rules ? "t.tree" : "t.rules");
  fuzz::WriteScratchFile(rules ? "t.rules" : "t.tree", bytes);

  std::unique_ptr<JobState> job = fuzz::NewJob(false);
  job->folder = fuzz::ScratchFolder();
  LoadResult loaded;
  try {
    loaded = LoadClassifier(job->ClassifierFile(), job->classifiers);
  } catch (const JobEnded&) {
    return 0;
  }
  if (!loaded.loaded) return 0;

  job->report.OpenInMemory();
  job->errors.output = &job->report;
  job->options.SampleFraction = 0;
  if (!fuzz::ReadData(*job, fuzz::FixedData, false, true)) return 0;
  AllocateClassifyTables(job->classify, job->problem.ClassCount, job->options.Boost);
  for (int i = 0; i < job->problem.CaseCount; ++i) {
    const int predicted = ClassifyCase(job->Vote(), job->problem.cases[i]);
    if (predicted < 0 || predicted > job->problem.ClassCount) std::abort();
  }
  for (int t = 0; t < job->options.Trials; ++t) {
    if (rules) {
      if (job->classifiers.rulesets[t] == nullptr) std::abort();
      WriteRuleSet(job->RuleTextOf(), *job->classifiers.rulesets[t], "Rules:");
    } else {
      if (job->classifiers.pruned[t] == nullptr) std::abort();
      WriteTree(*job, *job->classifiers.pruned[t], "Decision tree:");
    }
  }
  return 0;
}
