// The import of a fuzzed table. The first byte picks the kind (bit 0: ARFF,
// else delimited with its delimiter found), a decimal comma (bit 1), a
// hold-out (bit 2) and the first column as the target (bit 3). Whatever the
// import writes must read back through the names and case readers of a job
// without a single error, with one case per row of known class.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "fuzz_support.h"
#include "import/import_error.h"
#include "import/import_plan.h"
#include "import/scan.h"
#include "import/write_data_set.h"

namespace {

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

[[noreturn]] void Fail(const char* what, const trevik::JobState& job) {
  std::fprintf(stderr, "import wrote a data set that %s:\n%s\n", what, job.report.memory().c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace trevik;
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  const bool arff = mode & 1;
  const std::string name = arff ? "import.arff" : "import.csv";
  fuzz::WriteScratchFile(name, std::string(reinterpret_cast<const char*>(data + 1), size - 1));

  ImportSources sources;
  sources.path = fuzz::ScratchFolder() + "/" + name;
  sources.format.kind = arff ? TableKind::Arff : TableKind::Delimited;
  sources.format.decimal_comma = sources.rules.decimal_comma = (mode & 2) != 0;
  OutputRequest request;
  request.stem = fuzz::ScratchFolder() + "/imported";
  request.force = true;
  if (mode & 4) {
    request.test_percent = 30;
    request.seed = mode;
  }
  ImportChoices choices;
  if (mode & 8) choices.target = 0;
  WriteResult result;
  size_t attributes = 0;
  long long unknown_class = 0;
  try {
    ScanResult scan = ScanSources(sources);
    ImportPlan plan = PlanImport(scan, choices);
    result = WriteDataSet(scan, plan, request);
    attributes = plan.columns.size() - 1;
    unknown_class = result.unknowns[plan.target];
  } catch (const ImportError&) {
    return 0;
  }

  std::unique_ptr<JobState> job = fuzz::NewJob(true);
  if (!fuzz::ReadNames(*job, ReadWhole(request.stem + ".names")) || job->errors.ErrorCount != 0) {
    Fail("has a bad names file", *job);
  }
  if (job->problem.AttributeCount != static_cast<int>(attributes)) Fail("has attributes missing", *job);
  if (!fuzz::ReadData(*job, ReadWhole(request.stem + ".data"), true, false) || job->errors.ErrorCount != 0) {
    Fail("has a bad data file", *job);
  }
  // Every row of known class is a case (those of unknown class may be in either file).
  if (job->problem.CaseCount > result.data_cases || job->problem.CaseCount < result.data_cases - unknown_class) {
    Fail("lost cases", *job);
  }
  fuzz::CheckCases(*job);
  return 0;
}
