// The names file reader with implicit definitions: a fuzzed names file,
// optionally followed (after the file marker) by cases that exercise the
// compiled definitions. Read inside a job and outside one.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace trevik;
  std::vector<std::string> files = fuzz::SplitInput(data, size, 2);
  for (bool in_job : {true, false}) {
    std::unique_ptr<JobState> job = fuzz::NewJob(in_job);
    if (!fuzz::ReadNames(*job, files[0])) continue;
    if (job->problem.AttributeCount == 0 || files[1].empty()) continue;
    if (fuzz::ReadData(*job, files[1], true, false)) fuzz::CheckCases(*job);
  }
  return 0;
}
