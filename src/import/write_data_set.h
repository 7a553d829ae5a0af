// The second pass of an import: every row read again and written to
// STEM.data (or, when held out or from the separate test file, STEM.test)
// in the form the plan gives each column, then STEM.names; the files take
// their names only when all are written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "import/import_plan.h"
#include "import/scan.h"

namespace trevik {

struct OutputRequest {
  std::string stem;         // folder and FileStem of the data set to write
  double test_percent = 0;  // of the rows held out to STEM.test (stratified by class); 0: none
  uint32_t seed = 0;        // of the hold-out
  bool force = false;       // replace existing files
};

struct WriteResult {
  std::vector<std::string> files;  // the files written
  long long data_cases = 0, test_cases = 0;
  std::vector<long long> unknowns;  // per column: values written as "?"
  std::vector<std::string> warnings;
};

// The files of the data set that exist already: STEM.names, STEM.data and
// STEM.test (an old STEM.test would be read with the new data).
std::vector<std::string> ExistingFiles(const std::string& stem);

// Writes the data set. Throws ImportError when a file exists and `force` is
// not given, when one of the source files is one to be written, on a fault
// in a file, or when writing fails; nothing is replaced then.
WriteResult WriteDataSet(const ScanResult& scan, const ImportPlan& plan, const OutputRequest& request);

}  // namespace trevik
