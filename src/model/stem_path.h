// The files of a data set: FileStem plus an extension, in the data set's
// folder.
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

}  // namespace trevik
