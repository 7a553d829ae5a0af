// Trees as Graphviz DOT: a node per test (its attribute) and per leaf (its
// class and "(n/e)", filled with the class's colour), edges labelled with
// their branch, a legend of the class colours; several trials become one
// cluster each.
#pragma once

#include <string>

#include "export/exported_classifier.h"

namespace trevik {

// The trees of `classifier.trials` (which must be tree classifiers).
std::string ClassifierDot(const ExportedClassifier& classifier);

// `bytes` (converted to UTF-8) as a DOT quoted string, quotes included.
std::string DotString(const std::string& bytes);

}  // namespace trevik
