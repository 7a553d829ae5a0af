// The files of a data set: FileStem plus an extension, in the data set's
// folder, and the files a run writes, beside them or elsewhere.
#pragma once

#include <string>

#include "model/error_reporter.h"

namespace trevik {

// The path of FileStem + extension in `folder` ("" = the current
// directory); names that file (CurrentFileName) in the messages about it.
inline std::string StemPath(ErrorReporter& errors, const std::string& folder, const std::string& file_stem,
                            const std::string& extension) {
  errors.CurrentFileName = file_stem + extension;
  return folder.empty() ? errors.CurrentFileName : folder + "/" + errors.CurrentFileName;
}

// The path of the report or a classifier file with `extension`: beside the
// data set, or at output_folder/output_stem when output_stem is given; names
// that file in the messages about it.
inline std::string OutputPath(ErrorReporter& errors, const std::string& folder, const std::string& file_stem,
                              const std::string& output_folder, const std::string& output_stem,
                              const std::string& extension) {
  if (output_stem.empty()) return StemPath(errors, folder, file_stem, extension);
  return StemPath(errors, output_folder, output_stem, extension);
}

}  // namespace trevik
