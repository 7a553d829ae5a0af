/*
 * Reports of an unusable classifier file, name lookups and number texts for the code that reads
 * and writes such files. A refusal is raised through Fail, and FailProperty builds its text from
 * the property last read into ctx.file. The functions keep no state of their own;
 * RebuildCollectedValues changes the Problem it is given.
 */
#include "classifier_file/format_support.h"

#include <cstdio>

#include "model/value_text.h"

namespace trevik::classifier_format {

bool Fail(const ClassifierFileContext& ctx, const char* detail, const std::string& name) {
  ctx.errors.ReportError(ErrorCode::IncompatibleClassifier, detail, name);
  return false;
}

std::string PropertyText(const ClassifierFileState& file) {
  std::string text = file.keyword + "=" + file.value;
  // 57 characters and the three dots make 60, the longest text returned.
  if (text.size() > 60) text = text.substr(0, 57) + "...";
  return text;
}

bool FailProperty(const ClassifierFileContext& ctx, const char* detail) {
  return Fail(ctx, detail, PropertyText(ctx.file));
}

int FindAttribute(const Problem& problem, const std::string& name) {
  for (int a = 1; a <= problem.AttributeCount; ++a) {
    if (problem.attributes[a].name == name) return a;
  }
  return 0;
}

void RebuildCollectedValues(Problem& problem, Attribute& attribute, std::vector<std::string>& names) {
  const int n = static_cast<int>(names.size());
  // Keeps the room the names reader gave for every value it may collect.
  std::vector<std::string> table(std::max(static_cast<size_t>(n) + 3, attribute.value_names.size()));
  table[1] = "N/A";
  // Two names a and b land in entries 2 and 3 and "<other>" in entry 4. value_count becomes 3, so
  // it counts "N/A" but not "<other>".
  for (int i = 0; i < n; ++i) table[i + 2] = std::move(names[i]);
  table[n + 2] = "<other>";
  attribute.value_names = std::move(table);
  attribute.value_count = n + 1;
  if (attribute.value_count > problem.max_value_count) problem.max_value_count = attribute.value_count;
}

// 9 correct of 10 covered gives 10 * 1000 / 12 = 833.33; adding 0.5 and truncating gives 833.
int VoteWeightOf(const Rule& rule) {
  // Float products and quotient, then + 0.5 in double, as written.
  return TruncateToInt((rule.Correct + 1) * 1000 / (rule.Cover + 2) + 0.5);
}

std::string FormatNumber(const char* format, double x) {
  char text[64];
  std::snprintf(text, sizeof text, format, x);
  return text;
}

std::string FormatInt(int n) { return std::to_string(n); }

}  // namespace trevik::classifier_format
