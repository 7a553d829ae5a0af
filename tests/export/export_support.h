// Saved classifiers of the repository's data sets for the export tests:
// a construction run in a scratch folder, then the classifier loaded back
// as prediction loads it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "classifier_file/load_classifier.h"
#include "export/exported_classifier.h"
#include "run/job_state.h"

namespace trevik::testing {

struct SavedRun {
  std::string folder;  // the data set's copy, with STEM.out and the classifier
  std::string stem;
  std::unique_ptr<JobState> job;  // the classifier loaded back
};

// Copies data set `name` (with `costs` as its costs file when not empty),
// builds with `options` and loads the classifier written.
SavedRun BuildAndLoad(const std::string& name, const ConstructionOptions& options,
                      const std::string& costs = "");

// Every trial of the loaded classifier.
ExportedClassifier AllTrials(const SavedRun& run);

// The names of the repository's data sets (the folders of datasets/).
std::vector<std::string> RepositoryDataSets();

}  // namespace trevik::testing
