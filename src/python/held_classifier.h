// A saved classifier held as the text of its files (FileStem.names, the
// classifier file and FileStem.costs), loaded for classifying the rows of a
// table: the Python module's fitted or loaded estimator.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/att_value.h"
#include "run/job_state.h"

namespace trevik {

// An error of the engine, with the engine's own message.
struct EngineError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// A file of the data set that is not there.
struct MissingFileError : EngineError {
  using EngineError::EngineError;
};

// The files a saved classifier of folder/stem is loaded from, as trevik-cli
// classify loads it: the names file, the classifier file written last and
// the costs file when the classifier was built with costs. Throws
// MissingFileError or EngineError with the loader's message when they hold
// no classifier; `warning` gets the loader's warning when the names file is
// newer than the classifier. Recurses as deep as a tree: to be run on a
// large stack.
std::map<std::string, std::string> ReadClassifierFiles(const std::string& folder, const std::string& stem,
                                                       std::string& warning);

class HeldClassifier {
 public:
  // Loads the classifier of `files` (".names", ".tree" or ".rules", and
  // ".costs" when it was built with costs) as the data set `stem`; throws
  // EngineError with the loader's message when they hold none.
  HeldClassifier(std::map<std::string, std::string> files, const std::string& stem);

  const std::map<std::string, std::string>& files() const { return files_; }
  const Problem& problem() const { return job_->problem; }
  bool rulesets() const { return job_->options.RuleSets; }
  int trials() const { return job_->options.Trials; }
  bool costs() const { return job_->costs.present(); }
  // The attributes whose values a case gives: neither defined by a formula,
  // nor ignored, nor the target attribute; in attribute order.
  const std::vector<int>& inputs() const { return inputs_; }

  // Classifies `rows` cases, row r given by the inputs().size() slots at
  // slots[r * inputs().size()] (timestamps as in a CaseTable), as
  // trevik-cli classify does the cases of a file: predicted[r] is the class
  // (1 ..) and probs[r * ClassCount ..] the class probabilities.
  void Classify(const AttValue* slots, int rows, int32_t* predicted, float* probs);
  // Trial `trial`'s tree or ruleset as the report prints it; EngineError
  // when the classifier has no such trial or is of the other kind.
  std::string TreeText(int trial);
  std::string RulesText(int trial);
  // Trials first .. last as trevik-cli export writes them: a Graphviz graph
  // of their trees (EngineError for a ruleset) or JSON.
  std::string Dot(int first, int last);
  std::string Json(int first, int last);

 private:
  std::string Export(bool json, int first, int last);

  std::mutex mutex_;  // classification works on the job's shared state
  std::map<std::string, std::string> files_;
  std::unique_ptr<JobState> job_;
  std::vector<int> inputs_;
};

}  // namespace trevik
