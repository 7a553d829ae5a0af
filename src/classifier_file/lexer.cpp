/*
 * Cuts the text of a classifier file into properties and turns their values into strings, numbers
 * and name lists. ReadProperty advances file.pos and leaves the raw keyword and value in the file
 * state; QuotedValue, IntValue and FloatValue then work on that value, so they must be called
 * before the next ReadProperty overwrites it. Escapes stay in the value until Unquote or
 * SplitNameList removes them.
 */
#include "classifier_file/lexer.h"

#include <cmath>

#include "classifier_file/format_support.h"
#include "model/value_text.h"

namespace trevik {
namespace {

// Keyword table; entry 0 matches nothing.
constexpr const char* KeywordTexts[] = {"null",    "att",   "class",   "cut",   "conds",  "elts",
                                        "entries", "forks", "freq",    "id",    "type",   "low",
                                        "mid",     "high",  "result",  "rules", "val",    "lift",
                                        "cover",   "ok",    "default", "costs", "sample", "init"};
// The table has to stay in the order of ClassifierKeyword, since the index of the matching text is
// returned as the keyword number.
constexpr int KeywordTextCount = static_cast<int>(sizeof KeywordTexts / sizeof KeywordTexts[0]) - 1;
constexpr size_t MaxKeywordLength = 19;

}  // namespace

int ReadProperty(ClassifierFileState& file, ErrorReporter& errors, char& delimiter) {
  const std::string& data = file.data;
  file.keyword.clear();
  file.value.clear();
  file.read_error = false;
  auto fail = [&]() {
    // `delimiter` is left unset here, so a caller must look at the returned 0 before it tests the
    // delimiter.
    errors.ReportError(ErrorCode::IncompatibleClassifier, classifier_format::UnexpectedEof, "");
    file.read_error = true;
    return 0;
  };
  for (;;) {
    if (file.pos >= data.size()) return fail();
    char ch = data[file.pos++];
    if (ch == '=') break;
    // 19 characters followed by "=" still pass; a 20th character that is not "=" ends the read.
    if (file.keyword.size() >= MaxKeywordLength) return fail();
    file.keyword += ch;
  }
  bool quoted = false;
  for (;;) {
    if (file.pos >= data.size()) return fail();
    char ch = data[file.pos++];
    // The backslash and the character after it are taken as a pair, so that an escaped quote does
    // not toggle `quoted` and end the value early.
    if (ch == '\\') {
      if (file.pos >= data.size()) return fail();
      file.value += ch;
      file.value += data[file.pos++];
      continue;
    }
    if (ch == '"') {
      quoted = !quoted;
    } else if (!quoted && (ch == ' ' || ch == '\n')) {
      // The delimiter is consumed but not stored, which leaves file.pos on the first character of
      // the next keyword.
      delimiter = ch;
      break;
    }
    file.value += ch;
  }
  for (int k = 1; k <= KeywordTextCount; ++k) {
    if (file.keyword == KeywordTexts[k]) return k;
  }
  return KeywordUnknown;
}

void WriteQuoted(std::string& line, const std::string& prefix, const std::string& text) {
  line += prefix;
  line += '"';
  for (char ch : text) {
    if (ch == '"' || ch == '\\') line += '\\';
    line += ch;
  }
  line += '"';
}

std::string Unquote(std::string_view value) {
  std::string text;
  // Starts after the opening quote and drops each escaping backslash: "a\"b" in the file becomes
  // a"b.
  for (size_t pos = 1; pos < value.size() && value[pos] != '"'; ++pos) {
    if (value[pos] == '\\' && pos + 1 < value.size()) ++pos;
    text += value[pos];
  }
  return text;
}

namespace classifier_format {

bool QuotedValue(const ClassifierFileContext& ctx, std::string& text) {
  const std::string& value = ctx.file.value;
  if (value.empty() || value[0] != '"') return FailProperty(ctx, BadValue);
  text = Unquote(value);
  return true;
}

bool IntValue(const ClassifierFileContext& ctx, int& n) {
  const std::string& value = ctx.file.value;
  size_t pos = 1;
  if (value.empty() || value[0] != '"' || !ScanInt(value, pos, n)) return FailProperty(ctx, BadValue);
  return true;
}

bool FloatValue(const ClassifierFileContext& ctx, float& x, bool read_as_double) {
  const std::string& value = ctx.file.value;
  size_t pos = 1;
  bool ok = value.size() > 1 && value[0] == '"';
  if (ok && read_as_double) {
    double d = 0;
    ok = ScanReal(value, pos, d);
    x = static_cast<float>(d);
  } else if (ok) {
    ok = ScanReal(value, pos, x);
  }
  // Tested after the narrowing to float: 1e300 is finite as a double but not as a float, and is
  // refused.
  if (!ok || !std::isfinite(x)) return FailProperty(ctx, BadValue);
  return true;
}

bool SplitNameList(std::string_view value, std::vector<std::string>& names) {
  size_t pos = 0;
  while (pos < value.size()) {
    if (value[pos] != '"') return false;
    std::string name;
    ++pos;
    while (pos < value.size() && value[pos] != '"') {
      if (value[pos] == '\\' && pos + 1 < value.size()) ++pos;
      name += value[pos++];
    }
    // The value ended before the closing quote. Names found earlier stay in `names`, so its
    // content counts only when true is returned.
    if (pos >= value.size()) return false;
    ++pos;  // the closing quote
    names.push_back(std::move(name));
    if (pos < value.size() && value[pos] == ',') ++pos;
  }
  return true;
}

}  // namespace classifier_format
}  // namespace trevik
