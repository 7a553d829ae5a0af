// Reads a report (FileStem.out) into the output viewer's display lines and
// styles their characters after the report section they belong to: the
// title, the options block, tree indentation marks, headings, evaluation
// tables, confusion-matrix errors and "*** " messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trevik {

// The codes are those a style mark of the stored form would carry.
enum class CharStyle : std::uint8_t { Plain = 0, Underlined = 3, Navy = 4, Red = 5 };

// One line as the viewer shows it. Styles are kept beside the text, one per
// character, so no byte of the report can be taken for a style mark.
struct DisplayLine {
  std::string text;               // tabs expanded; ends with '\n' unless the line was split or ends the file
  std::vector<CharStyle> styles;  // one per character of `text`, the line feed included

  // Holds only a line feed.
  bool Blank() const { return text == "\n"; }
  // The characters that are drawn: all but the closing line feed.
  std::size_t VisibleLength() const;
  std::string_view Visible() const { return std::string_view(text).substr(0, VisibleLength()); }
};

// A stretch of characters of one style.
struct StyleRun {
  std::size_t start = 0;
  std::size_t length = 0;
  CharStyle style = CharStyle::Plain;
};

// Whether `text` is well-formed UTF-8 (then its characters are code points;
// otherwise each byte is a character of its own).
bool IsUtf8(std::string_view text);
// The length of the character that starts at `text[i]`: the bytes of one
// code point in a UTF-8 line, else 1.
std::size_t CharacterLength(std::string_view text, std::size_t i, bool utf8);

// The longest runs of one style that cover the visible characters, in order.
// A character of several bytes takes the style of its first byte, so no run
// boundary falls inside it.
std::vector<StyleRun> VisibleRuns(const DisplayLine& line);

// The number of file characters one read takes, not counting the line feed
// that may end them; a longer file line becomes several display lines.
inline constexpr std::size_t MaxReadLength = 499;

// Cuts a report's text into display lines, all plain, one read at a time.
class ReportLineReader {
 public:
  explicit ReportLineReader(std::string_view content) : content_(content) {}
  // The next line, or nothing at the end of the text.
  std::optional<DisplayLine> Next();

 private:
  std::string_view content_;
  std::size_t position_ = 0;
};

// `raw` with each tab replaced by blanks up to the next column that is a
// multiple of 8 (columns counted from 0 at the start of `raw`).
std::string ExpandTabs(std::string_view raw);

// All display lines of a report, styled; the row of dashes under the title
// is left out.
std::vector<DisplayLine> StyleReport(std::string_view content);

// Reads and styles the report at `path` (bytes as the file system takes
// them); nothing when the file cannot be opened.
std::optional<std::vector<DisplayLine>> ReadReportFile(const std::string& path);

// The length of the longest line, line feed included, but at least 1: the
// content width in characters.
std::size_t LongestLineLength(const std::vector<DisplayLine>& lines);

}  // namespace trevik
