// trevik-cli classify: the saved classifier applied to every case of a file.
#pragma once

#include <string>
#include <vector>

#include "cli/cli_options.h"

namespace trevik {

// Prints one line per case (label, given class, predicted class, confidence
// and, when asked, a probability per class) after a header line, as TSV,
// CSV or JSON lines; the exit status.
int RunClassify(const CommandLine& line);
// Appends `confidence` as "%.3f" prints it.
void AppendConfidence(std::string& out, float confidence);

}  // namespace trevik
