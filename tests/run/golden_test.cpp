// Whole runs on real data sets compared with saved reports and classifier
// files: a change meant only to make the engine faster must leave every byte
// of them alone (apart from the run's date and time).
//
// When a change is meant to alter results, regenerate the saved files with
// TREVIK_UPDATE_GOLDEN=1 ./golden_test and review the diff before committing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/large_stack.h"
#include "run/job.h"
#include "support/test_support.h"
#include "support/tree_support.h"
#include "tree/continuous.h"
#include "tree/value_order.h"

namespace trevik {
namespace {

namespace fs = std::filesystem;
using testing::WithoutDates;

struct GoldenRun {
  const char* stem;
  const char* tag;  // names the saved files: STEM.TAG.out, STEM.TAG.tree / .rules
  void (*set)(ConstructionOptions&);
  const char* costs;   // FileStem.costs to add to the data set, or nullptr
  int threads = 1;     // helper threads may never change a byte
  bool plain = false;  // the plain algorithms instead of the fast paths
};

std::ostream& operator<<(std::ostream& out, const GoldenRun& run) {
  return out << run.stem << "." << run.tag << " threads " << run.threads;
}

void Default(ConstructionOptions&) {}
void Fuzzy(ConstructionOptions& o) { o.FuzzyThresholds = true; }
void Subsets(ConstructionOptions& o) { o.Subsets = true; }
void Rules(ConstructionOptions& o) { o.RuleSets = true; }
void Bands(ConstructionOptions& o) {
  o.RuleSets = true;
  o.UtilityBands = 5;
}
void Boost(ConstructionOptions& o) {
  o.Boost = true;
  o.Trials = 10;
}
void BoostRules(ConstructionOptions& o) {
  Boost(o);
  o.RuleSets = true;
}
void Winnow(ConstructionOptions& o) { o.Winnow = true; }
// The folds and the sample are drawn from the seed, so it is locked.
void CrossValidate(ConstructionOptions& o) {
  o.CrossValidate = true;
  o.Folds = 10;
  o.SampleSeed = 1;
  o.LockSample = true;
}
void CrossValidateBoost(ConstructionOptions& o) {
  CrossValidate(o);
  Boost(o);
}
void CrossValidateRules(ConstructionOptions& o) {
  CrossValidate(o);
  o.RuleSets = true;
}
void CrossValidateBoostRules(ConstructionOptions& o) {
  CrossValidateBoost(o);
  o.RuleSets = true;
}
// Rules vote with weights in thousandths: on this data set some hold-out
// votes tie, and the draws of the generator settle them.
void CrossValidateBoost4Rules(ConstructionOptions& o) {
  CrossValidateBoostRules(o);
  o.Trials = 4;
}
void Sample(ConstructionOptions& o) {
  o.SampleFraction = 0.5f;
  o.SampleSeed = 7;
  o.LockSample = true;
}
void Mixed(ConstructionOptions& o) {
  o.Subsets = true;
  o.FuzzyThresholds = true;
  o.PruneCF = 0.1f;
  o.MinCases = 5;
}

struct OptionSet {
  const char* tag;
  void (*set)(ConstructionOptions&);
};

const OptionSet OptionSets[] = {
    {"default", Default},
    {"fuzzy", Fuzzy},
    {"subsets", Subsets},
    {"rules", Rules},
    {"bands5", Bands},
    {"boost10", Boost},
    {"boost10-rules", BoostRules},
    {"winnow", Winnow},
    {"xval10", CrossValidate},
    {"xval10-boost10", CrossValidateBoost},
    {"xval10-rules", CrossValidateRules},
    {"xval10-boost10-rules", CrossValidateBoostRules},
    {"sample50", Sample},
    {"subsets-fuzzy-cf10-min5", Mixed},
};

std::vector<GoldenRun> Runs() {
  std::vector<GoldenRun> runs;
  // Continuous only; continuous with six classes; ordered discrete with
  // unknown values and a label; discrete with N/A and nineteen classes.
  for (const char* stem : {"pima", "glass", "breastcancer", "soybean"}) {
    for (const OptionSet& o : OptionSets) runs.push_back({stem, o.tag, o.set, nullptr});
  }
  // Costs make every weight fractional and change the class choice.
  runs.push_back({"pima", "costs", Default, "pos, neg: 3\nneg, pos: 0.5\n"});
  runs.push_back({"pima", "costs-boost10", Boost, "pos, neg: 3\nneg, pos: 0.5\n"});
  runs.push_back({"breastcancer", "costs-rules", Rules, "benign, malignant: 4\n"});
  runs.push_back({"pima", "costs-xval10-boost10", CrossValidateBoost, "pos, neg: 3\nneg, pos: 0.5\n"});
  runs.push_back({"breastcancer", "costs-xval10-rules", CrossValidateRules, "benign, malignant: 4\n"});
  runs.push_back({"housevotes", "xval10-boost4-rules", CrossValidateBoost4Rules, nullptr});
  // Many cases with many tied values: the sorts do most of the work.
  runs.push_back({"letter", "default", Default, nullptr});
  // Nodes this large have their scans run beside the sorts with threads.
  runs.push_back({"letter", "default", Default, nullptr, 4});
  // With threads the folds are built side by side, each on its own copy of
  // the cases, and written in fold order with the draws of a run in sequence.
  const size_t single = runs.size();
  for (size_t k = 0; k < single; ++k) {
    if (std::string(runs[k].tag).find("xval") == std::string::npos) continue;
    GoldenRun threaded = runs[k];
    threaded.threads = 4;
    runs.push_back(threaded);
  }
  // More threads than folds: some folds get one thread more than others.
  runs.push_back({"pima", "costs-xval10-boost10", CrossValidateBoost, "pos, neg: 3\nneg, pos: 0.5\n", 13});
  return runs;
}

std::string GoldenFolder() { return std::string(TREVIK_SOURCE_DIR) + "/tests/data/golden"; }

class GoldenTest : public ::testing::TestWithParam<GoldenRun> {};

// Builds in a fresh copy of the data set; returns the folder.
std::string BuildInCopy(const GoldenRun& run) {
  const std::string folder = testing::CopyDataSet(run.stem);
  if (run.costs != nullptr) testing::WriteFile(folder, std::string(run.stem) + ".costs", run.costs);

  ConstructionOptions options;
  run.set(options);
  options.Threads = run.threads;
  options.PlainEngine = run.plain;
  JobState job;
  SilentProgress progress;
  JobOutcome outcome = JobOutcome::Failed;
  RunWithLargeStack([&] { outcome = RunConstructionJob(job, progress, options, folder, run.stem); });
  EXPECT_EQ(outcome, JobOutcome::Completed);
  return folder;
}

TEST_P(GoldenTest, SameReportAndClassifier) {
  const GoldenRun& run = GetParam();
  const std::string folder = BuildInCopy(run);
  if (::testing::Test::HasFailure()) return;

  const bool update = std::getenv("TREVIK_UPDATE_GOLDEN") != nullptr && run.threads == 1;
  const std::string saved = GoldenFolder() + "/" + run.stem + "." + run.tag;
  for (const char* ext : {".out", ".tree", ".rules"}) {
    SCOPED_TRACE(ext);
    const std::string made_path = folder + "/" + run.stem + ext;
    const bool made = fs::exists(made_path);
    if (update) {
      fs::remove(saved + ext);
      if (made) fs::copy_file(made_path, saved + ext);
      continue;
    }
    ASSERT_EQ(made, fs::exists(saved + ext));
    if (made) {
      EXPECT_EQ(WithoutDates(testing::ReadFile(made_path)), WithoutDates(testing::ReadFile(saved + ext)));
    }
  }
  fs::remove_all(folder);
}

// Boosting re-weights the cases, so every sum of weights depends on the
// case order the sorts leave; with helper threads it must be the same.
// Every fast path gives what the plain algorithms beside it give, on every
// data set of the repository with every option set.
std::vector<GoldenRun> PlainRuns() {
  std::vector<GoldenRun> runs;
  for (const char* stem :
       {"breastcancer", "glass", "housevotes", "iris", "letter", "pima", "soybean", "zoo"}) {
    for (const OptionSet& o : OptionSets) runs.push_back({stem, o.tag, o.set, nullptr});
  }
  return runs;
}

class PlainEngineTest : public ::testing::TestWithParam<GoldenRun> {};

TEST_P(PlainEngineTest, SameReportAndClassifierAsTheFastPaths) {
  GoldenRun run = GetParam();
  const std::string fast = BuildInCopy(run);
  run.plain = true;
  const std::string plain = BuildInCopy(run);
  if (::testing::Test::HasFailure()) return;
  for (const char* ext : {".out", ".tree", ".rules"}) {
    SCOPED_TRACE(ext);
    const std::string made = std::string("/") + run.stem + ext;
    ASSERT_EQ(fs::exists(fast + made), fs::exists(plain + made));
    if (fs::exists(fast + made)) {
      EXPECT_EQ(WithoutDates(testing::ReadFile(fast + made)), WithoutDates(testing::ReadFile(plain + made)));
    }
  }
  fs::remove_all(fast);
  fs::remove_all(plain);
}

INSTANTIATE_TEST_SUITE_P(Datasets, PlainEngineTest, ::testing::ValuesIn(PlainRuns()), [](const auto& info) {
  std::string name = std::string(info.param.stem) + "_" + info.param.tag;
  for (char& c : name) {
    if (c == '-') c = '_';
  }
  return name;
});

TEST(GoldenThreads, BoostingIsTheSameWithHelperThreads) {
  void (*boost3)(ConstructionOptions&) = [](ConstructionOptions& o) {
    o.Boost = true;
    o.Trials = 3;
  };
  const std::string one = BuildInCopy({"letter", "boost3", boost3, nullptr, 1});
  const std::string four = BuildInCopy({"letter", "boost3", boost3, nullptr, 4});
  for (const char* file : {"/letter.out", "/letter.tree"}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(WithoutDates(testing::ReadFile(four + file)), WithoutDates(testing::ReadFile(one + file)));
  }
  fs::remove_all(one);
  fs::remove_all(four);
}

// A data set large enough for the helper threads' work on discrete
// attributes and on grouping a node's cases: tied continuous values,
// discrete and ordered attributes, unknown and N/A values (of a continuous
// attribute too).
std::string WriteMixedSet(int cases) {
  const std::string folder = testing::MakeTempFolder("mixed");
  std::string names = "a, b, c.\n\nx1: continuous.\nx2: continuous.\nx3: continuous.\n";
  names += "d1: p, q.\nd2: p, q, r, s, t.\nd3: [ordered] lo, mid, hi, top.\nd4: u, v, w, x, y, z.\n";
  std::string data;
  unsigned state = 12345;
  auto next = [&state](unsigned n) {
    state = state * 1103515245u + 12345u;
    return (state >> 8) % n;
  };
  const char* d2[] = {"p", "q", "r", "s", "t"};
  const char* d3[] = {"lo", "mid", "hi", "top"};
  const char* d4[] = {"u", "v", "w", "x", "y", "z"};
  for (int i = 0; i < cases; ++i) {
    const int x1 = next(40), x2 = next(1000), x3 = next(7);
    const int v1 = next(2), v2 = next(5), v3 = next(4), v4 = next(6);
    int k = (x1 > 20) + (v2 == 1 || v2 == 3) + (v3 >= 2 && x3 < 3);
    if (next(20) == 0) k = next(3);
    auto item = [&](const std::string& text) { return next(50) == 0 ? std::string("?") : text; };
    data += item(std::to_string(x1)) + "," + item(next(80) == 0 ? "N/A" : std::to_string(x2 / 10.0)) + "," +
            item(std::to_string(x3)) + ",";
    data += item(v1 ? "q" : "p") + "," + item(next(60) == 0 ? "N/A" : d2[v2]) + "," + item(d3[v3]) + "," +
            item(d4[v4]) + "," + "abc"[std::min(k, 2)] + "\n";
  }
  testing::WriteFile(folder, "mixed.names", names);
  testing::WriteFile(folder, "mixed.data", data);
  return folder;
}

// Tallies of discrete attributes made side by side, and the outcomes of a
// large node's test found in pieces on helper threads, leave every byte
// alone.
TEST(GoldenThreads, DiscreteScoringAndGroupingAreTheSameWithHelperThreads) {
  const std::string folder = WriteMixedSet(70000);
  for (const bool subsets : {false, true}) {
    std::string files[2];
    for (const int threads : {1, 4}) {
      ConstructionOptions options;
      options.Boost = true;
      options.Trials = 3;
      options.Subsets = subsets;
      options.Threads = threads;
      JobState job;
      SilentProgress progress;
      JobOutcome outcome = JobOutcome::Failed;
      RunWithLargeStack([&] { outcome = RunConstructionJob(job, progress, options, folder, "mixed"); });
      ASSERT_EQ(outcome, JobOutcome::Completed);
      files[threads > 1] =
          WithoutDates(testing::ReadFile(folder + "/mixed.out") + testing::ReadFile(folder + "/mixed.tree"));
    }
    SCOPED_TRACE(subsets ? "subsets" : "values");
    EXPECT_NE(files[0].find("d2"), std::string::npos);  // the discrete attributes take part
    EXPECT_EQ(files[1], files[0]);
  }
  fs::remove_all(folder);
}

// The repository's data sets have no continuous attribute with unknown or
// N/A values: cases that go down every branch, and continuous values
// missing at every node, come from a generated set, with every option set.
class PlainEngineMixedTest : public ::testing::TestWithParam<OptionSet> {};

TEST_P(PlainEngineMixedTest, SameReportAndClassifierAsTheFastPaths) {
  const std::string folder = WriteMixedSet(3000);
  std::string files[2];
  for (const bool plain : {false, true}) {
    ConstructionOptions options;
    GetParam().set(options);
    options.PlainEngine = plain;
    JobState job;
    SilentProgress progress;
    JobOutcome outcome = JobOutcome::Failed;
    RunWithLargeStack([&] { outcome = RunConstructionJob(job, progress, options, folder, "mixed"); });
    ASSERT_EQ(outcome, JobOutcome::Completed);
    files[plain] = WithoutDates(testing::ReadFile(folder + "/mixed.out"));
    for (const char* ext : {".tree", ".rules"}) {
      if (fs::exists(folder + "/mixed" + ext)) {
        files[plain] += WithoutDates(testing::ReadFile(folder + "/mixed" + ext));
        fs::remove(folder + "/mixed" + ext);
      }
    }
  }
  EXPECT_NE(files[0].find("x1"), std::string::npos);  // a continuous attribute is tested
  EXPECT_EQ(files[0], files[1]);
  fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Options, PlainEngineMixedTest, ::testing::ValuesIn(OptionSets),
                         [](const auto& info) {
                           std::string name = info.param.tag;
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

INSTANTIATE_TEST_SUITE_P(Datasets, GoldenTest, ::testing::ValuesIn(Runs()), [](const auto& info) {
  std::string name = std::string(info.param.stem) + "_" + info.param.tag;
  if (info.param.threads > 1) name += "_threads" + std::to_string(info.param.threads);
  for (char& c : name) {
    if (c == '-') c = '_';
  }
  return name;
});

// Later float sums depend on the order of equal values: every sort must
// leave them in case-number order, as the plain sort does, for every number
// of threads, also more than the machine has cores for (the threads then
// sleep at once instead of watching for work).
TEST(SortByValue, SameCaseOrderAsPlainSortForAnyThreadCount) {
  struct Row {
    const char* what;
    int cases;
    int distinct;  // values drawn from this many (0: nearly all different; -1, -2: see below)
    int att;       // 1 the value, -1 the case weight
  };
  const Row rows[] = {
      {"nearly all different", 30000, 0, 1},
      {"many ties", 60000, 7, 1},
      {"some ties", 60000, 4000, 1},
      {"signed zeros", 20000, 4, 1},
      {"weights", 40000, 50, -1},
      {"three cases", 3, 3, 1},
      {"a few ties", 8000, 1 << 21, 1},
      // Long ranges, handed out in parts: guided (by wide digits), then too
      // long to guide; the last two leave one side of the first partitions
      // free of equal values.
      {"ties in a long range", 100000, 1 << 21, 1},
      {"ties in a longer range", 200000, 1 << 22, 1},
      {"ties only above the rest", 100000, -1, 1},
      {"ties only below the rest", 100000, -2, 1},
  };
  for (const Row& row : rows) {
    std::vector<testing::TreeCase> cases;
    uint32_t seed = 12345;
    for (int i = 0; i < row.cases; ++i) {
      seed = seed * 1103515245u + 12345u;
      const uint32_t draw = seed >> 8;
      float x = row.distinct == 0 ? static_cast<float>(draw) / 4096.0f
                                  : static_cast<float>(draw % static_cast<uint32_t>(row.distinct)) - 3;
      // All different but for a twentieth at the top (-1) or the bottom (-2),
      // drawn from fewer values.
      if (row.distinct < 0) {
        const float tied = (row.distinct == -1 ? 1e7f : -1e7f) + static_cast<float>(draw % (1 << 14));
        x = draw % 20 == 0 ? tied : static_cast<float>(i * 7919 % row.cases);
      }
      if (row.distinct == 4) {
        const float signed_zeros[] = {0.0f, -0.0f, 1.0f, -1.0f};  // 0 and -0 are equal to the sort
        x = signed_zeros[draw % 4];
      }
      const float weight = row.att < 0 ? static_cast<float>(draw % 50) / 8 : 1.0f;
      cases.push_back({1 + static_cast<int>(draw % 2), {testing::X(x)}, weight});
    }
    std::unique_ptr<testing::TreeState> job = testing::MakeTreeState(2, {{"x"}}, cases);
    for (int i = 0; i < row.cases; ++i) CaseWeight(job->problem.cases[i]) = cases[i].weight;
    // A range inside the array, as at a node.
    const int first = row.cases > 100 ? 37 : 0;
    const int last = row.cases > 100 ? row.cases - 20 : row.cases - 1;
    // At a node the cases stand in no order of their numbers.
    std::shuffle(job->problem.cases.begin() + first, job->problem.cases.begin() + last + 1, std::mt19937(7));
    std::vector<Case> expected = job->problem.cases;
    PlainSortByValue(expected, first, last, row.att);
    const std::vector<Case> before = job->problem.cases;
    for (int threads : {1, 3, 8}) {
      SCOPED_TRACE(std::string(row.what) + ", threads " + std::to_string(threads));
      job->problem.cases = before;
      job->options.Threads = threads;
      SortByValue(job->Grow(), first, last, row.att);
      EXPECT_TRUE(job->problem.cases == expected);
    }
  }
}

// Ranges of two and three keys are finished without partitions: every
// pattern of below, equal and above the middle key, an infinity among them.
TEST(SortByValue, ShortRangesInEveryPatternAsPlainSort) {
  const float values[] = {0.0f, 1.0f, 2.0f, std::numeric_limits<float>::infinity()};
  for (int length = 2; length <= 3; ++length) {
    const int patterns = length == 2 ? 16 : 64;
    for (int pattern = 0; pattern < patterns; ++pattern) {
      std::vector<testing::TreeCase> cases;
      for (int i = 0, rest = pattern; i < length; ++i, rest /= 4) {
        cases.push_back({1, {testing::X(values[rest % 4])}, 1.0f});
      }
      std::unique_ptr<testing::TreeState> job = testing::MakeTreeState(2, {{"x"}}, cases);
      std::vector<Case> expected = job->problem.cases;
      PlainSortByValue(expected, 0, length - 1, 1);
      SortByValue(job->Grow(), 0, length - 1, 1);
      EXPECT_TRUE(job->problem.cases == expected) << "length " << length << ", pattern " << pattern;
    }
  }
}

}  // namespace
}  // namespace trevik
