#include "ui/report_styler.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace trevik {

std::size_t DisplayLine::VisibleLength() const {
  return !text.empty() && text.back() == '\n' ? text.size() - 1 : text.size();
}

namespace {

// The number of continuation bytes a UTF-8 lead byte announces, or -1.
int ContinuationCount(unsigned char lead) {
  if (lead < 0x80) return 0;
  if (lead >= 0xC2 && lead <= 0xDF) return 1;
  if (lead >= 0xE0 && lead <= 0xEF) return 2;
  if (lead >= 0xF0 && lead <= 0xF4) return 3;
  return -1;
}

// The length of the well-formed UTF-8 sequence at `text[i]`, or 0.
std::size_t SequenceLength(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  int more = ContinuationCount(byte(i));
  if (more < 0 || i + more >= text.size()) return 0;
  for (int k = 1; k <= more; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  }
  // No overlong forms, surrogates or code points past U+10FFFF.
  if (more == 2 && byte(i) == 0xE0 && byte(i + 1) < 0xA0) return 0;
  if (more == 2 && byte(i) == 0xED && byte(i + 1) >= 0xA0) return 0;
  if (more == 3 && byte(i) == 0xF0 && byte(i + 1) < 0x90) return 0;
  if (more == 3 && byte(i) == 0xF4 && byte(i + 1) >= 0x90) return 0;
  return more + 1;
}

}  // namespace

bool IsUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = SequenceLength(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::size_t CharacterLength(std::string_view text, std::size_t i, bool utf8) {
  return utf8 ? std::max<std::size_t>(1, SequenceLength(text, i)) : 1;
}

std::vector<StyleRun> VisibleRuns(const DisplayLine& line) {
  std::vector<StyleRun> runs;
  const std::string_view text = line.Visible();
  const bool utf8 = IsUtf8(text);
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = CharacterLength(text, i, utf8);
    if (runs.empty() || runs.back().style != line.styles[i]) runs.push_back({i, 0, line.styles[i]});
    runs.back().length += length;
    i += length;
  }
  return runs;
}

