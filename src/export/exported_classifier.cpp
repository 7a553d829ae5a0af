/*
 * Gathers borrowed pointers to the problem, costs and chosen trials of a loaded job into the view
 * that the exporters read. Only the strings, flags and numbers are copied.
 */
#include "export/exported_classifier.h"

#include "run/job_state.h"

namespace trevik {

ExportedClassifier ExportedTrials(const JobState& job, const std::string& file, int first, int last) {
  ExportedClassifier classifier;
  classifier.problem = &job.problem;
  classifier.costs = &job.costs;
  classifier.stem = job.file_stem;
  classifier.rulesets = job.options.RuleSets;
  classifier.file = file;
  classifier.trial_count = job.options.Trials;
  // Both ends are included and index the job's trials directly, so the range must lie within them.
  // Either tree or ruleset is filled in, and the other stays null.
  for (int t = first; t <= last; ++t) {
    ExportedTrial trial;
    trial.trial = t;
    if (classifier.rulesets) {
      trial.ruleset = job.classifiers.rulesets[t].get();
    } else {
      trial.tree = job.classifiers.pruned[t].get();
    }
    classifier.trials.push_back(trial);
  }
  return classifier;
}

std::string TrialsHeldText(const std::string& file, int count) {
  return file + " holds " +
         (count == 1 ? std::string("trial 0 only") : "trials 0 .. " + std::to_string(count - 1));
}

}  // namespace trevik
