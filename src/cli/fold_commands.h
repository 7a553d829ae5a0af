// Cross-validation spread over jobs: `trevik-cli build --xval K --fold F`
// computes one fold and writes it as a fold part, PREFIX.foldF, and
// `trevik-cli merge-folds PREFIX` puts the parts of a run together into
// PREFIX.out as the run in one process writes it.
#pragma once

#include <string>
#include <vector>

#include "cli/data_set_paths.h"
#include "model/options.h"
#include "run/fold_part.h"
#include "run/run_record.h"

namespace trevik {

// The file of fold f's part.
std::string FoldPartPath(const DataSetPaths& paths, int fold);
// Sizes and hashes of the data set's files that a run reads (STEM.names,
// STEM.data and, unless costs are ignored, STEM.costs): the parts of one
// run must come from the same files.
std::string DataSetFingerprint(const DataSetPaths& paths, const ConstructionOptions& options);
// Fills the run description of a fold job's part and writes the part;
// false with `error` (the file and the cause) when it cannot be written.
bool WriteFoldPart(FoldPart& part, const DataSetPaths& paths, const ConstructionOptions& options,
                   const RunRecord& record, std::string& error);

// trevik-cli merge-folds [options] PREFIX; the exit status.
int RunMergeFolds(const std::vector<std::string>& args);

}  // namespace trevik
