// Reading a case file: records per second and the memory the case store
// takes. The data set comes from TREVIK_BENCH_STEM (a path without extension),
// e.g. a synthetic set of 1,000,000 cases made by bench/run-bench.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "input/case_reader.h"
#include "input/names_reader.h"
#include "run/job_state.h"

namespace {

std::string BenchStem() {
  const char* stem = std::getenv("TREVIK_BENCH_STEM");
  return stem != nullptr ? stem : "";
}

void BM_ReadCases(benchmark::State& state) {
  const std::string stem = BenchStem();
  if (stem.empty()) {
    state.SkipWithError("set TREVIK_BENCH_STEM to a data set path without extension");
    return;
  }
  int64_t records = 0;
  for (auto _ : state) {
    trevik::JobState job;
    trevik::TextSource names;
    if (!names.OpenFile(stem + ".names")) {
      state.SkipWithError("cannot open the names file");
      return;
    }
    trevik::ReadNamesFile(job.problem, job.errors, names, job.job_year);
    trevik::TextSource data;
    if (!data.OpenFile(stem + ".data")) {
      state.SkipWithError("cannot open the data file");
      return;
    }
    trevik::ReadCases(job.Reading(), data, true, false);
    state.counters["cases"] = job.problem.CaseCount;
    state.counters["store_MB"] =
        4.0 * (job.problem.AttributeCount + 2) * job.problem.CaseCount / (1024.0 * 1024.0);
    records += job.problem.CaseCount;
    benchmark::DoNotOptimize(job.problem.cases.data());
  }
  state.SetItemsProcessed(records);  // shown as records per second
}
BENCHMARK(BM_ReadCases)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
