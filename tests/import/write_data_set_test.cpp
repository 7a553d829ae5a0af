// Imported data sets read back by the engine's own names and case readers,
// and the files' safety: nothing replaced without force, sources never
// overwritten, held-out rows chosen per class from a seed.
#include "import/write_data_set.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "import/import_error.h"
#include "import/import_support.h"
#include "support/input_support.h"
#include "support/test_support.h"

namespace trevik {
namespace {

using testing::ReadFile;
using testing::ScanText;

// Writes a text as a quoted CSV field by doubling each quote in it: say "hi" becomes "say ""hi""".
// Commas and line breaks need no more than the surrounding quotes.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// Writes `text` as folder/t.csv and imports it as folder/t.
WriteResult Import(const std::string& text, std::string& folder, const ImportChoices& choices = {},
                   OutputRequest request = {}, const std::string& test_text = "") {
  ScanResult scan = ScanText(text, "t.csv", folder);
  if (!test_text.empty()) {
    // The second file can only be written now, because the folder is made by ScanText. Both files
    // are then scanned again together, so the types come from the values of both.
    testing::WriteFile(folder, "u.csv", test_text);
    ImportSources sources = scan.sources;
    sources.test_path = folder + "/u.csv";
    scan = ScanSources(sources);
  }
  // The stem depends on the new folder, so a stem given by the caller is replaced. The other
  // settings of the request, such as the share held out and the seed, are kept.
  request.stem = folder + "/t";
  return WriteDataSet(scan, PlanImport(scan, choices), request);
}

// The names in the folder, sorted because a directory_iterator gives them in no fixed order and
// the tests compare whole lists.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(WriteDataSet, AwkwardTextsReadBackThroughTheEnginesReaders) {
  struct Text {
    const char* raw;
    const char* reads_as;  // what a names or case file can give back
  };
  // Most of these hold characters that mean something in a names or case file: the comma, the
  // colon, the period, the bar that starts a comment, and the backslash. Others look like a
  // keyword, a number or an unknown value. `reads_as` differs from `raw` just where white space is
  // normalised: a tab or line break becomes a blank, and trailing blanks go.
  const Text texts[] = {
      {"a,b", "a,b"},
      {"key: value", "key: value"},
      {"ends with a period.", "ends with a period."},
      {"pipe | bar", "pipe | bar"},
      {"back\\slash\\", "back\\slash\\"},
      {"\"quoted\" 'single'", "\"quoted\" 'single'"},
      {" leading blank", " leading blank"},
      {"two  spaces   three", "two  spaces   three"},
      {"a. b", "a. b"},
      {"3.14", "3.14"},
      {"x.|y", "x.|y"},
      {"...", "..."},
      {".", "."},
      {",", ","},
      {"\\", "\\"},
      {"[ordered] first", "[ordered] first"},
      {"continuous", "continuous"},
      {"?x", "?x"},
      {"\xc3\xbc"
       "n\xc3\xaf"
       "c\xc3\xb6"
       "de",
       "\xc3\xbc"
       "n\xc3\xaf"
       "c\xc3\xb6"
       "de"},
      {"tab\tinside", "tab inside"},
      {"trailing blank  ", "trailing blank"},
      {"line\r\nbreak", "line break"},
  };
  const char* classes[] = {"yes, really.", "no: never", "maybe | so\\"};
  const size_t n = std::size(texts);
  // The column names carry the same special characters as the values, since they are written to
  // the names file too.
  std::string csv = Quoted("a,b: c.") + "," + Quoted(" lead|bar\\") + "," + Quoted("id. x") + ",cls\n";
  // Two rounds over the texts, so each value appears twice, while the number in front makes each
  // label unique. The number column is the row number plus a half, which ties each case read back
  // to its row.
  for (size_t i = 0; i < 2 * n; ++i) {
    const std::string label = "#" + std::to_string(i) + " " + texts[i % n].raw;
    csv += Quoted(texts[i % n].raw) + "," + std::to_string(i) + ".5," + Quoted(label) + "," +
           Quoted(classes[i % 3]) + "\n";
  }
  std::string folder;
  Import(csv, folder);