std::string ExpandTabs(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (char c : raw) {
    if (c == '\t') {
      do out.push_back(' ');
      while (out.size() % 8 != 0);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::optional<DisplayLine> ReportLineReader::Next() {
  if (position_ >= content_.size()) return std::nullopt;
  std::string_view rest = content_.substr(position_);
  // The line feed that closes a full read still belongs to it: a line of
  // exactly MaxReadLength characters is one display line, not two.
  std::size_t take = std::min(rest.find('\n'), std::min(rest.size(), MaxReadLength));
  if (take < rest.size() && rest[take] == '\n') ++take;
  position_ += take;
  DisplayLine line;
  line.text = ExpandTabs(rest.substr(0, take));
  line.styles.assign(line.text.size(), CharStyle::Plain);
  return line;
}

namespace {

bool StartsWith(const DisplayLine& line, std::string_view prefix) {
  return std::string_view(line.text).substr(0, prefix.size()) == prefix;
}

// Styles characters [from, to) of `line`, as far as the line reaches.
void Paint(DisplayLine& line, std::size_t from, std::size_t to, CharStyle style) {
  to = std::min(to, line.text.size());
  for (std::size_t i = from; i < to; ++i) line.styles[i] = style;
}

void PaintAll(DisplayLine& line, CharStyle style) { Paint(line, 0, line.text.size(), style); }

// The state machine that walks the report once, from the first line to the
// last. Every read checks for the end of the text: a report cut short by a
// stopped or failed run simply ends the walk.
class ReportStyler {
 public:
  explicit ReportStyler(std::string_view content) : reader_(content) {}

  std::vector<DisplayLine> Run() {
    if (!Read()) return std::move(lines_);
    do {
      if (StartsWith(current_, "*** ")) {
        Paint(current_, 0, 4, CharStyle::Red);
      } else if (!Step()) {
        break;  // the text ended inside the step
      }
    } while (Finish());
    return std::move(lines_);
  }

 private:
  // Reads the next line into current_; false at the end of the text.
  bool Read() {
    std::optional<DisplayLine> next = reader_.Next();
    if (!next) return false;
    current_ = std::move(*next);
    return true;
  }
  void Store() { lines_.push_back(std::move(current_)); }
  // Ends every step: stores the current line and reads the next.
  bool Finish() {
    prev_blank_ = current_.Blank();
    Store();
    return Read();
  }

  // Treats current_ by the state; false when the text ended inside it.
  bool Step() {
    switch (state_) {
      case 0:
        return Title();
      case 1:
        PaintAll(current_, CharStyle::Navy);
        // The classifier heading ends the options block; it also says
        // whether rule headings follow, as it does after a trial heading.
        if (current_.text == "Decision tree:\n" || current_.text == "Rules:\n") {
          state_ = 2;
          in_rules_ = current_.text == "Rules:\n";
        }
        return true;
      case 2:
        Classifier();
        return true;
      case 3:
        return TableHeading();
      case 4:
        if (current_.Blank()) state_ = 5;
        return true;
      case 5:
        state_ = 6;
        if (StartsWith(current_, "  Mean")) {
          Paint(current_, 2, 6, CharStyle::Navy);
          Store();
          if (!Read()) return false;
          Paint(current_, 2, 4, CharStyle::Navy);
          return true;
        }
        return AfterTable();
      case 6:
        return AfterTable();
      default:
        return Section();
    }
  }

  bool Title() {
    Store();
    if (!Read()) return false;
    std::size_t bracket = current_.text.find(']');
    std::size_t underlined = bracket == std::string::npos ? current_.text.size() : bracket + 1;
    Paint(current_, 0, underlined, CharStyle::Underlined);
    Paint(current_, underlined, current_.text.size(), CharStyle::Navy);
    Store();
    if (!Read()) return false;  // the row of dashes is dropped
    if (!Read()) return false;
    state_ = 1;
    return true;
  }

  void Classifier() {
    if (prev_blank_) {
      if (StartsWith(current_, "-----  Trial") || StartsWith(current_, "[ Fold ")) {
        PaintAll(current_, CharStyle::Navy);
      } else if (StartsWith(current_, "Decision tree:")) {
        in_rules_ = false;
        PaintAll(current_, CharStyle::Navy);
      } else if (StartsWith(current_, "Rules:")) {
        in_rules_ = true;
        PaintAll(current_, CharStyle::Navy);
      } else if ((StartsWith(current_, "Rule ") && in_rules_) || StartsWith(current_, "Time:")) {
        PaintAll(current_, CharStyle::Navy);
      } else if (StartsWith(current_, "Evaluation on")) {
        PaintAll(current_, CharStyle::Navy);
        in_rules_ = false;
        state_ = 3;
      }
      return;
    }
    if (in_rules_) return;
    // The indentation marks of a printed tree, four characters each.
    const std::string& text = current_.text;
    std::size_t p = text.find_first_not_of(' ');
    while (p != std::string::npos && p + 4 <= text.size()) {
      std::string_view unit = std::string_view(text).substr(p, 4);
      if (unit != ":   " && unit != "    " && unit != ":...") break;
      Paint(current_, p, p + 4, CharStyle::Navy);
      p += 4;
    }
  }

  bool TableHeading() {
    Store();
    for (int i = 0; i < 3; ++i) {
      if (!Read()) return false;
      PaintAll(current_, CharStyle::Navy);
      Store();
    }
    if (!Read()) return false;
    state_ = 4;
    return true;
  }

  // States 5 and 6: blank lines, then a confusion matrix or another section.
  bool AfterTable() {
    if (current_.Blank()) return true;
    state_ = 7;
    const std::string& text = current_.text;
    std::size_t a = text.find("(a)");
    if (text.compare(0, 10, "          ") != 0 || a == std::string::npos ||
        text.find("(b)", a + 3) == std::string::npos) {
      return Section();
    }
    return ConfusionMatrix(a - 5);
  }

  // The heading, the row of dashes and one row per class; `width` is the
  // width of one matrix column. Every scan stops at the end of its row.
  bool ConfusionMatrix(std::size_t width) {
    PaintAll(current_, CharStyle::Navy);
    Store();
    if (!Read()) return false;
    PaintAll(current_, CharStyle::Navy);
    Store();
    if (!Read()) return false;
    for (std::size_t row = 0; !current_.Blank(); ++row) {
      const std::size_t end = current_.VisibleLength();
      const std::string_view text = current_.text;
      std::size_t p = 8;
      for (std::size_t column = 0; p < end && text.substr(p, 5) != "    ("; p += width, ++column) {
        std::size_t last = p + width - 1;
        if (column != row && last < end && text[last] != ' ') Paint(current_, p, last + 1, CharStyle::Red);
      }
      Paint(current_, p, current_.text.size(), CharStyle::Navy);  // the row's class label
      Store();
      if (!Read()) return false;
    }
    return true;
  }

  // State 7: rule utility summary, or a heading that starts the next part.
  bool Section() {
    if (current_.Blank()) return true;
    if (!StartsWith(current_, "Rule utility")) {
      PaintAll(current_, CharStyle::Navy);
      state_ = StartsWith(current_, "[ Summary ]") || StartsWith(current_, "Evaluation on") ? 3 : 2;
      return true;
    }
    PaintAll(current_, CharStyle::Navy);
    Store();
    if (!Read()) return false;
    Store();
    for (int i = 0; i < 2; ++i) {
      if (!Read()) return false;
      PaintAll(current_, CharStyle::Navy);
      Store();
    }
    do {
      if (!Read()) return false;
      bool blank = current_.Blank();
      Store();
      if (blank) break;
    } while (true);
    return Read();
  }

  ReportLineReader reader_;
  std::vector<DisplayLine> lines_;
  DisplayLine current_;
  int state_ = 0;  // 0 title, 1 options, 2 classifier, 3 .. 7 evaluation and summaries
  bool in_rules_ = false;
  bool prev_blank_ = false;
};

}  // namespace

std::vector<DisplayLine> StyleReport(std::string_view content) { return ReportStyler(content).Run(); }

std::optional<std::vector<DisplayLine>> ReadReportFile(const std::string& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) return std::nullopt;
  std::string content;
  char buffer[1 << 16];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) content.append(buffer, got);
  return StyleReport(content);
}

std::size_t LongestLineLength(const std::vector<DisplayLine>& lines) {
  std::size_t longest = 1;
  for (const DisplayLine& line : lines) longest = std::max(longest, line.text.size());
  return longest;
}

}  // namespace trevik
