// Reading the text format: the header (with the costs file it asks for),
// tree nodes one line each, and rulesets with their conditions
// (ReadValueSubset is declared with the classifier file).
#pragma once

#include <memory>

#include "classifier_file/classifier_file.h"

namespace trevik::classifier_format {

// The properties up to the first classifier: the id's date, costs, sample,
// collected values and the number of classifiers.
bool ReadTextHeader(const ClassifierFileContext& ctx);
// One node line.
bool ReadTextNode(const ClassifierFileContext& ctx, Tree& out);
std::unique_ptr<RuleSet> ReadTextRuleSet(const ClassifierFileContext& ctx);

}  // namespace trevik::classifier_format