  std::unique_ptr<testing::InputState> job = testing::NewState();
  ASSERT_TRUE(testing::ReadNamesText(*job, ReadFile(folder + "/t.names"))) << job->report.memory();
  ASSERT_TRUE(testing::ReadCasesText(*job, ReadFile(folder + "/t.data"))) << job->report.memory();
  // Reading can succeed with errors reported along the way, so the count is checked as well.
  EXPECT_EQ(job->errors.ErrorCount, 0) << job->report.memory();
  const Problem& p = job->problem;
  // Four columns but three attributes: the class is not counted. Attributes and classes are
  // numbered from 1.
  ASSERT_EQ(p.AttributeCount, 3);
  EXPECT_EQ(p.attributes[1].name, "a,b: c.");
  EXPECT_EQ(p.attributes[2].name, " lead|bar\\");
  EXPECT_EQ(p.attributes[3].name, "id. x");
  EXPECT_EQ(p.LabelAttribute, 3);
  ASSERT_EQ(p.ClassCount, 3);
  // Classes are numbered in the order in which the rows first show them, which is the order of the
  // array for rows 0, 1 and 2.
  for (int c = 1; c <= 3; ++c) EXPECT_EQ(p.ClassName(c), classes[c - 1]);
  // One value starts with `[ordered]`, which must stay part of that value and not mark the
  // attribute as ordered.
  EXPECT_EQ(p.attributes[1].status & StatusOrdered, 0);

