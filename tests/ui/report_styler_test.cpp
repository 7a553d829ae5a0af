/*
 * Splits report text into display lines, styles it, and compares one style per byte with what is
 * expected. The small cases are written by hand, each on a prefix that leads up to the section
 * under test. The real reports are read from disk and checked against ExpectedMasks, which works
 * out the styles a second time from the shown text alone, so an error in StyleReport is not
 * repeated in the expectation. The same reports are then cut short and mangled, to check that
 * styling does not depend on what follows and that no text is lost. Styles are compared as strings
 * of letters made by Mask, so a failure shows where they differ.
 */
#include "ui/report_styler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "ui/rtf_export.h"

namespace trevik {
namespace {

// One letter per character, the line feed included: '.' plain,
// 'u' underlined, 'n' navy, 'r' red.
std::string Mask(const DisplayLine& line) {
  // The result has as many letters as the line has styles, so it can be compared position by
  // position with a string built from the text's size. A style without a letter of its own shows
  // as plain.
  std::string mask;
  for (CharStyle style : line.styles) {
    mask += style == CharStyle::Underlined ? 'u'
            : style == CharStyle::Navy     ? 'n'
            : style == CharStyle::Red      ? 'r'
                                           : '.';
  }
  return mask;
}

std::vector<std::string> Texts(const std::vector<DisplayLine>& lines) {
  std::vector<std::string> texts;
  for (const DisplayLine& line : lines) texts.push_back(line.text);
  return texts;
}

// The raw heading has two blanks and a tab after the bracket. The text up to the bracket takes 21
// columns and the blanks bring it to 23, so the tab adds one blank to reach column 24. That is why
// Title has three blanks there.
const char* const Heading = "\nTrevik [Release 1.16]  \tTue Dec 22 02:08:40 2026\n---------------------\n\n";
const char* const Title = "Trevik [Release 1.16]   Tue Dec 22 02:08:40 2026\n";  // as shown

std::string ReportFixture(const std::string& name) {
  return testing::ReadFile(std::string(TREVIK_SOURCE_DIR) + "/tests/data/reports/" + name + ".out");
}

TEST(ReportLineReader, SplitsLongLinesAndExpandsTabs) {
  // Exactly as long as the longest piece the reader returns without a line feed, so the rows below
  // can sit on the limit and one character past it.
  const std::string x499(499, 'x');
  struct Row {
    std::string content;
    std::vector<std::string> lines;
  };
  // Tab stops are 8 columns apart: after 7 characters a tab becomes one blank, after 8 it becomes
  // eight. Each piece of a split line starts again at column 0, which is why the tab left over in
  // the last row widens to a full eight blanks. Empty content gives no line at all, not one empty
  // line.
  const Row rows[] = {
      {"", {}},
      {"\n\n", {"\n", "\n"}},
      {"a\tb\n", {"a       b\n"}},
      {"\tx\n", {"        x\n"}},
      {"1234567\tx\n", {"1234567 x\n"}},
      {"12345678\tx\t\n", {"12345678        x       \n"}},
      {"no line feed", {"no line feed"}},
      {x499 + "\n", {x499 + "\n"}},  // the line feed stays with a full read
      {x499 + "y\n", {x499, "y\n"}},
      {x499 + x499 + "zz", {x499, x499, "zz"}},
      // The 499 characters are counted in the file, before tabs widen them.
      {"\t" + std::string(498, 'x') + "\t\n", {std::string(8, ' ') + std::string(498, 'x'), "        \n"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.content.substr(0, 40));
    ReportLineReader reader(row.content);
    std::vector<std::string> got;
    while (std::optional<DisplayLine> line = reader.Next()) {
      // The styles run parallel to the expanded text, so a tab widened to eight blanks needs eight
      // styles.
      EXPECT_EQ(line->styles.size(), line->text.size());
      got.push_back(line->text);
    }
    EXPECT_EQ(got, row.lines);
  }
}

// Where each style lands, on small reports written in the report's own
// formats. Each row names a line of the styled result by its index.
TEST(StyleReport, EdgeCasesOfEachSection) {
  struct Row {
    const char* what;
    std::string report;
    int line;
    std::string text;  // the display line, tabs expanded
    std::string mask;  // the first characters' styles ...
    // The mask may be shorter than the text but not longer, as the difference of the two sizes is
    // used as a repeat count.
    char rest;         // ... and the style of all others
  };
  const std::string head = Heading;
  const std::string tree = head + "Read 4 cases (2 attributes) from t.data\n\nDecision tree:\n\n";
  const std::string rules = head + "    Options:\n\tRule-based classifiers\n\nRead 9 cases\n\nRules:\n";
  const std::string evaluation = tree + "a = b: c (2)\n\n\nEvaluation on training data (4 cases):\n\n";
  const std::string table = evaluation +
                            "\t    Decision Tree   \n\t  ----------------  \n\t  Size      Errors  \n\n"
                            "\t     2    1(25.0%)   <<\n\n\n";
  const Row rows[] = {
      {"title", head, 1, Title, std::string(21, 'u'), 'n'},
      {"the row of dashes is not shown", head, 2, "\n", "", '.'},
      {"title without a bracket", "\nno bracket here\n---\n\n", 1, "no bracket here\n", "", 'u'},
      {"options heading", head + "    Options:\n\tWinnow attributes\n", 3, "    Options:\n", "", 'n'},
      {"option line", head + "    Options:\n\tWinnow attributes\n", 4, "        Winnow attributes\n", "",
       'n'},
      {"error in the options block", head + "*** line 3 of `t.data': bad\n", 3,
       "*** line 3 of `t.data': bad\n", "rrrr", '.'},
      {"classifier heading ends the options", tree, 5, "Decision tree:\n", "", 'n'},
      {"root line after a blank", tree + "a = b: c (2)\n", 7, "a = b: c (2)\n", "", '.'},
      {"first-branch mark", tree + "a = b:\n:...c = d: e (1)\n", 8, ":...c = d: e (1)\n", "nnnn", '.'},
      {"marks after leading blanks", tree + "a = b:\n:...c = d:\n    :   :...e = f: g (1)\n", 9,
       "    :   :...e = f: g (1)\n", "....nnnnnnnn", '.'},
      {"blank group between marks", tree + "a = b:\n:...c = d:\n:       :...e = f: g (1)\n", 9,
       ":       :...e = f: g (1)\n", std::string(12, 'n'), '.'},
      {"marks only at the start", tree + "a = b:\nx = y:   z (1)\n", 8, "x = y:   z (1)\n", "", '.'},
      {"subtree heading after a blank", tree + "a = b: [S1]\n\nSubTree [S1]\n", 9, "SubTree [S1]\n", "", '.'},
      {"rule heading", rules + "\nRule 1: (3, lift 2.0)\n\tx = y\n", 10, "Rule 1: (3, lift 2.0)\n", "", 'n'},
      {"condition line", rules + "\nRule 1: (3, lift 2.0)\n\tx = y\n", 11, "        x = y\n", "", '.'},
      {"rule heading not after a blank", rules + "\nRule 1: (3, lift 2.0)\n\tx in {a,\nRule 5}\n", 12,
       "Rule 5}\n", "", '.'},
      {"wrapped value list in a ruleset", rules + "\nRule 1: (3, lift 2.0)\n\tx in {a,\n:...b}\n", 12,
       ":...b}\n", "", '.'},
      {"trial heading", rules + "\nDefault class: a\n\n-----  Trial 1:  -----\n", 12,
       "-----  Trial 1:  -----\n", "", 'n'},
      {"fold heading in a classifier section", rules + "\nDefault class: a\n\n\n[ Fold 1 ]\n", 13,
       "[ Fold 1 ]\n", "", 'n'},
      {"error line among rules", rules + "\nDefault class: a\n\n*** boosting abandoned\n", 12,
       "*** boosting abandoned\n", "rrrr", '.'},
      {"evaluation heading", evaluation, 10, "Evaluation on training data (4 cases):\n", "", 'n'},
      {"line after the evaluation heading", evaluation, 11, "\n", "", '.'},
      {"table heading", table, 12, "            Decision Tree   \n", "", 'n'},
      {"table heading, third line", table, 14, "          Size      Errors  \n", "", 'n'},
      {"table row", table, 16, "             2    1(25.0%)   <<\n", "", '.'},
      {"time after the table", table + "Time: 0.0 secs\n", 19, "Time: 0.0 secs\n", "", 'n'},
      {"confusion matrix heading", table + "\t   (a)   (b)    <-classified as\n", 19,
       "           (a)   (b)    <-classified as\n", "", 'n'},
      {"diagonal cell plain, off-diagonal cell red, label navy",
       table + "\t   (a)   (b)    <-classified as\n\t  ----  ----\n\t     1     1    (a): class c\n", 21,
       "             1     1    (a): class c\n", std::string(14, '.') + "rrrrrr", 'n'},
      {"empty off-diagonal cell stays plain",
       table + "\t   (a)   (b)    <-classified as\n\t  ----  ----\n\t     1     1    (a): class c\n"
               "\t           2    (b): class d\n",
       22, "                   2    (b): class d\n", std::string(20, '.'), 'n'},
      {"heading that is not a matrix", table + "\t   (b)   (a)\n", 19, "           (b)   (a)\n", "", 'n'},
      {"rule utility heading", table + "Rule utility summary:\n\n\tRules\t      Errors\n", 19,
       "Rule utility summary:\n", "", 'n'},
      {"rule utility columns", table + "Rule utility summary:\n\n\tRules\t      Errors\n", 21,
       "        Rules         Errors\n", "", 'n'},
      {"rule utility band row",
       table + "Rule utility summary:\n\n\tRules\t      Errors\n\t-----\t      ------\n\t1\t   3(30.0%)\n",
       23, "        1          3(30.0%)\n", "", '.'},
      {"cross-validation mean",
       table.substr(0, table.size() - 2) + "\n  Mean\t   3.8        6.0%\n  SE\t   0.2        1.9%\n", 18,
       "  Mean     3.8        6.0%\n", "..nnnn", '.'},
      {"cross-validation standard error",
       table.substr(0, table.size() - 2) + "\n  Mean\t   3.8        6.0%\n  SE\t   0.2        1.9%\n", 19,
       "  SE       0.2        1.9%\n", "..nn", '.'},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<DisplayLine> lines = StyleReport(row.report);
    // Must stop the test, since the next lines index the result without another check.
    ASSERT_LT(row.line, static_cast<int>(lines.size()));
    EXPECT_EQ(lines[row.line].text, row.text);
    EXPECT_EQ(Mask(lines[row.line]), row.mask + std::string(row.text.size() - row.mask.size(), row.rest));
  }
}

// A line of more than 499 characters shows as several lines; the styling
// goes on with the pieces.
TEST(StyleReport, LongTreeLineBecomesSeveralLines) {
  std::string report = std::string(Heading) + "Read\n\nDecision tree:\n\na = b:\n:...c in {" +
                       std::string(600, 'v') + "}: d (1)\n";
  std::vector<DisplayLine> lines = StyleReport(report);
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[8].text.size(), 499u);
  EXPECT_EQ(Mask(lines[8]), "nnnn" + std::string(495, '.'));
  EXPECT_EQ(lines[9].text, std::string(610 - 499, 'v') + "}: d (1)\n");
  EXPECT_EQ(Mask(lines[9]), std::string(lines[9].text.size(), '.'));
}

// Style bytes inside names are text like any other.
TEST(StyleReport, MarkBytesInTextAreCharacters) {
  std::string report =
      std::string(Heading) + "Read\n\nDecision tree:\n\na\x01\x04 = b:\n:...c = \x02\x05: d (1)\n";
  std::vector<DisplayLine> lines = StyleReport(report);
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[8].text, ":...c = \x02\x05: d (1)\n");
  EXPECT_EQ(Mask(lines[8]), "nnnn" + std::string(14, '.'));
  std::vector<StyleRun> runs = VisibleRuns(lines[8]);
  // Two runs, not more: the control bytes neither start a run nor vanish from the count. The line
  // has 18 bytes, of which the mark takes 4 and the last is the line feed, so the second run
  // covers 13.
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[1].start, 4u);
  EXPECT_EQ(runs[1].length, 13u);
}

