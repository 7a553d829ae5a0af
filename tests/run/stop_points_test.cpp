// A stop at any moment of a construction job: for every kind of run the job
// is stopped at each of its check points in turn. Every run must end as
// stopped, keep in its report exactly what the full run had written up to
// there, and leave the previous classifier file (unless the new one was
// already saved whole) and the folder as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "run/job.h"
#include "support/test_support.h"

namespace trevik {
namespace {

// Answers "stop" from the stop_at-th question on (0: never), and counts the
// questions.
class StopAtProgress : public SilentProgress {
 public:
  explicit StopAtProgress(long stop_at) : stop_at_(stop_at) {}
  bool StopRequested() override {
    ++questions_;
    return stop_at_ > 0 && questions_ >= stop_at_;
  }
  long questions() const { return questions_; }

 private:
  long stop_at_;
  long questions_ = 0;
};

const char* const NamesFile =
    "low, mid, high.\n"
    "x: continuous.\n"
    "y: continuous.\n"
    "colour: red, green, blue, grey.\n"
    "size: small, medium, large.\n"
    "noise: continuous.\n";

// Cases whose class follows x, y and colour with a little noise, some
// values unknown: trees of a few levels, several rules, boosting that goes
// on for its trials.
std::string MakeCases(int count, unsigned seed) {
  static const char* const ColourNames[] = {"red", "green", "blue", "grey"};
  static const char* const SizeNames[] = {"small", "medium", "large"};
  static const char* const ClassesText[] = {"low", "mid", "high"};
  std::string text;
  unsigned state = seed;
  auto next = [&state](unsigned n) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) % n;
  };
  for (int i = 0; i < count; ++i) {
    int x = static_cast<int>(next(100)), y = static_cast<int>(next(50));
    int colour = static_cast<int>(next(4)), size = static_cast<int>(next(3));
    int cls = x < 40 ? 0 : (y > 25 || colour == 2 ? 2 : 1);
    if (next(10) == 0) cls = static_cast<int>(next(3));
    text += (next(15) == 0 ? std::string("?") : std::to_string(x)) + "," + std::to_string(y) + "," +
            (next(20) == 0 ? "?" : ColourNames[colour]) + "," + SizeNames[size] + "," +
            std::to_string(next(1000)) + "," + ClassesText[cls] + "\n";
  }
  return text;
}

struct RunKind {
  const char* name;
  void (*set)(ConstructionOptions&);
  bool costs = false;
};

void PrintTo(const RunKind& kind, std::ostream* out) { *out << kind.name; }

// The report without its date line, which differs between runs.
std::string WithoutDate(const std::string& report) {
  size_t start = report.find('\t');
  size_t end = report.find('\n', start);
  std::string body = start == std::string::npos || end == std::string::npos ? report : report.substr(end + 1);
  // The run's time differs between runs too (by a tenth of a second on a
  // loaded machine).
  for (size_t line = 0; line < body.size();) {
    const size_t next = body.find('\n', line);
    const size_t stop = next == std::string::npos ? body.size() : next + 1;
    if (body.compare(line, 5, "Time:") == 0) {
      body.erase(line, stop - line);
    } else {
      line = stop;
    }
  }
  return body;
}