  ASSERT_EQ(p.CaseCount, static_cast<int>(2 * n));
  for (int k = 0; k < p.CaseCount; ++k) {
    const std::string expected = texts[k % n].reads_as;
    SCOPED_TRACE(expected);
    Case c = p.cases[k];
    EXPECT_EQ(p.attributes[1].value_names[ValueNumber(c[1])], expected);
    // Halves of this size are exact in a float, so plain equality works.
    EXPECT_EQ(c[2].continuous, k + 0.5f);
    EXPECT_EQ(p.SlotText(c[3]), "#" + std::to_string(k) + " " + expected);
    EXPECT_EQ(p.ClassName(CaseClass(c)), classes[k % 3]);
  }
  std::filesystem::remove_all(folder);
}

TEST(WriteDataSet, UnknownNotApplicableAndTypedValuesReadBack) {
  // Each column but the last two has one unknown, all in the second row and each written
  // differently: NA, a question mark, nothing and null. N/A stands in a number column, a discrete
  // column and the class.
  const std::string csv =
      "n,d,t,s,k,class\n"
      "N/A,2002-04-03,7:05,2002-04-03T12:00:30,N/A,a\n"
      "NA,?,,null,x,b\n"
      "2,2002/04/04,23:59:59,2002-04-03 12:01,y,N/A\n"
      "3,2002-04-05,00:00,2002-04-05 00:00,x,a\n";
  std::string folder;
  WriteResult result = Import(csv, folder);
  // One count for each column, the class last. N/A is not counted as unknown.
  EXPECT_EQ(result.unknowns, (std::vector<long long>{1, 1, 1, 1, 0, 0}));
  EXPECT_TRUE(result.warnings.empty());
  std::unique_ptr<testing::InputState> job = testing::NewState();
  ASSERT_TRUE(testing::ReadNamesText(*job, ReadFile(folder + "/t.names")));
  ASSERT_TRUE(testing::ReadCasesText(*job, ReadFile(folder + "/t.data")));
  EXPECT_EQ(job->errors.ErrorCount, 0) << job->report.memory();
  const Problem& p = job->problem;
  ASSERT_EQ(p.CaseCount, 4);
  // The types are found from the values that are left: N/A and NA do not stop `n` from being
  // continuous.
  EXPECT_TRUE(p.attributes[1].IsContinuous());
  EXPECT_TRUE(p.attributes[2].status & StatusDate);
  EXPECT_TRUE(p.attributes[3].status & StatusTime);
  EXPECT_TRUE(p.attributes[4].status & StatusTimestamp);
  // 7:05 is stored as seconds since midnight, 25500.
  EXPECT_EQ(p.cases[0][3].continuous, 7 * 3600 + 5 * 60);
  EXPECT_EQ(p.cases[2][4].continuous - p.cases[0][4].continuous, 0);  // 12:00:30 rounds up to 12:01
  EXPECT_TRUE(IsNotApplicable(p.cases[0][5]));
  for (int a = 1; a <= 4; ++a) EXPECT_TRUE(IsUnknown(p.cases[1][a])) << a;
  EXPECT_TRUE(IsNotApplicable(p.cases[0][1]));
  // In the class column N/A is an ordinary class name, so the case is kept.
  EXPECT_EQ(p.ClassName(CaseClass(p.cases[2])), "N/A");
  std::filesystem::remove_all(folder);
}

TEST(WriteDataSet, LongTextsAreCutToWhatTheReadersTake) {
  // A value last in its list is followed by the list's period, which the
  // reader counts too.
  const std::string name(1500, 'n'), value(1200, 'v'), label(2000, 'l');
  std::string csv = name + ",id,class\n";
  for (int i = 0; i < 4; ++i) {
    csv += (i % 2 ? value + "," : "short,") + label + std::to_string(i) + "," + (i % 2 ? value : "a") + "\n";
  }
  std::string folder;
  ImportChoices choices;
  // The second column is made a label by choice. The first stays open, and the list may be shorter
  // than the columns, so the class has no entry.
  choices.types = {std::nullopt, ColumnType::Label};
  Import(csv, folder, choices);
  std::unique_ptr<testing::InputState> job = testing::NewState();
  ASSERT_TRUE(testing::ReadNamesText(*job, ReadFile(folder + "/t.names"))) << job->report.memory();
  ASSERT_TRUE(testing::ReadCasesText(*job, ReadFile(folder + "/t.data"))) << job->report.memory();
  EXPECT_EQ(job->errors.ErrorCount, 0) << job->report.memory();
  const Problem& p = job->problem;
  EXPECT_EQ(p.attributes[1].name, name.substr(0, LongestItemText));
  // Value 1 of a discrete attribute is N/A, `short` is 2 as the first one met, and the long value
  // is 3. It comes last in its list, where the period follows it.
  EXPECT_EQ(p.attributes[1].value_names.at(3), value.substr(0, LongestItemText));
  EXPECT_EQ(p.ClassName(2), value.substr(0, LongestItemText));
  ASSERT_EQ(p.CaseCount, 4);
  // The row number at the end of each label lies beyond the cut, so what is left is only the
  // repeated letter.
  EXPECT_EQ(p.SlotText(p.cases[0][2]), label.substr(0, LongestItemText));
  std::filesystem::remove_all(folder);
}

TEST(WriteDataSet, ValuesThatDoNotFitAChosenTypeBecomeUnknown) {
  ImportChoices choices;
  // The types are forced: left to themselves, `x` and `soon` would be counted when the types are
  // found.
  choices.types = {ColumnType::Continuous, ColumnType::Date};
  std::string folder;
  WriteResult result = Import("n,d,class\n1,2020-01-01,a\nx,soon,b\n2,2020-13-01,a\n", folder, choices);
  EXPECT_EQ(ReadFile(folder + "/t.data"), "1, 2020-01-01, a\n?, ?, b\n2, ?, a\n");
  // Column `d` loses two values, `soon` and the date with month 13, and `n` loses one. The rows
  // stay, with a question mark in each place.
  EXPECT_EQ(result.unknowns, (std::vector<long long>{1, 2, 0}));
  // One warning for each column with its count, not one for each value.
  ASSERT_EQ(result.warnings.size(), 2u);
  EXPECT_NE(result.warnings[0].find("column `n': 1 value not a number"), std::string::npos);
  EXPECT_NE(result.warnings[1].find("column `d': 2 values not of its type"), std::string::npos);
  std::filesystem::remove_all(folder);
}

TEST(WriteDataSet, ASeparateTestFileIsTypedWithTheFirst) {
  std::string folder;
  WriteResult result = Import("c,n,class\nred,1,a\nblue,2,b\n", folder, {}, {}, "c,n,class\ngreen,x,a\n");
  EXPECT_EQ(result.data_cases, 2);
  EXPECT_EQ(result.test_cases, 1);
  const std::string names = ReadFile(folder + "/t.names");
  // The test file's x makes n discrete, and its green a value of c.
  EXPECT_NE(names.find("c:  red, blue, green.\nn:  1, 2, x.\n"), std::string::npos) << names;
  EXPECT_EQ(ReadFile(folder + "/t.test"), "green, x, a\n");

  std::string other;
  try {
    // `m` in the second file stands where the first has `n`. Import has already set `other` by its
    // first scan when the second one throws, so the folder can be removed below.
    Import("c,n,class\nred,1,a\nblue,2,b\n", other, {}, {}, "c,m,class\ngreen,x,a\n");
    ADD_FAILURE() << "columns that differ were taken";
  } catch (const ImportError& e) {
    EXPECT_NE(std::string(e.what()).find("column 2 is `m' here and `n' there"), std::string::npos)
        << e.what();
  }
  std::filesystem::remove_all(folder);
  std::filesystem::remove_all(other);
}

TEST(WriteDataSet, NothingIsReplacedWithoutForce) {
  const std::string csv = "a,class\n1,x\n2,y\n";
  std::string folder;
  ScanResult scan = ScanText(csv, "t.csv", folder);
  OutputRequest request;
  request.stem = folder + "/t";
  WriteDataSet(scan, PlanImport(scan, {}), request);
  const std::string data = ReadFile(folder + "/t.data");
  // With t.data gone, the names and test files alone must be enough to stop the next import.
  std::filesystem::remove(folder + "/t.data");
  testing::WriteFile(folder, "t.names", "old names\n");
  testing::WriteFile(folder, "t.test", "old test\n");
  try {
    WriteDataSet(scan, PlanImport(scan, {}), request);
    ADD_FAILURE() << "an existing data set was replaced";
  } catch (const ImportError& e) {
    EXPECT_NE(std::string(e.what()).find("exists already; give --force"), std::string::npos) << e.what();
  }
  EXPECT_EQ(ReadFile(folder + "/t.names"), "old names\n");
  // No new t.data either: the refusal has to come before anything is put in place, not halfway
  // through the files.
  EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"t.csv", "t.names", "t.test"}));

  // With force every file is new, and an old test set goes with the old data.
  request.force = true;
  WriteResult result = WriteDataSet(scan, PlanImport(scan, {}), request);
  EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"t.csv", "t.data", "t.names"}));
  // The same scan and the same plan give the same file again, byte for byte.
  EXPECT_EQ(ReadFile(folder + "/t.data"), data);
  ASSERT_EQ(result.warnings.size(), 1u);
  EXPECT_NE(result.warnings[0].find("removed the old"), std::string::npos);
  std::filesystem::remove_all(folder);
}

