/*
 * Checks how lines picked in a report window become RTF and plain text for copying. StyleReport
 * splits a report into styled display lines, CopyRange turns the two ends of a drag into an
 * ordered line range, and RtfText or PlainText renders such a range. The expected strings spell
 * the RTF out byte by byte, so a changed colour switch, escape or line ending fails here. Line
 * indices count from the empty line that Heading begins with, which puts the title at index 1.
 */
#include "ui/rtf_export.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trevik {
namespace {

const std::string Heading = "\nTrevik [Release 1.16]  \tTue Dec 22 02:08:40 2026\n---------------------\n\n";

// Ends outside the report are pulled to its edge: 4 to 50 of 10 lines gives 4 to 9. An empty
// report still yields a range, 0 to -1, while a drag that both starts and ends above the first
// line yields none.
TEST(CopyRange, OrdersAndCutsTheSelection) {
  struct Row {
    int anchor, end;
    std::size_t line_count;
    int first, last;
  };
  const Row rows[] = {
      {3, 1, 10, 1, 3},   // dragged upwards
      {1, 3, 10, 1, 3},   // dragged downwards
      {2, -1, 10, 0, 2},  // into the top margin
      {2, -6, 10, 0, 2},  // far above the window
      {4, 50, 10, 4, 9},  // below the last line
      {0, -1, 0, 0, -1},  // Select All on an empty report
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.anchor << " to " << row.end);
    std::optional<LineRange> range = CopyRange(row.anchor, row.end, row.line_count);
    ASSERT_TRUE(range.has_value());
    EXPECT_EQ(range->first, row.first);
    EXPECT_EQ(range->last, row.last);
  }
  EXPECT_FALSE(CopyRange(-1, -1, 10).has_value());
}

TEST(RtfText, StylesBracesAndBackslashes) {
  std::vector<DisplayLine> lines = StyleReport(Heading +
                                               "Read\n\nDecision tree:\n\n"
                                               "x in {a,b}: c (2)\n"
                                               "x in {d}:\n"
                                               ":...y = \\z: e (1)\n");
  // Eleven lines go in and ten come out, because the dashes under the title get no display line.
  // The tree heading is therefore index 5.
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(RtfText(lines, {5, 9}), std::string(RtfHeader) +
                                        "\\cf1 Decision tree:\\par\\cf0\n"
                                        "\\par\\cf0\n"
                                        "x in \\{a,b\\}: c (2)\\par\\cf0\n"
                                        "x in \\{d\\}:\\par\\cf0\n"
                                        "\\cf1 :...\\cf0 y = \\\\z: e (1)\\par\\cf0\n"
                                        "}");
  EXPECT_EQ(PlainText(lines, {7, 9}), "x in {a,b}: c (2)\nx in {d}:\n:...y = \\z: e (1)\n");
  EXPECT_EQ(RtfText(lines, {0, -1}), std::string(RtfHeader) + "}");
}

TEST(RtfText, RunsOfEveryStyle) {
  const std::string table =
      "Read\n\nDecision tree:\n\na: b (1)\n\n\nEvaluation on training data (2 cases):\n\n"
      "\t    Decision Tree   \n\t  ----------------  \n\t  Size      Errors  \n\n\t     1    1(50.0%)   "
      "<<\n\n\n";
  std::vector<DisplayLine> lines = StyleReport(Heading + "*** line 1 of `t': bad\n" + table +
                                               "\t   (a)   (b)    <-classified as\n\t  ----  ----\n"
                                               "\t           1    (a): class c\n");
  ASSERT_EQ(lines.size(), 23u);
  struct Row {
    int line;
    std::string rtf;
  };
  // Tabs are expanded to columns of eight: the title's tab stands at column 23 and becomes one
  // blank. The first blank after a control word such as \cf1 ends that word and is not text.
  const Row rows[] = {
      {1, "\\ul Trevik [Release 1.16]\\ulnone \\cf1    Tue Dec 22 02:08:40 2026\\par\\cf0\n"},
      {3, "\\cf2 *** \\cf0 line 1 of `t': bad\\par\\cf0\n"},
      {22, "              \\cf2      1\\cf0 \\cf1     (a): class c\\par\\cf0\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(lines[row.line].text);
    EXPECT_EQ(RtfText(lines, {row.line, row.line}), std::string(RtfHeader) + row.rtf + "}");
  }
}

TEST(RtfText, EscapesControlBytesAndTextBeyondAscii) {
  struct Row {
    std::string text;
    std::string rtf;
  };
  // The first literal is split because a hex escape would swallow the b after \x02. Code units
  // above 32767 are written as signed 16-bit numbers: 0xD83D is 55357, less 65536 gives -10179.
  const Row rows[] = {
      {"a\x01\x02"
       "b\x7f\n",
       "a\\'01\\'02b\\'7f"},
      {"caf\xc3\xa9 \xe2\x82\xac\n", "caf\\u233? \\u8364?"},  // UTF-8
      {"caf\xe9\n", "caf\\'e9"},                              // Latin-1
      {"\xf0\x9f\x98\x80\n", "\\u-10179?\\u-8704?"},          // beyond 16 bits
      {"\r{}\\", "\\'0d\\{\\}\\\\"},                          // no line feed
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    DisplayLine line{row.text, std::vector<CharStyle>(row.text.size(), CharStyle::Plain)};
    EXPECT_EQ(RtfText({line}, {0, 0}), std::string(RtfHeader) + row.rtf + "\\par\\cf0\n}");
  }
}

// A title line without a bracket is underlined to its end; the underline
// must stop with it.
TEST(RtfText, UnderlineEndsWithItsLine) {
  std::vector<DisplayLine> lines = StyleReport("\nno bracket\n---\n\nnext\n");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(RtfText(lines, {1, 3}), std::string(RtfHeader) +
                                        "\\ul no bracket\\ulnone \\par\\cf0\n"
                                        "\\par\\cf0\n"
                                        "\\cf1 next\\par\\cf0\n}");
}

}  // namespace
}  // namespace trevik