TEST(VisibleRuns, KeepCharactersOfSeveralBytesWhole) {
  DisplayLine line;
  line.text = "(a): class caf\xc3\xa9\n";
  line.styles.assign(line.text.size(), CharStyle::Plain);
  // The two bytes of the last letter are at 14 and 15, so the style changes in the middle of it. A
  // cut there would leave two broken halves; the expected result is one run of 16 bytes, with the
  // line feed at 16 left out.
  for (std::size_t i = 15; i < line.text.size(); ++i)
    line.styles[i] = CharStyle::Navy;  // from the second byte of é
  std::vector<StyleRun> runs = VisibleRuns(line);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].length, 16u);
  // A line that is not UTF-8 is cut byte by byte.
  line.text[13] = '\xe9';
  // The byte put at 13 announces a sequence of three bytes, but the next byte does not continue
  // one, so the line is no longer valid UTF-8. The change of style at 15 now starts a second run.
  runs = VisibleRuns(line);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[1].start, 15u);
}

// ----- Real reports of every kind of run --------------------------------

// What each kind of line of a real report shows, stated line by line from
// what the line looks like and the lines around it (no state machine).
std::vector<std::string> ExpectedMasks(const std::vector<std::string>& lines) {
  // Searching backwards from position 0 can match only at the start, so a long line is not
  // scanned.
  const auto starts = [](const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; };
  const auto fill = [](const std::string& text, char c) { return std::string(text.size(), c); };
  const auto blank = [&](std::size_t i) { return i < lines.size() && lines[i] == "\n"; };
  // The line feed is spelled out because a dot does not match it, and the whole line has to match.
  const std::regex matrix_heading("^ {10,}.*\\(a\\).*\\(b\\).*\n");
  std::vector<std::string> masks;
  bool options = true, in_tree = false, in_rules = false;
  // Lies beyond any index the loop reaches, so comparisons with it fail, yet is small enough that
  // adding 2 or 3 does not wrap around.
  const std::size_t none = lines.size() + 10;
  std::size_t table_from = none, utility_from = none, matrix_row = 0, width = 0, classes = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& t = lines[i];
    std::string mask = fill(t, '.');
    const bool after_blank = i > 0 && blank(i - 1);
    // The blank line before it is part of the condition: the same words inside a wrapped value
    // list or a name are ordinary text.
    const bool heading =
        after_blank && (starts(t, "Evaluation on") || starts(t, "-----  Trial") || starts(t, "[ Fold ") ||
                        starts(t, "[ Summary ]") || starts(t, "Time:") || starts(t, "Decision tree:") ||
                        starts(t, "Rules:"));
    // Sections are updated before the style is chosen, so a heading already counts for its own
    // line. Any heading but the rules heading ends a ruleset, and only the tree heading leaves the
    // tree section open.
    if (heading && !starts(t, "Rules:")) in_tree = starts(t, "Decision tree:"), in_rules = false;
    if (heading && starts(t, "Rules:")) in_rules = true;
    if (heading && (starts(t, "Evaluation on") || starts(t, "[ Summary ]"))) table_from = i + 2;
    if (starts(t, "Rule utility")) utility_from = i + 2;
    if (i == 0 || i == 2) {
    } else if (i == 1) {
      std::size_t end = t.find(']') + 1;
      mask = std::string(end, 'u') + std::string(t.size() - end, 'n');
    } else if (starts(t, "*** ")) {
      // Tested before the options block, so an error reported among the options gets four red
      // characters and a plain rest instead of a navy line.
      mask.replace(0, 4, "rrrr");
    } else if (options) {
      mask = fill(t, 'n');
      // The block includes the first classifier heading, which is still navy, and ends after it. A
      // report that stops before any classifier stays in this branch to its last line, apart from
      // errors.
      options = t != "Decision tree:\n" && t != "Rules:\n";
      in_tree = t == "Decision tree:\n";
      in_rules = t == "Rules:\n";
    } else if (heading || (in_rules && after_blank && starts(t, "Rule ")) ||
               (i >= table_from && i < table_from + 3) || (i >= utility_from && i < utility_from + 2) ||
               starts(t, "Rule utility")) {
      mask = fill(t, 'n');
    } else if (std::regex_match(t, matrix_heading)) {
      mask = fill(t, 'n');
      // Cells start at column 8, after the expanded tab, and their width follows from where the
      // first label stands. With the label at column 11 the width is 6, and a heading of 40 bytes
      // gives (40 - 8 - 20) / 6 = 2 classes.
      width = t.find("(a)") - 5;
      classes = (t.size() - 8 - 20) / width;  // "    <-classified as\n" closes it
      matrix_row = i + 2;
    } else if (matrix_row != 0 && i + 1 == matrix_row) {
      mask = fill(t, 'n');  // the row of dashes
    } else if (matrix_row != 0 && !blank(i)) {
      // Row r belongs to class r, so the cell with j equal to r is on the diagonal and holds the
      // cases classified correctly.
      std::size_t r = i - matrix_row;
      for (std::size_t j = 0; j < classes; ++j) {
        std::size_t p = 8 + j * width;
        // Counts are aligned to the right, so a blank in the last column means an empty cell. For
        // width 6, cell 1 covers columns 14 to 19 and column 19 decides. The whole cell turns red,
        // its leading blanks included.
        if (j != r && t[p + width - 1] != ' ') mask.replace(p, width, width, 'r');
      }
      mask.replace(8 + classes * width, std::string::npos, t.size() - 8 - classes * width, 'n');
    } else if (starts(t, "  Mean")) {
      mask.replace(2, 4, "nnnn");
    } else if (starts(t, "  SE") && starts(lines[i - 1], "  Mean")) {
      mask.replace(2, 2, "nn");
    } else if (in_tree && !after_blank) {
      // Walks in groups of four from the first character that is not a blank and stops at the
      // first group that is no mark. For "    :   :...e" it starts at 4, marks 4 to 7 and 8 to 11,
      // and stops at the value test. The size is checked before each comparison, so a short line
      // ends the walk. Lines after a blank are left out because they are roots or subtree
      // headings.
      for (std::size_t p = t.find_first_not_of(' ');
           p + 4 <= t.size() &&
           (t.compare(p, 4, ":   ") == 0 || t.compare(p, 4, "    ") == 0 || t.compare(p, 4, ":...") == 0);
           p += 4) {
        mask.replace(p, 4, "nnnn");
      }
    }
    // Done after the line is styled; the blank line closes the matrix, and later rows are no
    // longer read as cells.
    if (blank(i)) matrix_row = 0;
    if (i >= table_from + 3 && blank(i)) table_from = none;
    masks.push_back(mask);
  }
  return masks;
}

