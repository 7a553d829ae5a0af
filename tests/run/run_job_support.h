// Whole construction jobs on small data sets written into a temporary folder,
// a Progress that lets a test look at the job at each stage, and readers for
// the parts of a report that the tests of boosting, costs and folds compare.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "run/job_state.h"
#include "run/progress.h"

namespace trevik::testing {

// Files of a data set FileStem "t"; an empty text writes no file.
struct DataSetFiles {
  std::string names, data, test = "", costs = "";
};

// Calls `on_stage` with the job at every SetStage, before the stage runs.
class ProbeProgress : public SilentProgress {
 public:
  ProbeProgress(JobState& job, std::function<void(JobState&, int)> on_stage)
      : job_(job), on_stage_(std::move(on_stage)) {}
  void SetStage(int stage) override {
    SilentProgress::SetStage(stage);
    if (on_stage_) on_stage_(job_, stage);
  }

 private:
  JobState& job_;
  std::function<void(JobState&, int)> on_stage_;
};

struct JobRun {
  JobOutcome outcome = JobOutcome::Failed;
  std::string body;             // FileStem.out after its header
  std::string folder;           // where the data set and the files of the run are
  ConstructionOptions options;  // the job's options when it ended
};

// Writes the files into a fresh folder and runs a whole construction job.
JobRun RunJobOn(const DataSetFiles& files, const ConstructionOptions& options,
                std::function<void(JobState&, int)> on_stage = nullptr);

// A job state as the construction job has it just before building: names
// and training cases read, the report open in memory, the tables allocated,
// classifier files going to `folder`/t.
std::unique_ptr<JobState> PrepareJob(const std::string& names, const std::string& data,
                                     const ConstructionOptions& options, const std::string& folder);

// Names and cases of two continuous attributes x, y and classes a, b: a
// below the diagonal x + y = 100, b above, with every case whose number
// hits `noise` given the other class.
extern const char* const DiagonalNames;
std::string DiagonalCases(int n, int noise);

// "1a 7b" -> "1,a\n7,b\n": a case per word, the last character its class.
std::string OneAttributeCases(const std::string& words);

int CountOf(const std::string& text, const std::string& what);

// The figures of the evaluation block that follows `heading` in `body`: one
// row per trial (size, errors) and the boost row's errors (-1 when none);
// `marked` is the row ending in "   <<".
struct EvaluationRows {
  std::vector<int> sizes, errors;
  int boost_errors = -1;
  int marked_errors = -1;
  std::vector<double> costs;  // per trial row, then the boost row; empty without costs
};
EvaluationRows ReadEvaluationRows(const std::string& body, size_t heading);

// The confusion matrix printed after position `from`: [real][predicted],
// classes 1 .. classes (row and column 0 unused); empty when there is none.
std::vector<std::vector<int>> ReadConfusionMatrix(const std::string& body, size_t from, int classes);

}  // namespace trevik::testing
