// The costs reader: a fuzzed FileStem.costs against the fixed names model
// with its training cases held (so the weight factors and MinCases are
// worked out too), inside a job and outside one.
#include <cmath>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace trevik;
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (bool in_job : {true, false}) {
    std::unique_ptr<JobState> job = fuzz::NewJob(in_job);
    if (!fuzz::ReadNames(*job, fuzz::FixedNames)) std::abort();
    if (!fuzz::ReadData(*job, fuzz::FixedData, true, false)) std::abort();
    if (!fuzz::ReadCosts(*job, text)) continue;
    const int classes = job->problem.ClassCount;
    if (job->costs.present()) {
      if (static_cast<int>(job->costs.matrix.size()) <= classes) std::abort();
      for (int p = 1; p <= classes; ++p) {
        if (static_cast<int>(job->costs.matrix[p].size()) <= classes) std::abort();
        for (int r = 1; r <= classes; ++r) (void)job->costs.Cost(p, r);
      }
      if (static_cast<int>(job->costs.weight_factor.size()) <= classes) std::abort();
    }
    if (!std::isfinite(job->options.MinCases)) std::abort();
  }
  return 0;
}