// The parameter is the name of a report without folder and ending; each test below runs once for
// every name in the list at the end.
class RealReport : public ::testing::TestWithParam<const char*> {};

TEST_P(RealReport, EachStyleWhereTheSectionPutsIt) {
  std::string content = ReportFixture(GetParam());
  std::vector<DisplayLine> lines = StyleReport(content);
  std::vector<std::string> texts = Texts(lines);
  std::vector<std::string> expected = ExpectedMasks(texts);
  ASSERT_EQ(expected.size(), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(Mask(lines[i]), expected[i]) << "line " << i << ": " << texts[i];
  }
  // The text is the file's, tabs expanded, without the row of dashes.
  std::string joined;
  for (const std::string& text : texts) joined += text;
  std::string file;
  for (std::size_t from = 0, to; from < content.size(); from = to) {
    // Without a last line feed the search finds nothing, and the minimum then moves to the end of
    // the content, so the loop still finishes and keeps the last characters.
    to = std::min(content.find('\n', from), content.size() - 1) + 1;
    file += ExpandTabs(content.substr(from, to - from));
  }
  // The 22 characters are the dashes and their line feed. A fixture without that row makes erase
  // throw, so the test fails instead of comparing the wrong text.
  file.erase(file.find("---------------------\n"), 22);
  EXPECT_EQ(joined, file);
}

