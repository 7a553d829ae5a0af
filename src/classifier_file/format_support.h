// What the writer and the readers of classifier files share: the detail
// texts and the report of a file that does not suit the names file, number
// formats, and the lookups of names.
#pragma once

#include <string>
#include <vector>

#include "classifier_file/classifier_file.h"

namespace trevik::classifier_format {

// Detail texts of IncompatibleClassifier: failed name lookups and the end of the file,
// then what else makes a file unusable.
inline constexpr const char* UnexpectedEof = "unexpected eof";
inline constexpr const char* UndefinedClass = "undefined class";
inline constexpr const char* UndefinedAttribute = "undefined or excluded attribute";
inline constexpr const char* UndefinedValue = "undefined attribute value";
inline constexpr const char* UnknownKeyword = "unknown keyword";
inline constexpr const char* BadValue = "bad value";
inline constexpr const char* BadDate = "bad date";
inline constexpr const char* BadClassifierCount = "bad number of classifiers";
inline constexpr const char* ValuesNotCollected = "attribute values not collected from data";
inline constexpr const char* TooManyValues = "too many values for attribute";
inline constexpr const char* BadNodeType = "bad node type";
inline constexpr const char* BadTest = "test does not suit attribute";
inline constexpr const char* BadBranchCount = "bad number of branches";
inline constexpr const char* BadValueSet = "bad value set";
inline constexpr const char* BadClassDistribution = "bad class distribution";
inline constexpr const char* TreeTooDeep = "tree too deep";
inline constexpr const char* BadRuleCount = "bad number of rules";
inline constexpr const char* BadConditionCount = "bad number of conditions";
inline constexpr const char* BadConditionType = "bad condition type";
inline constexpr const char* BadRuleStatistics = "bad rule statistics";

// Reports IncompatibleClassifier; always false so that a reader can `return Fail(...)`.
bool Fail(const ClassifierFileContext& ctx, const char* detail, const std::string& name);
// The property just read, as it stands in the file, for messages; long
// values are cut short.
std::string PropertyText(const ClassifierFileState& file);
bool FailProperty(const ClassifierFileContext& ctx, const char* detail);

// The attribute of that name, 0 when there is none.
int FindAttribute(const Problem& problem, const std::string& name);
// Values 2, 3, ... of a collected attribute from the names in `names`;
// value 1 is "N/A" and the one after the last "<other>".
void RebuildCollectedValues(Problem& problem, Attribute& attribute, std::vector<std::string>& names);
// A rule's Laplace vote weight in thousandths, from its cover and correct cases.
int VoteWeightOf(const Rule& rule);

// printf's "%g" and the like of one number, and a whole number.
std::string FormatNumber(const char* format, double x);
std::string FormatInt(int n);

}  // namespace trevik::classifier_format
