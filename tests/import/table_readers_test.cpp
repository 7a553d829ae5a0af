// CSV, TSV and ARFF files as real programs write them, read into rows; the
// faults that end an import name the file's line.
#include <gtest/gtest.h>

#include <filesystem>

#include "import/arff_reader.h"
#include "import/delimited_reader.h"
#include "import/import_error.h"
#include "support/test_support.h"

namespace trevik {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// What one reading of a table leaves. It owns its strings, because the reader and the file behind
// them are gone when it is returned.
struct Table {
  std::vector<std::string> header;
  Rows rows;
  std::vector<long long> lines;  // where each row begins
  char delimiter = 0;
};

// Writes the text to a folder of its own and reads it to the end through the reader that OpenTable
// picks. The folder is removed on both ways out, after a full reading and after a fault.
Table ReadTable(const std::string& text, const std::string& name, const TableFormat& format = {}) {
  const std::string folder = testing::MakeTempFolder("table");
  testing::WriteFile(folder, name, text);
  Table table;
  try {
    // Declared inside the try block, so the reader is destroyed before either remove_all below
    // deletes the file it was opened on.
    std::unique_ptr<TableReader> reader = OpenTable(folder + "/" + name, format);
    for (const SourceColumn& c : reader->Columns()) table.header.push_back(c.name);
    table.delimiter = reader->Delimiter();
    std::vector<std::string_view> values;
    while (reader->NextRow(values)) {
      // The views are turned into strings at once, since the same vector is handed to the next
      // NextRow call.
      table.rows.emplace_back(values.begin(), values.end());
      table.lines.push_back(reader->RowLine());
    }
  } catch (...) {
    std::filesystem::remove_all(folder);
    // Rethrows the same exception object, so its type is kept and ErrorOf can still catch it as an
    // ImportError.
    throw;
  }
  std::filesystem::remove_all(folder);
  return table;
}

// The message of the ImportError that reading ends with. A reading that succeeds gives an empty
// string, in which no expected message is found, so the calling test fails. An exception of
// another type passes through and fails the test as well.
std::string ErrorOf(const std::string& text, const std::string& name, const TableFormat& format = {}) {
  try {
    ReadTable(text, name, format);
  } catch (const ImportError& e) {
    return e.what();
  }
  return "";
}

TEST(DelimitedReader, AwkwardRows) {
  struct Row {
    const char* what;
    std::string text;
    bool decimal_comma;
    std::vector<std::string> header;
    Rows rows;
    std::vector<long long> lines;
  };
  const Row rows[] = {
      {"quotes", "a,b\n\"x, y\",\"say \"\"hi\"\"\"\n", false, {"a", "b"}, {{"x, y", "say \"hi\""}}, {2}},
      {"embedded line break",
       "a,b\n\"one\ntwo\",2\n3,4\n",
       false,
       {"a", "b"},
       {{"one\ntwo", "2"}, {"3", "4"}},
       {2, 4}},
      {"byte-order mark",
       "\xEF\xBB\xBF"
       "a,b\n1,2\n",
       false,
       {"a", "b"},
       {{"1", "2"}},
       {2}},
      {"CR LF", "a,b\r\n\"x\r\ny\",2\r\n", false, {"a", "b"}, {{"x\ny", "2"}}, {2}},
      {"lone CR", "a,b\r1,2\r", false, {"a", "b"}, {{"1", "2"}}, {2}},
      {"blank lines", "a,b\n\n1,2\n   \n3,4", false, {"a", "b"}, {{"1", "2"}, {"3", "4"}}, {3, 5}},
      {"trailing delimiter", "a,b,\n1,2,\n3,4\n", false, {"a", "b"}, {{"1", "2"}, {"3", "4"}}, {2, 3}},
      {"blanks around fields",
       "a, b\n 1 , x  y \n\" q \",\"\"\n",
       false,
       {"a", "b"},
       {{"1", "x  y"}, {" q ", ""}},
       {2, 3}},
      {"semicolons, decimal commas",
       "a;b\n1,5;2\n-0,25;3\n",
       true,
       {"a", "b"},
       {{"1,5", "2"}, {"-0,25", "3"}},
       {2, 3}},
      {"tabs", "a\tb c\n1\t\n", false, {"a", "b c"}, {{"1", ""}}, {2}},
      {"quote inside a field", "a,b\nab\"c,2\n", false, {"a", "b"}, {{"ab\"c", "2"}}, {2}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TableFormat format;
    // The decimal comma is the one setting a row changes. The delimiter is left to be found, so
    // the semicolon and tab rows also depend on the sniffing.
    format.decimal_comma = row.decimal_comma;
    Table table = ReadTable(row.text, "t.csv", format);
    EXPECT_EQ(table.header, row.header);
    EXPECT_EQ(table.rows, row.rows);
    EXPECT_EQ(table.lines, row.lines);
  }
}

TEST(DelimitedReader, FaultsNameTheLine) {
  struct Row {
    std::string text;
    const char* message;
  };
  const Row rows[] = {
      {"a,b,c\n1,2,3\n4,5\n", "t.csv, line 3: 2 values where the header names 3 columns"},
      {"a,b\n1,2\n\n3,4,5\n", "t.csv, line 4: 3 values where the header names 2 columns"},
      {"a,b\n\"1,2\n3,4\n", "t.csv, line 2: a quoted value is not closed"},
      {"\xFF\xFE"
       "a\0,\0b\0",
       "UTF-16"},
      {"", "t.csv: the file is empty"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.message);
    std::string error = ErrorOf(row.text, "t.csv");
    // Looks for a part of the message, so wording around it may change. The whole error is printed
    // when the part is not there.
    EXPECT_NE(error.find(row.message), std::string::npos) << error;
  }
}

TEST(SniffDelimiter, TheSplitThatAgreesOnEveryLine) {
  struct Row {
    std::string sample;
    bool decimal_comma, prefer_tab;
    char delimiter;
  };
  // A delimiter wins when it splits each line into the same number of fields. In the second row
  // commas give 1, 2 and 2 fields and semicolons 2, 2 and 2, so `;` is taken. Delimiters within
  // quotes do not count, which leaves `;` for the quoted sample. When nothing splits the lines, as
  // with `one`, the answer is a comma.
  const Row rows[] = {
      {"a,b,c\n1,2,3\n", false, false, ','},
      {"a;b\n1,5;2\n2,5;3\n", false, false, ';'},  // commas in the numbers only
      {"a;b\n1,5;2\n", true, false, ';'},
      {"a\tb\n1,2\t3\n", false, false, '\t'},
      {"a\tb;c\n1\t2;3\n", false, false, '\t'},  // a tie
      {"a\tb,c\n1\t2,3\n", false, true, '\t'},
      {"\"x,y\";z\n\"1,2\";3\n", false, false, ';'},
      {"one\n1\n", false, false, ','},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.sample);
    EXPECT_EQ(SniffDelimiter(row.sample, row.decimal_comma, row.prefer_tab), row.delimiter);
  }
}

TEST(ArffReader, HeaderTypesAndRows) {
  const std::string text =
      "% a comment\n"
      "@RELATION 'weather data'\n"
      "\n"
      "@attribute outlook {sunny, 'over cast', rainy}\n"
      "@attribute 'temp (C)' numeric\n"
      "@attribute humidity REAL\n"
      "@attribute windy {TRUE,FALSE}\n"
      "@attribute note string\n"
      "@attribute day date 'dd.MM.yyyy'\n"
      "@attribute seen date\n"
      "@attribute play {yes,no}\n"
      "@data\n"
      "sunny,85,85,FALSE,'it\\'s hot',01.07.2020,2020-07-01T10:30:00,no\n"
      "% another comment\n"
      "'over cast', ?, 86 , TRUE, \"a, b\", 2.7.2020, ?, yes\n"
      "{0 rainy, 4 x, 7 yes}\n"
      "rainy,70,96,FALSE,y,?,?,yes,{2}\n";
  Table table = ReadTable(text, "w.arff", TableFormat{TableKind::Arff});
  EXPECT_EQ(table.header, (std::vector<std::string>{"outlook", "temp (C)", "humidity", "windy", "note", "day",
                                                    "seen", "play"}));
  // Dates come back in the case reader's form whatever their declared format: 01.07.2020 becomes
  // 2020-07-01. Attributes that the sparse row leaves out take ARFF's zero: 0 for a number, the
  // first listed value TRUE for `windy`, and the start of 1970 for dates. The {2} that ends the
  // last row is an instance weight and adds no value.
  EXPECT_EQ(table.rows,
            (Rows{{"sunny", "85", "85", "FALSE", "it's hot", "2020-07-01", "2020-07-01 10:30:00", "no"},
                  {"over cast", "?", "86", "TRUE", "a, b", "2020-07-02", "?", "yes"},
                  {"rainy", "0", "0", "TRUE", "x", "1970-01-01", "1970-01-01 00:00:00", "yes"},
                  {"rainy", "70", "96", "FALSE", "y", "?", "?", "yes"}}));
  EXPECT_EQ(table.lines, (std::vector<long long>{13, 15, 16, 17}));
}

TEST(ArffReader, DeclaredTypes) {
  const std::string folder = testing::MakeTempFolder("arff");
  testing::WriteFile(folder, "t.arff",
                     "@relation r\n@attribute a {z, y, x}\n@attribute b integer\n@attribute c string\n"
                     "@attribute d date HH:mm\n@attribute e date 'MMM d, yyyy'\n@data\n");
  ArffReader reader(folder + "/t.arff");
  const std::vector<SourceColumn>& c = reader.Columns();
  // Must hold before the columns are indexed below, so it ends the test when it fails.
  ASSERT_EQ(c.size(), 5u);
  EXPECT_EQ(c[0].declared, ColumnType::Discrete);
  // The values keep the order of the declaration and are not sorted.
  EXPECT_EQ(c[0].declared_values, (std::vector<std::string>{"z", "y", "x"}));
  EXPECT_EQ(c[1].declared, ColumnType::Continuous);
  // A string attribute declares no type and is marked as text only, so `declared` is empty here
  // rather than a type of its own.
  EXPECT_FALSE(c[2].declared);
  EXPECT_TRUE(c[2].text_only);
  // The format HH:mm has no date part, so the column is a time and not a timestamp.
  EXPECT_EQ(c[3].declared, ColumnType::Time);
  // A format with month names is read as text, and the user is told.
  EXPECT_FALSE(c[4].declared);
  EXPECT_TRUE(c[4].text_only);
  ASSERT_EQ(reader.Warnings().size(), 1u);
  EXPECT_NE(reader.Warnings()[0].find("MMM d, yyyy"), std::string::npos);
  std::filesystem::remove_all(folder);
}

TEST(ArffReader, FaultsNameTheLine) {
  struct Row {
    std::string text;
    const char* message;
  };
  const std::string header = "@relation r\n@attribute a numeric\n@attribute b {x,y}\n@data\n";
  const Row rows[] = {
      {"@relation r\n@attribute a numeric\n", "no @data line"},
      {"@relation r\n@attribute a relational\n@data\n", "line 2: relational attributes are not supported"},
      {"@relation r\n@attribute a lists\n@data\n", "line 2: unknown attribute type `lists'"},
      {"@relation r\nhello\n@data\n", "line 2: expected @relation, @attribute or @data"},
      {"@relation r\n@attribute a {'x'y, z}\n@data\n", "line 2: a ',' should follow the quoted value"},
      {header + "1,x\n2\n", "line 6: 1 values where the header declares 2 attributes"},
      {header + "1,x,3\n", "line 5: more values than the header declares"},
      {header + "{0 1, 7 x}\n", "line 5: a sparse row needs attribute numbers 0 .. 1"},
      {header + "1,'x\n", "line 5: a quoted value is not closed"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.message);
    std::string error = ErrorOf(row.text, "t.arff", TableFormat{TableKind::Arff});
    EXPECT_NE(error.find(row.message), std::string::npos) << error;
  }
}

TEST(ArffDateFormat, ConvertsToTheReadersForms) {
  struct Row {
    const char* format;
    const char* value;
    const char* converted;  // null when the value does not fit
  };
  // Fields of one letter take one or two digits, and the result is padded: 3.1.2020 gives
  // 2020-01-03. HH also takes the single digit of 7:05. Text in single quotes stands for itself,
  // seconds are added when the format has none, and a fraction is dropped. The whole value must
  // match, so a trailing x is refused.
  const Row rows[] = {
      {"yyyy-MM-dd", "2020-01-31", "2020-01-31"},
      {"dd/MM/yyyy", "31/01/2020", "2020-01-31"},
      {"d.M.yyyy", "3.1.2020", "2020-01-03"},
      {"yyyyMMdd", "20200131", "2020-01-31"},
      {"yyyyMMdd", "2020131", nullptr},  // month 13
      {"yyyy-MM-dd", "2020-02-30", nullptr},
      {"HH:mm", "24:00", nullptr},
      {"HH:mm", "7:05", "07:05:00"},
      {"yyyy-MM-dd'T'HH:mm:ss", "2020-01-31T23:59:58", "2020-01-31 23:59:58"},
      {"yyyy-MM-dd HH:mm:ss.SSS", "2020-01-31 10:00:01.250", "2020-01-31 10:00:01"},
      {"yyyy-MM-dd", "2020/01/31", nullptr},
      {"yyyy-MM-dd", "2020-01-31x", nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.format) + " " + row.value);
    ArffDateFormat format;
    ASSERT_TRUE(format.Compile(row.format));
    std::string out;
    // Ends this test on a mismatch, so `out` is compared only after a conversion that succeeded.
    ASSERT_EQ(format.Convert(row.value, out), row.converted != nullptr);
    if (row.converted) {
      EXPECT_EQ(out, row.converted);
    }
  }
  // Compile refuses these itself, before a value is seen: a two-digit year, names of months or
  // weekdays, the twelve-hour clock, and formats that leave out the day or the minutes.
  for (const char* unsupported : {"yy-MM-dd", "MMM d, yyyy", "yyyy-MM", "HH", "EEE HH:mm", "hh:mm a"}) {
    SCOPED_TRACE(unsupported);
    EXPECT_FALSE(ArffDateFormat().Compile(unsupported));
  }
}

}  // namespace
}  // namespace trevik
