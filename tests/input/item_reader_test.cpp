/*
 * Checks how text is cut into items: where an item ends, which delimiter is left in LastDelimiter,
 * which line is current and what is reported. Most tests build a Reading, which joins a text in
 * memory, an error reporter and an ItemReader, and then call ReadItem until it returns false.
 * Whether the reporter has an output decides the outcome of bad input: with one, errors are
 * written and an overlength item ends the job, and without one reading goes on silently. The last
 * two tests cover the name lookup and the character source on their own.
 */
#include "input/item_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "model/error_reporter.h"
#include "model/problem.h"
#include "support/test_support.h"

namespace trevik {
namespace {

constexpr int Eof = ItemReader::EndOfFile;
using Items = std::vector<std::pair<std::string, int>>;  // item, LastDelimiter

// Reads every item of `text`; with `in_job` errors go into `report`.
struct Reading {
  // The file name and line number are set by hand because no names file is opened here; the
  // expected messages contain both. Without in_job the reporter is given no output, and that is
  // what puts the reader outside a job.
  explicit Reading(const std::string& text, bool in_job = true) : errors(problem) {
    source.OpenText(text);
    if (in_job) {
      report.OpenInMemory();
      errors.output = &report;
    }
    errors.CurrentFileName = "t.names";
    errors.LineNumber = 1;
  }
  // The delimiter has to be stored together with its item, since the next ReadItem overwrites
  // LastDelimiter.
  Items All(char stop) {
    Items items;
    std::string item;
    while (reader.ReadItem(item, stop)) items.emplace_back(item, reader.LastDelimiter);
    return items;
  }

