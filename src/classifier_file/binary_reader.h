// Reading the older binary format: little-endian numbers and
// length-prefixed names, a node or a rule at a time, and the sample bytes
// after the last classifier (ReadSampleBytes is declared with the
// classifier file).
#pragma once

#include <memory>

#include "classifier_file/classifier_file.h"

namespace trevik::classifier_format {

bool ReadBinaryHeader(const ClassifierFileContext& ctx);
// One stored node. A test gets a new branch 1 for N/A (a leaf with the
// node's class weights and no cases, and the set {N/A} for a subset test);
// the stored branches become 2 .. forks, read later by the caller.
bool ReadBinaryNode(const ClassifierFileContext& ctx, Tree& out);
std::unique_ptr<RuleSet> ReadBinaryRuleSet(const ClassifierFileContext& ctx);

}  // namespace trevik::classifier_format
