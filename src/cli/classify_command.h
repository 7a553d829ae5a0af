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
// The class probabilities [1 .. ClassCount] from the weights a
// classification left in class_prob [0 .. ClassCount]: scaled to sum to 1;
// all on `predicted` when no class got any weight. `probs` gets ClassCount
// entries, class 1 first.
void ClassProbabilities(const std::vector<float>& class_prob, int predicted, std::vector<float>& probs);

}  // namespace trevik
