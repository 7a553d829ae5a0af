// The classifier as JSON: the names (classes and attributes), the costs,
// and per trial the tree as nested nodes or the ruleset as rules with a
// default class. The README documents the schema.
#pragma once

#include <string>

#include "export/exported_classifier.h"

namespace trevik {

// Schema version written as "version"; raised when a field changes meaning.
inline constexpr int JsonSchemaVersion = 1;

std::string ClassifierJson(const ExportedClassifier& classifier);

}  // namespace trevik
