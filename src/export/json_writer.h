// Writes JSON text with two-blank indentation; short arrays and objects
// can be kept on one line. Strings are converted to UTF-8 first.
#pragma once

#include <string>
#include <vector>

namespace trevik {

class JsonWriter {
 public:
  // `one_line`: the members follow each other on the current line.
  void BeginObject(bool one_line = false);
  void EndObject();
  void BeginArray(bool one_line = false);
  void EndArray();
  void Key(const std::string& key);
  void String(const std::string& bytes);
  // A float by the shortest text that reads back as the same float; null
  // when it is not finite (JSON has no infinities).
  void Number(float value);
  void Number(double value);
  void Integer(long long value);
  void Bool(bool value);
  void Null();

  // The text so far, ending with a line feed once the outermost value is closed.
  const std::string& text() const { return text_; }

 private:
  struct Level {
    bool one_line;
    bool empty = true;
  };
  void BeforeValue();
  void Open(const char* bracket, bool one_line);
  void Close(const char* bracket);
  template <typename Value>
  void WriteReal(Value value);
  void Raw(const std::string& text) { text_ += text; }
  void NewLine();

  std::string text_;
  std::vector<Level> levels_;
  bool after_key_ = false;
};

// `bytes` as a JSON string literal, quotes included.
std::string JsonString(const std::string& bytes);

}  // namespace trevik
