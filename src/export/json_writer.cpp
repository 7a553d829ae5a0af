/*
 * Appends JSON to one string while a stack of levels tracks the open containers. Every key, value
 * and opening bracket first passes through BeforeValue, which adds the comma and line break its
 * place needs. Nothing checks the order of calls: the caller must pair each Begin with its End and
 * put a value after each key.
 */
#include "export/json_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "export/utf8_text.h"

namespace trevik {
namespace {

// Deep trees would indent without end; past this depth lines start flush.
constexpr size_t MaxIndentLevels = 64;

}  // namespace

std::string JsonString(const std::string& bytes) {
  const std::string text = Utf8Text(bytes);
  std::string out = "\"";
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    switch (ch) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        // Compared as an unsigned byte; with a signed char, the UTF-8 bytes above 0x7F would count
        // as control characters.
        if (byte < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", byte);
          out += escape;
        } else {
          out += ch;
        }
    }
  }
  return out + "\"";
}

void JsonWriter::NewLine() {
  text_ += '\n';
  text_.append(2 * std::min(levels_.size(), MaxIndentLevels), ' ');
}

void JsonWriter::BeforeValue() {
  // A value after its key stays on the same line and needs no comma, as Key has already placed
  // both.
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (levels_.empty()) return;
  Level& level = levels_.back();
  if (!level.empty) text_ += level.one_line ? ", " : ",";
  if (!level.one_line) NewLine();
  level.empty = false;
}

void JsonWriter::BeginObject(bool one_line) { Open("{", one_line); }
void JsonWriter::EndObject() { Close("}"); }
void JsonWriter::BeginArray(bool one_line) { Open("[", one_line); }
void JsonWriter::EndArray() { Close("]"); }

// A container inside a one-line container is on one line too.
void JsonWriter::Open(const char* bracket, bool one_line) {
  // Must come before the push, so that the comma and indentation are those of the enclosing
  // container.
  BeforeValue();
  Raw(bracket);
  levels_.push_back({one_line || (!levels_.empty() && levels_.back().one_line)});
}

void JsonWriter::Close(const char* bracket) {
  // Copied, as the level is popped before NewLine to put the bracket at the parent's indentation.
  // An empty container closes on the same line, as {} or [].
  const Level level = levels_.back();
  levels_.pop_back();
  if (!level.one_line && !level.empty) NewLine();
  Raw(bracket);
  if (levels_.empty()) Raw("\n");
}

void JsonWriter::Key(const std::string& key) {
  BeforeValue();
  Raw(JsonString(key) + ": ");
  after_key_ = true;
}

void JsonWriter::String(const std::string& bytes) {
  BeforeValue();
  Raw(JsonString(bytes));
}

// The shortest text that reads back as the same value of the given type.
template <typename Value>
void JsonWriter::WriteReal(Value value) {
  BeforeValue();
  if (!std::isfinite(value)) {
    Raw("null");
    return;
  }
  // Large enough for the shortest form of any double, which takes at most 24 characters; to_chars
  // adds no terminator, hence the append up to end.
  char text[32];
  char* end = std::to_chars(text, text + sizeof text, value).ptr;
  text_.append(text, end);
}

void JsonWriter::Number(float value) { WriteReal(value); }
void JsonWriter::Number(double value) { WriteReal(value); }

void JsonWriter::Integer(long long value) {
  BeforeValue();
  Raw(std::to_string(value));
}

void JsonWriter::Bool(bool value) {
  BeforeValue();
  Raw(value ? "true" : "false");
}

void JsonWriter::Null() {
  BeforeValue();
  Raw("null");
}

}  // namespace trevik