// A report cut anywhere (a stopped or failed run) styles its lines as the
// whole report does, up to the cut.
TEST_P(RealReport, CutShortStylesTheSameUpToTheCut) {
  std::string content = ReportFixture(GetParam());
  std::vector<DisplayLine> whole = StyleReport(content);
  // Steps of 7 keep the run short while the cuts still fall at varying places within lines. The
  // first cut is at 0 and tests an empty report.
  for (std::size_t cut = 0; cut <= content.size(); cut += 7) {
    std::vector<DisplayLine> lines = StyleReport(std::string_view(content).substr(0, cut));
    ASSERT_LE(lines.size(), whole.size()) << "cut at " << cut;
    // A last line without its line feed may be only part of a line, and its text and style can
    // differ from the whole, so it is left out of the comparison.
    std::size_t complete =
        lines.empty() || lines.back().text.back() == '\n' ? lines.size() : lines.size() - 1;
    for (std::size_t i = 0; i < complete; ++i) {
      ASSERT_EQ(lines[i].text, whole[i].text) << "cut at " << cut << ", line " << i;
      ASSERT_EQ(Mask(lines[i]), Mask(whole[i])) << "cut at " << cut << ", line " << i;
    }
  }
}

// Reports with bytes changed at random: every line read is shown, in order,
// except the one line under the title, and each character has a style.
TEST_P(RealReport, MangledReportLosesNoLine) {
  const std::string content = ReportFixture(GetParam());
  // Chosen to disturb the structure: line feeds and blanks move section borders, brackets and
  // dashes imitate headings, and the last byte starts a UTF-8 character that may not be completed.
  const std::string alphabet = "\n\t (ab):.*-0123456789x\x01\x02\xc3";
  // The fixed seed makes every run change the same bytes, so a failure named by its round can be
  // repeated.
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    std::string mangled = content;
    for (int k = 0; k < 30; ++k) mangled[random() % mangled.size()] = alphabet[random() % alphabet.size()];
    std::vector<std::string> reads;
    ReportLineReader reader(mangled);
    while (std::optional<DisplayLine> line = reader.Next()) reads.push_back(line->text);
    std::vector<DisplayLine> lines = StyleReport(mangled);
    // One line fewer when a line under the title was dropped, and equally many when none was.
    ASSERT_TRUE(lines.size() == reads.size() || lines.size() + 1 == reads.size()) << "round " << round;
    std::size_t skipped = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      ASSERT_EQ(lines[i].styles.size(), lines[i].text.size());
      if (lines[i].text != reads[i + skipped]) ++skipped;
      ASSERT_LE(skipped, 1u) << "round " << round << ", line " << i;
      ASSERT_EQ(lines[i].text, reads[i + skipped]) << "round " << round << ", line " << i;
    }
    // Copying them all writes one paragraph per line.
    std::string rtf = RtfText(lines, {0, static_cast<int>(lines.size()) - 1});
    std::size_t paragraphs = 0;
    // Each shown line has to close with this sequence exactly once, so the count reveals a line
    // that was merged, split or left out in the copy.
    for (std::size_t at = rtf.find("\\par\\cf0\n"); at != std::string::npos;
         at = rtf.find("\\par\\cf0\n", at + 1)) {
      ++paragraphs;
    }
    EXPECT_EQ(paragraphs, lines.size()) << "round " << round;
  }
}