TEST(WriteDataSet, NeverOverwritesItsSource) {
  std::string folder;
  // The source is called t.data and the stem is `t`, so the data file to be written would be the
  // source itself. Force, set below, must not allow that.
  ScanResult scan = ScanText("a,class\n1,x\n2,y\n", "t.data", folder);
  OutputRequest request;
  request.stem = folder + "/t";
  request.force = true;
  EXPECT_THROW(WriteDataSet(scan, PlanImport(scan, {}), request), ImportError);
  EXPECT_EQ(ReadFile(folder + "/t.data"), "a,class\n1,x\n2,y\n");
  // No t.names is left either, so the import gave up without keeping any of its files.
  EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"t.data"}));

  // The scan is still good after the refused write, so it is used again for a stem in a folder
  // that does not exist.
  request.stem = folder + "/missing/t";
  try {
    WriteDataSet(scan, PlanImport(scan, {}), request);
    ADD_FAILURE() << "wrote into a folder that is not there";
  } catch (const ImportError& e) {
    EXPECT_NE(std::string(e.what()).find(folder + "/missing/t.data: cannot create a file here"),
              std::string::npos)
        << e.what();
  }
  std::filesystem::remove_all(folder);
}

TEST(WriteDataSet, AStopLeavesNoFileBehind) {
  std::string csv = "a,class\n";
  for (int i = 0; i < 5000; ++i) csv += std::to_string(i) + (i % 2 ? ",x\n" : ",y\n");
  std::string folder;
  ScanResult scan = ScanText(csv, "t.csv", folder);
  // Set from the start, so each stage has to notice it by itself. The sources hold a pointer to
  // it.
  std::atomic<bool> stop{true};
  ImportSources stopped = scan.sources;
  stopped.stop = &stop;
  // First the scan is stopped, on a copy of the sources, so that the finished `scan` is still
  // there for the second half.
  EXPECT_THROW(ScanSources(stopped), ImportError);
  // Only now does the finished scan get the flag, which puts the stop into the writing and not
  // into the scan before it.
  scan.sources.stop = &stop;
  OutputRequest request;
  request.stem = folder + "/t";
  // Asks for a test file too, so that the check below covers all the files an import can write.
  request.test_percent = 10;
  try {
    WriteDataSet(scan, PlanImport(scan, {}), request);
    ADD_FAILURE() << "the stop was not heard";
  } catch (const ImportError& e) {
    EXPECT_STREQ(e.what(), ImportStoppedText);
  }
  EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"t.csv"}));
  std::filesystem::remove_all(folder);
}

