// The engine's inner loops on a synthetic problem made in memory (20
// continuous and 5 discrete attributes, 4 classes, 2% unknown values, a
// tree-like class rule with 5% noise), at 10,000 and 100,000 cases:
// continuous scoring and the value sort, growing from a chosen root test,
// estimating a grown tree, forming and selecting rules, classifying.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>

#include "input/case_reader.h"
#include "input/item_reader.h"
#include "input/names_reader.h"
#include "rules/form_rules.h"
#include "rules/select_rules.h"
#include "run/evaluate.h"
#include "run/job_state.h"
#include "tree/classify.h"
#include "tree/continuous.h"
#include "tree/grow.h"
#include "tree/info.h"
#include "tree/prune.h"

namespace {

using trevik::JobState;

constexpr int Continuous = 20;
constexpr int Discrete = 5;

std::string NamesText() {
  std::string text = "k1, k2, k3, k4.\n";
  for (int a = 1; a <= Continuous; ++a) text += "c" + std::to_string(a) + ": continuous.\n";
  for (int a = 1; a <= Discrete; ++a) {
    text += "d" + std::to_string(a) + ":";
    for (int v = 1; v <= 2 + 2 * a; ++v) text += (v > 1 ? ", v" : " v") + std::to_string(v);
    text += ".\n";
  }
  return text;
}

// Cases of a fixed rule over c1, c4 (integers, many ties) and d2, with
// every value unknown with probability 0.02 and 5% of the classes changed.
std::string DataText(int cases, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> unit(0, 1);
  std::normal_distribution<double> normal(0, 10);
  std::poisson_distribution<int> poisson(12);
  std::string text;
  char number[32];
  for (int i = 0; i < cases; ++i) {
    double c[Continuous + 1];
    int d[Discrete + 1];
    for (int a = 1; a <= Continuous; ++a) c[a] = a % 5 == 4 ? poisson(random) : normal(random) + a;
    for (int a = 1; a <= Discrete; ++a) d[a] = 1 + static_cast<int>(unit(random) * (2 + 2 * a));
    int k = c[1] <= 1 ? (c[4] <= 11 ? 1 : 2) : (d[2] <= 3 ? 3 : (c[6] <= 6 ? 4 : 1));
    if (unit(random) < 0.05) k = 1 + (k + static_cast<int>(unit(random) * 3)) % 4;
    for (int a = 1; a <= Continuous; ++a) {
      std::snprintf(number, sizeof number, "%.6g,", c[a]);
      text += unit(random) < 0.02 ? "?," : number;
    }
    for (int a = 1; a <= Discrete; ++a) text += unit(random) < 0.02 ? "?," : "v" + std::to_string(d[a]) + ",";
    text += "k" + std::to_string(k) + "\n";
  }
  return text;
}

// A job holding the cases, with the construction tables allocated.
std::unique_ptr<JobState> MakeJob(int cases, bool rulesets = false) {
  auto job = std::make_unique<JobState>();
  // As inside a job: the reader then notes which attributes have unknown values.
  job->report.OpenInMemory();
  job->errors.output = &job->report;
  job->options.RuleSets = rulesets;
  trevik::TextSource names;
  names.OpenText(NamesText());
  trevik::ReadNamesFile(job->problem, job->errors, names, job->job_year);
  trevik::TextSource data;
  data.OpenText(DataText(cases, 1));
  trevik::ReadCases(job->Reading(), data, true, false);
  trevik::AllocateTreeTables(job->problem, job->tables, job->options);
  trevik::ResetCaseWeights(job->Grow());
  return job;
}

int LastCase(const JobState& job) { return job.problem.CaseCount - 1; }

void BM_EvaluateContinuous(benchmark::State& state) {
  auto job = MakeJob(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (int a = 1; a <= Continuous; ++a) trevik::EvaluateContinuous(job->Grow(), a, 0, LastCase(*job));
  }
  state.SetItemsProcessed(state.iterations() * Continuous * state.range(0));
}
BENCHMARK(BM_EvaluateContinuous)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SortByValue(benchmark::State& state) {
  auto job = MakeJob(static_cast<int>(state.range(0)));
  const int threads = static_cast<int>(state.range(1));
  job->options.Threads = threads;
  for (auto _ : state) {
    // Each sort starts from the order the one before left, as at a node.
    for (int a = 1; a <= Continuous; a += 5) trevik::SortByValue(job->Grow(), 0, LastCase(*job), a);
  }
  state.SetItemsProcessed(state.iterations() * 4 * state.range(0));
}
BENCHMARK(BM_SortByValue)
    ->Args({100000, 1})
    ->Args({1000000, 1})
    ->Args({1000000, 4})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Everything below a root test on c1: the recursion of DivideCases and
// GrowTree over the whole tree.
void BM_DivideCases(benchmark::State& state) {
  auto job = MakeJob(static_cast<int>(state.range(0)));
  trevik::EvaluateContinuous(job->Grow(), 1, 0, LastCase(*job));
  for (auto _ : state) {
    trevik::ResetCaseWeights(job->Grow());
    std::vector<float> freq(job->problem.ClassCount + 1, 0.0f);
    trevik::Tree root = trevik::NewLeaf(freq, 1, static_cast<float>(job->problem.CaseCount), 0);
    trevik::TallyClasses(job->Grow(), root->freq, 0, LastCase(*job));
    trevik::MakeThresholdTest(job->Grow(), *root, 1);
    trevik::DivideCases(job->Grow(), *root, 0, LastCase(*job), 0);
    benchmark::DoNotOptimize(root.get());
  }
}
BENCHMARK(BM_DivideCases)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Estimating (without changing) the errors of a grown tree.
void BM_PruneAndEstimate(benchmark::State& state) {
  auto job = MakeJob(static_cast<int>(state.range(0)));
  trevik::Tree tree;
  trevik::GrowTree(job->Grow(), 0, LastCase(*job), 0, tree);
  for (auto _ : state) {
    benchmark::DoNotOptimize(trevik::PruneAndEstimate(job->Grow(), *tree, 0, LastCase(*job), 0, 0));
  }
}
BENCHMARK(BM_PruneAndEstimate)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A job with a pruned tree, ready for rules.
std::unique_ptr<JobState> MakePrunedJob(int cases, trevik::Tree& pruned) {
  auto job = MakeJob(cases, true);
  trevik::Tree grown;
  trevik::GrowTree(job->Grow(), 0, LastCase(*job), 0, grown);
  pruned = trevik::CopyTree(*grown);
  trevik::SimplifyTree(job->Grow(), *pruned, true);
  return job;
}

// Rule extraction and simplification of every leaf's path.
void BM_FormCandidateRules(benchmark::State& state) {
  trevik::Tree pruned;
  auto job = MakePrunedJob(static_cast<int>(state.range(0)), pruned);
  for (auto _ : state) {
    trevik::RuleSet candidates = trevik::FormCandidateRules(job->Rules(), *pruned);
    benchmark::DoNotOptimize(candidates.RuleCount);
  }
  state.counters["leaves"] = trevik::TreeSize(*pruned);
}
BENCHMARK(BM_FormCandidateRules)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SelectRules(benchmark::State& state) {
  trevik::Tree pruned;
  auto job = MakePrunedJob(static_cast<int>(state.range(0)), pruned);
  const trevik::RuleSet candidates = trevik::FormCandidateRules(job->Rules(), *pruned);
  for (auto _ : state) {
    state.PauseTiming();
    trevik::RuleSet rules = candidates;
    state.ResumeTiming();
    trevik::SelectRules(job->Rules(), rules);
    benchmark::DoNotOptimize(rules.RuleCount);
  }
  state.counters["candidates"] = candidates.RuleCount;
}
BENCHMARK(BM_SelectRules)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Classifying the training cases with a pruned tree.
void BM_ClassifyByTree(benchmark::State& state) {
  trevik::Tree pruned;
  auto job = MakePrunedJob(static_cast<int>(state.range(0)), pruned);
  for (auto _ : state) {
    int sum = 0;
    for (int i = 0; i <= LastCase(*job); ++i)
      sum += trevik::ClassifyByTree(job->Classify(), job->problem.cases[i], pruned.get());
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ClassifyByTree)->Arg(100000)->Unit(benchmark::kMillisecond);

// Reading cases from memory (the item reader and number parsing, no disk).
void BM_ReadCasesInMemory(benchmark::State& state) {
  const std::string data = DataText(static_cast<int>(state.range(0)), 1);
  for (auto _ : state) {
    JobState job;
    job.report.OpenInMemory();
    job.errors.output = &job.report;
    trevik::TextSource names;
    names.OpenText(NamesText());
    trevik::ReadNamesFile(job.problem, job.errors, names, job.job_year);
    trevik::TextSource source;
    source.OpenText(data);
    trevik::ReadCases(job.Reading(), source, true, false);
    benchmark::DoNotOptimize(job.problem.cases.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_ReadCasesInMemory)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
