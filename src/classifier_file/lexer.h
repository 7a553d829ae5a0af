// The properties of the text format, keyword="value" separated by blanks
// and newlines: the keyword table, reading one property, quoting, and the
// values a reader takes from a property (ReadProperty, WriteQuoted and
// Unquote are declared with the classifier file).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "classifier_file/classifier_file.h"

namespace trevik::classifier_format {

// The quoted value of the last property, escapes removed; false (reported)
// when it is not quoted.
bool QuotedValue(const ClassifierFileContext& ctx, std::string& text);
// "\"%d\"", "\"%lf\"" and "\"%f\"": the number after the opening quote.
bool IntValue(const ClassifierFileContext& ctx, int& n);
// A real value that must be a finite float once stored.
bool FloatValue(const ClassifierFileContext& ctx, float& x, bool read_as_double);
// The quoted names of a comma-separated list; false when the list is not
// made of quoted names. An empty value is the empty list (an empty value set
// is written that way).
bool SplitNameList(std::string_view value, std::vector<std::string>& names);

}  // namespace trevik::classifier_format