TEST(WriteDataSet, HoldOutKeepsClassSharesAndFollowsTheSeed) {
  std::string csv = "id,class\n";
  // Every fourth row is a `b`, which makes 50 of them against 150 of `a`. A fifth of each is 10
  // and 30, the counts expected at the end.
  for (int i = 0; i < 200; ++i) csv += std::to_string(i) + "," + (i % 4 == 0 ? "b" : "a") + "\n";
  csv += "200,?\n201,?\n";
  // Imports the same rows with a seed and returns the test file's text. Each call has a folder of
  // its own and removes it, so two calls share nothing but the data.
  auto held = [&](uint32_t seed) {
    std::string folder;
    OutputRequest request;
    request.test_percent = 20;
    request.seed = seed;
    WriteResult result = Import(csv, folder, {}, request);
    // The two rows with an unknown class are counted too: held out or not, no row is lost.
    EXPECT_EQ(result.data_cases + result.test_cases, 202);
    std::string test = ReadFile(folder + "/t.test");
    std::filesystem::remove_all(folder);
    return test;
  };
  const std::string test = held(7);
  std::map<std::string, int> per_class;
  // Below the first id, so that row 0 passes the order check when it is held out.
  int last_id = -1;
  size_t start = 0;
  while (start < test.size()) {
    // Each line has the form `12, a`: the id ends at the comma, and the class begins two
    // characters after it and runs to the line break.
    size_t comma = test.find(", ", start), end = test.find('\n', start);
    int id = std::stoi(test.substr(start, comma - start));
    EXPECT_GT(id, last_id);  // the file's order
    last_id = id;
    ++per_class[test.substr(comma + 2, end - comma - 2)];
    start = end + 1;
  }
  EXPECT_EQ(per_class["a"], 30);
  EXPECT_EQ(per_class["b"], 10);
  EXPECT_EQ(per_class.count("?") ? per_class["?"] : 0, 0);  // 20% of 2 rounds to 0
  EXPECT_EQ(held(7), test);
  // Compares whole files; the share of each class is fixed, so a different seed shows only in
  // which rows are held out.
  EXPECT_NE(held(8), test);
}

}  // namespace
}  // namespace trevik
