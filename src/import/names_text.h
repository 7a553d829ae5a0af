// The names file of an imported data set: comment lines on where it came
// from and how each column was typed, the class list, then one entry per
// attribute (every column but the target's), aligned.
#pragma once

#include <string>
#include <vector>

#include "import/import_plan.h"

namespace trevik {

// `comments` are the lines to begin with (without their "| ").
std::string NamesFileText(const ImportPlan& plan, const std::vector<std::string>& comments);

// An entry "a, b, c." of `values` (canonical texts) after `lead`, broken
// into lines of about 100 characters whose continuations are indented by
// `indent` spaces.
std::string ValueListText(const std::string& lead, const std::vector<std::string>& values, size_t indent);

}  // namespace trevik