class StopPoints : public ::testing::TestWithParam<RunKind> {
 protected:
  void SetUp() override {
    folder_ = testing::MakeTempFolder("stop-points");
    testing::WriteFile(folder_, "t.names", NamesFile);
    testing::WriteFile(folder_, "t.data", MakeCases(60, 7));
    testing::WriteFile(folder_, "t.test", MakeCases(20, 11));
    if (GetParam().costs) testing::WriteFile(folder_, "t.costs", "high, low: 5\nlow, high: 3\nmid, low: 2\n");
    options_.LockSample = true;
    options_.SampleSeed = 5;
    GetParam().set(options_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Runs the job with a stop at question `stop_at`; the report as written.
  JobOutcome Run(long stop_at, long& questions, std::string& report) {
    JobState job;
    StopAtProgress progress(stop_at);
    JobOutcome outcome = RunConstructionJob(job, progress, options_, folder_, "t");
    questions = progress.questions();
    report = testing::ReadFile(folder_ + "/t.out");
    classifier_saved_ = job.classifier_saved;
    EXPECT_EQ(job.problem.CaseCount, 0);
    EXPECT_TRUE(job.problem.cases.empty());
    EXPECT_FALSE(job.InJob());
    return outcome;
  }

  std::string folder_;
  ConstructionOptions options_;
  std::string classifier_saved_;  // of the last Run
};

TEST_P(StopPoints, EveryStopEndsCleanlyWithAPrefixOfTheReport) {
  const std::string extension = options_.RuleSets ? "t.rules" : "t.tree";
  long total = 0;
  std::string full;
  ASSERT_EQ(Run(0, total, full), JobOutcome::Completed);
  ASSERT_GT(total, 10);
  RecordProperty("check_points", static_cast<int>(total));
  const std::string full_body = WithoutDate(full);
  // Cross-validation saves no classifier.
  const std::string full_classifier = testing::ReadFile(folder_ + "/" + extension);
  ASSERT_EQ(full_classifier.empty(), options_.CrossValidate);

  // Each stopped run starts from the previous run's classifier, which must
  // survive it byte for byte; the folder gains no file of its own.
  const std::string previous = "previous classifier\n";
  testing::WriteFile(folder_, extension, previous);
  int files_before = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) files_before += entry.exists();
  size_t reached = 0;  // the report of a later stop holds at least as much
  for (long k = 1; k <= total; ++k) {
    SCOPED_TRACE("stop at question " + std::to_string(k) + " of " + std::to_string(total));
    long questions = 0;
    std::string report;
    ASSERT_EQ(Run(k, questions, report), JobOutcome::Stopped);
    // The check that stops is the last one made.
    ASSERT_LE(questions, k + 1);
    const std::string body = WithoutDate(report);
    ASSERT_LE(body.size(), full_body.size());
    ASSERT_EQ(body, full_body.substr(0, body.size()));
    ASSERT_GE(body.size(), reached);
    reached = body.size();
    // The classifier is saved whole before the evaluation starts: a stop
    // before that keeps the previous file, a stop after it has the new one.
    const bool saved = body.find("\n\nEvaluation on training data") != std::string::npos;
    ASSERT_EQ(testing::ReadFile(folder_ + "/" + extension), saved ? full_classifier : previous);
    // And the job knows which, for the message of a stopped run.
    ASSERT_EQ(classifier_saved_, saved ? extension : "");
    testing::WriteFile(folder_, extension, previous);
    int files_after = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) files_after += entry.exists();
    ASSERT_EQ(files_after, files_before);
  }
  // Past the last check point the job completes again with the same classifier.
  long questions = 0;
  std::string report;
  EXPECT_EQ(Run(total + 1, questions, report), JobOutcome::Completed);
  EXPECT_EQ(WithoutDate(report), full_body);
  if (!options_.CrossValidate) {
    EXPECT_EQ(testing::ReadFile(folder_ + "/" + extension), full_classifier);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, StopPoints,
    ::testing::Values(
        RunKind{"tree", [](ConstructionOptions&) {}},
        RunKind{"rules", [](ConstructionOptions& o) { o.RuleSets = true; }},
        RunKind{"boost", [](ConstructionOptions& o) { o.Boost = true, o.Trials = 3; }},
        RunKind{"boost_rules_bands",
                [](ConstructionOptions& o) {
                  o.Boost = true, o.Trials = 3, o.RuleSets = true, o.UtilityBands = 3;
                }},
        RunKind{"winnow", [](ConstructionOptions& o) { o.Winnow = true; }},
        RunKind{"cross_validation", [](ConstructionOptions& o) { o.CrossValidate = true, o.Folds = 3; }},
        RunKind{"costs", [](ConstructionOptions& o) { o.RuleSets = true; }, true},
        RunKind{"subsets_fuzzy", [](ConstructionOptions& o) { o.Subsets = true, o.FuzzyThresholds = true; }},
        RunKind{"sample", [](ConstructionOptions& o) { o.SampleFraction = 0.5f; }}),
    [](const ::testing::TestParamInfo<RunKind>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace trevik
