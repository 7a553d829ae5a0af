// The case reader: fuzzed case files against the fixed names model, as
// training data (with and without a sample and its hold-out pass), as test
// data and as cross-reference cases that keep unknown classes.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace trevik;
  if (size == 0) return 0;
  // The first byte chooses how the file is read.
  const uint8_t mode = data[0];
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::unique_ptr<JobState> job = fuzz::NewJob((mode & 1) == 0);
  if (!fuzz::ReadNames(*job, fuzz::FixedNames)) std::abort();
  job->options.SampleFraction = (mode & 2) ? 0.5f : 0;
  job->options.SampleSeed = mode >> 4;
  const bool training = (mode & 4) == 0;
  const bool keep_unknown = (mode & 8) != 0;
  if (!fuzz::ReadData(*job, text, training, keep_unknown)) return 0;
  fuzz::CheckCases(*job);
  if (training && job->options.SampleFraction != 0) {
    job->problem.FreeCases();
    if (fuzz::ReadData(*job, text, false, false)) fuzz::CheckCases(*job);
  }
  return 0;
}