  // Members are initialised in the order of declaration. The reader is built from source and
  // errors, and errors from problem, so those must stay ahead of their users.
  Problem problem;
  Report report;
  ErrorReporter errors;
  TextSource source;
  ItemReader reader{source, errors};
};

TEST(ReadItem, ItemsAndDelimiters) {
  struct Row {
    const char* text;
    char stop;
    Items items;
  };
  // A period ends an item only before white space, a comment or the end of the text, and is then
  // dropped: "a.b" stays whole and "a.," keeps its period. A colon ends an item only if it is the
  // stop character, and `:=' is returned as '=' only when the two characters touch. In "1, 2 \r\n"
  // the blanks after 2 are skipped up to the newline, while in "3.\r\n" the carriage return right
  // after the period is itself the delimiter.
  const Row rows[] = {
      {"yes, no.\n", ':', {{"yes", ','}, {"no", '\n'}}},
      {"3.14, a.b\n", ':', {{"3.14", ','}, {"a.b", '\n'}}},
      {"x. y", ':', {{"x", ' '}, {"y", Eof}}},
      {"x.\ty.\r\n", ':', {{"x", '\t'}, {"y", '\r'}}},
      {"end.", ':', {{"end", Eof}}},
      {"a..b, c.d.e", ':', {{"a..b", ','}, {"c.d.e", Eof}}},
      {"a.,b", ':', {{"a.", ','}, {"b", Eof}}},
      {"a.:b", ':', {{"a.", ':'}, {"b", Eof}}},
      {"name: x", ':', {{"name", ':'}, {"x", Eof}}},
      {"name:= x", ':', {{"name", '='}, {"x", Eof}}},
      {"name:\n=x", ':', {{"name", ':'}, {"=x", Eof}}},
      {"  many   spaces\t\there ,x", ':', {{"many spaces here", ','}, {"x", Eof}}},
      {"\n\n  \t| comment\n\r\nlate", ':', {{"late", Eof}}},
      {"good. | note\nnext", ':', {{"good", ' '}, {"next", Eof}}},
      {"good.| note\nnext", ':', {{"good", '\n'}, {"next", Eof}}},
      {"a|note\nb", ':', {{"a", '\n'}, {"b", Eof}}},
      {"a |note", ':', {{"a", Eof}}},
      {"| only a comment", ':', {}},
      {"", ':', {}},
      // escapes
      {"a\\:b: c", ':', {{"a:b", ':'}, {"c", Eof}}},
      {"a\\,b, c\\|d, e\\.f\\\\", ':', {{"a,b", ','}, {"c|d", ','}, {"e.f\\", Eof}}},
      {"a\\\nb", ':', {{"a b", Eof}}},
      {"a\\ \\  b", ':', {{"a  b", Eof}}},  // each escaped blank is one space
      {"ab\\", ':', {{"ab", Eof}}},
      // case files: no stop character
      {"1,2,3.\r\n4,5", '\0', {{"1", ','}, {"2", ','}, {"3", '\r'}, {"4", ','}, {"5", Eof}}},
      {"12:00:00, a:=b\n", '\0', {{"12:00:00", ','}, {"a:=b", '\n'}}},
      {"1, 2 \r\n", '\0', {{"1", ','}, {"2", '\n'}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(std::string(row.text)));
    Reading reading(row.text, false);
    EXPECT_EQ(reading.All(row.stop), row.items);
  }
}

// Items wherever they lie in the buffer (long texts are scanned 64
// characters at a time): the same items, delimiters and line numbers as in
// a short text, also after a prefix that moves them across a block.
TEST(ReadItem, SameItemsWhereverTheyLie) {
  struct Row {
    const char* text;  // short, ending with a newline
    Items items;
  };
  // In "x. ,y" the period and the blank already end x, so the comma that follows ends an empty
  // item.
  const Row rows[] = {
      {"1,2,3.\r\n4,5\n", {{"1", ','}, {"2", ','}, {"3", '\r'}, {"4", ','}, {"5", '\n'}}},
      {"a.b,c..d,e.,f\n", {{"a.b", ','}, {"c..d", ','}, {"e.", ','}, {"f", '\n'}}},
      {"x. ,y\n", {{"x", ' '}, {"", ','}, {"y", '\n'}}},
      {"p.\nq\r,r\r\ns|c\nt.|c\nu\\,v\n",
       {{"p", '\n'}, {"q", ','}, {"r", '\n'}, {"s", '\n'}, {"t", '\n'}, {"u,v", '\n'}}},
      {"?,N/A, 7 ,\t8\t,-1e5\n\n12:00:00\n",
       {{"?", ','}, {"N/A", ','}, {"7", ','}, {"8", ','}, {"-1e5", '\n'}, {"12:00:00", '\n'}}},
  };
  using Lines = std::vector<int>;
  auto read = [](const std::string& text, Lines& lines) {
    Reading reading(text, false);
    Items items;
    std::string item;
    while (reading.reader.ReadItem(item, '\0')) {
      items.emplace_back(item, reading.reader.LastDelimiter);
      lines.push_back(reading.errors.LineNumber);
    }
    return items;
  };
  // The comment yields no item, but it makes every text longer than 64 characters without changing
  // the expected result.
  const std::string comment = "|" + std::string(100, 'z');
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(std::string(row.text)));
    Lines short_lines;
    EXPECT_EQ(read(row.text, short_lines), row.items);
    // With a shift of 61 the row starts at offset 61, so its fourth character lies at offset 64,
    // the first one of the next block. A shift of 0 leaves the row at the start.
    for (int shift : {0, 40, 61}) {
      SCOPED_TRACE(shift);
      // A comment line of `shift` characters before, a comment after.
      const std::string before = shift == 0 ? "" : "|" + std::string(shift - 2, 'w') + "\n";
      Lines lines;
      EXPECT_EQ(read(before + row.text + comment, lines), row.items);
      // The prefix is one line of its own, so each number is one higher than in the short text.
      for (int& line : lines) line -= shift == 0 ? 0 : 1;
      EXPECT_EQ(lines, short_lines);
    }
  }
}

TEST(ReadItem, EndOfFileLeavesItemUntouched) {
  Reading reading("  | nothing here\n");
  std::string item = "kept";
  EXPECT_FALSE(reading.reader.ReadItem(item, ':'));
  EXPECT_EQ(item, "kept");
  EXPECT_EQ(reading.reader.LastDelimiter, Eof);
}

TEST(ReadItem, EmptyItemIsReportedWithItsDelimiter) {
  struct Row {
    const char* text;
    const char* message;
  };
  // In "a:: b" the first colon ends a, and the second ends an empty item. In "a::= b" the second
  // colon joins the equals sign, so the message shows `='. A lone backslash at the end of the text
  // also gives an empty item, which is reported with a period.
  const Row rows[] = {
      {", a", "\n*** line 1 of `t.names': missing name or value before `,'\n"},
      {"a:: b", "\n*** line 1 of `t.names': missing name or value before `:'\n"},
      {"a::= b", "\n*** line 1 of `t.names': missing name or value before `='\n"},
      {"a,. b", "\n*** line 1 of `t.names': missing name or value before `.'\n"},
      {"a,\n\n| note\n.\tb", "\n*** line 4 of `t.names': missing name or value before `.'\n"},
      {"a,.", "\n*** line 1 of `t.names': missing name or value before `.'\n"},
      {"a,\\", "\n*** line 1 of `t.names': missing name or value before `.'\n"},
      {"a:\n,", "\n*** line 2 of `t.names': missing name or value before `,'\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(std::string(row.text)));
    Reading reading(row.text);
    Items items = reading.All(':');
    EXPECT_EQ(reading.report.memory(), row.message);
    EXPECT_EQ(reading.errors.ErrorCount, 1);
    // The empty item is still returned.
    bool has_empty = false;
    for (const auto& [item, delimiter] : items) has_empty |= item.empty();
    EXPECT_TRUE(has_empty);
  }
}

TEST(ReadItem, EmptyItemOutsideAJobIsSilent) {
  Reading reading(", a", false);
  EXPECT_EQ(reading.All(':'), (Items{{"", ','}, {"a", Eof}}));
  EXPECT_EQ(reading.errors.ErrorCount, 0);
}

TEST(ReadItem, NewlineCountsToTheLineItEnds) {
  Reading reading("a,\nb\n\n| note\nc\\\nd:\ne");
  std::vector<int> lines;
  std::string item;
  while (reading.reader.ReadItem(item, ':')) lines.push_back(reading.errors.LineNumber);
  // "c d" spans lines 5 and 6; the newline put back after ':' is not counted twice
  EXPECT_EQ(lines, (std::vector<int>{1, 2, 6, 7}));
}

TEST(ReadItem, OverlengthItems) {
  struct Row {
    std::string text;
    bool ends_job;
  };
  // The limit is 999 characters, counted before a closing period or carriage return is removed:
  // 998 characters and a period just fit, 999 and a period do not. An escaped comma counts as one,
  // so 500 + 1 + 498 = 999 fits as well.
  const Row rows[] = {
      {std::string(999, 'x') + ", y", false},
      {std::string(1000, 'x') + ", y", true},
      {std::string(998, 'x') + ". y", false},  // the dropped period still counts
      {std::string(999, 'x') + ". y", true},
      {std::string(500, 'x') + "\\," + std::string(498, 'x'), false},     // an escape counts once
      {std::string(500, 'x') + "  \t  " + std::string(498, 'x'), false},  // a run of blanks counts once
      // with more text after, so that the end is found 64 characters at a time
      {std::string(999, 'x') + ",y\n|" + std::string(100, 'z'), false},
      {std::string(1000, 'x') + ",y\n|" + std::string(100, 'z'), true},
      {std::string(998, 'x') + ".\n|" + std::string(100, 'z'), false},
      {std::string(999, 'x') + ".\n|" + std::string(100, 'z'), true},
      {std::string(998, 'x') + "\r\n|" + std::string(100, 'z'), false},  // the carriage return counts
      {std::string(999, 'x') + "\r\n|" + std::string(100, 'z'), true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text.size());
    Reading reading(row.text);
    if (row.ends_job) {
      EXPECT_THROW(reading.All(':'), JobEnded);
      EXPECT_EQ(reading.report.memory(),
                "\n*** line 1 of `t.names': overlength name: check data file formats\n");
    } else {
      EXPECT_NO_THROW(reading.All(':'));
      EXPECT_EQ(reading.report.memory(), "");
    }
  }
}

TEST(ReadItem, LongItemOutsideAJobGrows) {
  const std::string long_name(5000, 'q');
  Reading reading(long_name + ", b", false);
  EXPECT_EQ(reading.All(':'), (Items{{long_name, ','}, {"b", Eof}}));
}

TEST(ReadItem, NextCharAndPutBack) {
  // A newline raises the line number only when the character after it is taken. PutBack has to
  // undo that step too, or the second read of b would count the line twice.
  Reading reading("a\nb");
  ItemReader& reader = reading.reader;
  EXPECT_EQ(reader.NextChar(), 'a');
  EXPECT_EQ(reader.NextChar(), '\n');
  EXPECT_EQ(reading.errors.LineNumber, 1);
  EXPECT_EQ(reader.NextChar(), 'b');
  EXPECT_EQ(reading.errors.LineNumber, 2);
  reader.PutBack();
  EXPECT_EQ(reading.errors.LineNumber, 1);
  EXPECT_EQ(reader.NextChar(), 'b');
  EXPECT_EQ(reading.errors.LineNumber, 2);
  EXPECT_EQ(reader.NextChar(), Eof);
  reader.PutBack();  // nothing was taken at the end
  EXPECT_EQ(reader.NextChar(), Eof);
}

TEST(FindName, SmallestPositionOrFirstMinusOne) {
  const std::vector<std::string> table = {"?", "a", "b", "a", "B"};
  struct Row {
    const char* text;
    int first, last, expected;
  };
  // A failed search returns first - 1, not a fixed value: b searched from 3 to 4 gives 2, so a
  // caller must compare the result with first. Case matters, an empty range finds nothing, and
  // last may lie beyond the table.
  const Row rows[] = {
      {"a", 1, 4, 1}, {"a", 2, 4, 3}, {"b", 1, 4, 2}, {"A", 1, 4, 0},
      {"c", 1, 4, 0}, {"b", 3, 4, 2}, {"a", 1, 0, 0}, {"a", 1, 99, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.text) + " " + std::to_string(row.first) + ".." + std::to_string(row.last));
    EXPECT_EQ(FindName(row.text, table, row.first, row.last), row.expected);
  }
}

TEST(TextSource, FileLargerThanTheBufferReadsWholeAndRewinds) {
  std::string text;
  for (int i = 0; text.size() < 700000; ++i) text += std::to_string(i) + (i % 7 ? "," : "\n");
  const std::string folder = testing::MakeTempFolder("textsource");
  testing::WriteFile(folder, "big.data", text);
  TextSource source;
  ASSERT_TRUE(source.OpenFile(folder + "/big.data"));
  // The second pass starts after the end of the file was reached, so Rewind must clear that state
  // as well as go back to the first character.
  for (int pass = 0; pass < 2; ++pass) {
    std::string read;
    // The character is kept as an int, so that the end marker can be told from a byte, and is
    // narrowed only after the comparison.
    for (int ch = source.Get(); ch != TextSource::Eof; ch = source.Get()) read += static_cast<char>(ch);
    EXPECT_EQ(read, text);
    source.Rewind();
  }
  source.Close();
  EXPECT_FALSE(source.IsOpen());
  EXPECT_FALSE(source.OpenFile(folder + "/missing.data"));
}

}  // namespace
}  // namespace trevik