// A new kind of report needs its file in the fixture folder and its name here; all three tests
// then cover it.
INSTANTIATE_TEST_SUITE_P(Kinds, RealReport,
                         ::testing::Values("tree", "subsets", "fuzzy", "rules", "bands", "boost_tree",
                                           "boost_rules", "xval", "xval_boost", "costs_rules", "costs_tree",
                                           "winnow", "errors"));

TEST(ReadReportFile, MissingFileGivesNothing) {
  // A file that cannot be read gives no value, which callers can tell apart from a report without
  // lines.
  EXPECT_FALSE(ReadReportFile("/nonexistent/folder/x.out").has_value());
  std::string folder = testing::MakeTempFolder("viewer");
  testing::WriteFile(folder, "r.out", std::string(Heading) + "Read\n");
  std::optional<std::vector<DisplayLine>> lines = ReadReportFile(folder + "/r.out");
  ASSERT_TRUE(lines.has_value());
  EXPECT_EQ(Texts(*lines), (std::vector<std::string>{"\n", Title, "\n", "Read\n"}));
  // The length is that of the expanded text with its line feed, 49 for the title. With no lines
  // the result is 1, not 0.
  EXPECT_EQ(LongestLineLength(*lines), std::string(Title).size());
  EXPECT_EQ(LongestLineLength({}), 1u);
}

}  // namespace
}  // namespace trevik
