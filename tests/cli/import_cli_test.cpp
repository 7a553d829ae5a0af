// trevik-cli import end to end: repository data sets exported to CSV and
// ARFF and imported again build the same reports as the originals; names
// that need escapes survive build and classify; faults give one line and
// the right exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>

#include "cli/cli_support.h"
#include "input/item_reader.h"
#include "support/input_support.h"
#include "support/test_support.h"

namespace trevik {
namespace {

using testing::CliRun;
using testing::ReadFile;
using testing::RunCli;
using testing::WriteFile;

// The report less its date and time lines.
std::string Undated(const std::string& report) {
  // The first group is the start of the text or the newline before a dated line, and "$1" puts it
  // back. The line is emptied, not removed, so the remaining lines keep their places.
  static const std::regex dated("(^|\n)(Trevik \\[Release|Time:)[^\n]*");
  return std::regex_replace(report, dated, "$1");
}

// The records of a case file of `problem`, each a list of its item texts.
std::vector<std::vector<std::string>> Records(testing::InputState& job, const std::string& path) {
  // Reads the file with the program's own ItemReader and cuts the stream of items into records by
  // count, not by line ends. The names must already have been read into `job`, because the
  // attributes decide how many items make a record.
  const Problem& p = job.problem;
  // A class listed in the names file adds one item to each record, and implicit attributes take
  // none. Four attributes that are all read from the file plus a listed class give 1 + 4 = 5
  // items. Attributes are numbered from 1.
  int per_record = p.ClassAttribute == 0 ? 1 : 0;
  for (int a = 1; a <= p.AttributeCount; ++a) per_record += !p.attributes[a].IsImplicit();
  TextSource source;
  source.OpenText(ReadFile(path));
  ItemReader items(source, job.errors);
  std::vector<std::vector<std::string>> records;
  std::string item;
  while (items.ReadItem(item, '\0')) {
    // A new record is opened only when an item is there to go into it, so a full last record is
    // not followed by an empty one. An empty file gives no records.
    if (records.empty() || static_cast<int>(records.back().size()) == per_record) records.emplace_back();
    records.back().push_back(item);
  }
  return records;
}

// Column names of a data set read from its file: its attributes, then
// "class" when the names file lists the classes.
std::vector<std::string> Columns(const Problem& p) {
  // Skips the same attributes as Records and puts the class last under the same condition, so that
  // name i belongs to item i of a record.
  std::vector<std::string> names;
  for (int a = 1; a <= p.AttributeCount; ++a) {
    if (!p.attributes[a].IsImplicit()) names.push_back(p.attributes[a].name);
  }
  if (p.ClassAttribute == 0) names.push_back("class");
  return names;
}

// A field is quoted only if it holds a comma, a quote or a newline, and quotes inside it are
// doubled: `5", dark` becomes `"5"", dark"`. Other text, spaces at its ends included, is written
// as it is.
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// The header goes through the same quoting as the records, so a column name with a comma stays one
// field.
std::string AsCsv(testing::InputState& job, const std::string& path) {
  std::string csv;
  auto row = [&](const std::vector<std::string>& fields) {
    for (size_t i = 0; i < fields.size(); ++i) csv += (i ? "," : "") + CsvField(fields[i]);
    csv += "\n";
  };
  row(Columns(job.problem));
  for (const auto& record : Records(job, path)) row(record);
  return csv;
}

// A lone ? stays bare because ARFF reads that as a missing value, while '?' in quotes would be an
// ordinary text. Everything else is quoted, numbers too, with a backslash before quotes and
// backslashes: `it's` becomes `'it\'s'`.
std::string ArffText(const std::string& text) {
  if (text == "?") return text;
  std::string out = "'";
  for (char c : text) out += c == '\'' || c == '\\' ? std::string("\\") + c : std::string(1, c);
  return out + "'";
}

// An ARFF file of the same cases: discrete values as nominals in their
// order, dates and times with their formats, labels as strings.
std::string AsArff(testing::InputState& job, const std::string& path, const std::string& relation) {
  const Problem& p = job.problem;
  std::string arff = "% " + relation + " as ARFF\n@relation " + relation + "\n\n";
  // One flag for each column written, in the order of the items in a record; it must grow in step
  // with the @attribute lines, or the loop over the data would change the wrong column.
  std::vector<bool> dated;
  // Lists values[first] to values[last], both included. Attribute values are taken from index 2
  // and classes from index 1.
  auto nominal = [](const std::vector<std::string>& values, int first, int last) {
    std::string list = "{";
    for (int v = first; v <= last; ++v) list += (v > first ? "," : "") + ArffText(values[v]);
    return list + "}";
  };
  for (int a = 1; a <= p.AttributeCount; ++a) {
    const Attribute& att = p.attributes[a];
    if (att.IsImplicit()) continue;
    // The order of the tests matters: an attribute with several status bits gets the type of the
    // first test that holds, and only one without these bits is sorted into nominal or numeric by
    // its number of values.
    std::string type = att.status & StatusDate     ? "date yyyy-MM-dd"
                       : att.status & StatusTime   ? "date HH:mm:ss"
                       : att.status & StatusIgnore ? "string"
                       : att.value_count > 0       ? nominal(att.value_names, 2, att.value_count)
                                                   : "numeric";
    arff += "@attribute " + ArffText(att.name) + " " + type + "\n";
    dated.push_back(att.status & StatusDate);
  }
  // The class is declared as the last column whatever p.ClassAttribute says, so this fits only
  // data sets whose names file lists the classes; for those Records puts the class last as well.
  arff += "@attribute class " + nominal(p.class_list, 1, p.ClassCount) + "\n\n@data\n";
  dated.push_back(false);
  for (auto record : Records(job, path)) {
    for (size_t i = 0; i < record.size(); ++i) {
      std::string v = record[i];
      // The data set writes dates with slashes, but the column was declared as yyyy-MM-dd. Only
      // date columns are changed, so a slash in any other value survives.
      if (dated[i]) std::replace(v.begin(), v.end(), '/', '-');
      arff += (i ? "," : "") + ArffText(v);
    }
    arff += "\n";
  }
  return arff;
}

struct RoundTrip {
  const char* data_set;
  bool arff;
};

// Adds nothing to the base; TEST_P needs a class of this name to take its parameters from.
class ImportRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

// The data set exported with its test cases as a separate file, imported,
// built: the report is the original's, and so is the classifier.
TEST_P(ImportRoundTrip, BuildsTheOriginalsReport) {
  // The original is copied to one folder, and its export is imported into another. Both are then
  // built and used to classify the same test cases. Since the two stems have the same name, lines
  // of the report that name the data files can agree.
  const RoundTrip& trip = GetParam();
  const std::string name = trip.data_set;
  const std::string original = testing::MakeTempFolder("import-original");
  const std::string imported = testing::MakeTempFolder("import-" + name);
  std::string names = ReadFile(testing::DatasetFolder(name) + "/" + name + ".names");
  if (name == "dates") {
    // The computed attributes cannot come from a table; the rest can.
    names = ReadFile(std::string(TREVIK_SOURCE_DIR) + "/tests/data/dates/dates.names");
    // Each match takes the newline before a line with := along with the line itself, so no blank
    // line is left behind.
    names = std::regex_replace(names, std::regex("\n[^\n]*:=[^\n]*"), "");
  }
  const std::string from =
      name == "dates" ? std::string(TREVIK_SOURCE_DIR) + "/tests/data/dates" : testing::DatasetFolder(name);
  // The original is built from these same names, with the computed attributes already taken out
  // for dates; otherwise its report would hold attributes that the import could not have.
  WriteFile(original, name + ".names", names);
  for (const char* extension : {".data", ".test"})
    WriteFile(original, name + extension, ReadFile(from + "/" + name + extension));

  std::unique_ptr<testing::InputState> job = testing::ReadNamesText(names);
  const std::string ext = trip.arff ? ".arff" : ".csv";
  // The training and the test cases are exported separately and handed over with --test-file, so
  // the import keeps the original split and draws none of its own.
  for (const char* part : {"data", "test"}) {
    const std::string path = original + "/" + name + "." + part;
    WriteFile(imported, name + "-" + part + ext, trip.arff ? AsArff(*job, path, name) : AsCsv(*job, path));
  }
  CliRun import = RunCli({"import", imported + "/" + name + "-data" + ext, "--test-file",
                          imported + "/" + name + "-test" + ext, "--out", imported + "/" + name});
  ASSERT_EQ(import.status, 0) << import.err;

  CliRun want = RunCli({"build", original + "/" + name});
  CliRun got = RunCli({"build", imported + "/" + name});
  ASSERT_EQ(want.status, 0) << want.err;
  ASSERT_EQ(got.status, 0) << got.err << ReadFile(imported + "/" + name + ".names");
  EXPECT_EQ(Undated(got.out), Undated(want.out));
  // The classifiers are compared by what they output for the test cases, not by the text of their
  // files.
  EXPECT_EQ(CliRun(RunCli({"classify", imported + "/" + name, imported + "/" + name + ".test"})).out,
            RunCli({"classify", original + "/" + name, original + "/" + name + ".test"}).out);
  std::filesystem::remove_all(original);
  std::filesystem::remove_all(imported);
}

INSTANTIATE_TEST_SUITE_P(DataSets, ImportRoundTrip,
                         ::testing::Values(RoundTrip{"glass", false}, RoundTrip{"pima", false},
                                           RoundTrip{"zoo", true}, RoundTrip{"dates", true},
                                           RoundTrip{"iris", true}),
                         [](const ::testing::TestParamInfo<RoundTrip>& info) {
                           // Test names may hold only letters, digits and underscores, so the two
                           // parts are joined without a separator, as in zooArff or glassCsv.
                           return std::string(info.param.data_set) + (info.param.arff ? "Arff" : "Csv");
                         });

// Builds a table whose column names, labels, values and classes hold the characters that have a
// meaning in a names or data file, such as commas, periods, colons, bars and backslashes. The
// names must come out of the report and of the classified cases exactly as they went in.
TEST(ImportCli, EscapedNamesSurviveBuildAndClassify) {
  const char* colours[] = {"red, dark", "blue|light", " green", "x.", "back\\", "a: b"};
  const char* classes[] = {"yes.", "no: really", "a|b, c"};
  std::string csv = "\"id. no\",\"size: cm\",\"colour, hue\",\"the class.\"\n";
  std::map<std::string, std::string> class_of;
  for (int i = 0; i < 60; ++i) {
    const std::string label = "case " + std::to_string(i) + ", a.";
    // Colours and classes both follow i % 6, two colours to a class: 0 and 1 give "yes.", 2 and 3
    // "no: really", 4 and 5 "a|b, c". The colour thus settles the class, while the size runs in a
    // cycle of 7. Row 4, for example, is "back\" with class "a|b, c".
    const std::string klass = classes[i % 6 < 2 ? 0 : i % 6 < 4 ? 1 : 2];
    class_of[label] = klass;
    csv += CsvField(label) + "," + std::to_string(i % 7) + "," + CsvField(colours[i % 6]) + "," +
           CsvField(klass) + "\n";
  }
  const std::string folder = testing::MakeTempFolder("import-escapes");
  WriteFile(folder, "t.csv", csv);
  // Without --out the data set is written beside the table under its name, here `folder`/t.
  CliRun import = RunCli({"import", folder + "/t.csv", "--test=25", "--seed=3"});
  ASSERT_EQ(import.status, 0) << import.err;
  EXPECT_NE(import.err.find("Next: trevik-cli build " + folder + "/t\n"), std::string::npos) << import.err;

  CliRun build = RunCli({"build", folder + "/t"});
  ASSERT_EQ(build.status, 0) << build.err;
  EXPECT_EQ(build.out.find("***"), std::string::npos) << build.out;
  EXPECT_NE(build.out.find("colour, hue = red, dark: yes."), std::string::npos) << build.out;
  EXPECT_NE(build.out.find("colour, hue = back\\: a|b, c"), std::string::npos) << build.out;

  CliRun classify = RunCli({"classify", folder + "/t", folder + "/t.test"});
  ASSERT_EQ(classify.status, 0) << classify.err;
  std::istringstream lines(classify.out);
  std::string line;
  // Drops the header, so that the loop counts cases only.
  std::getline(lines, line);
  int cases = 0;
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    std::istringstream split(line);
    // The fields are split at tabs, which none of the names contain; the commas inside labels and
    // classes do no harm.
    for (std::string f; std::getline(split, f, '\t');) fields.push_back(f);
    ASSERT_EQ(fields.size(), 4u) << line;
    // Has to come before the lookup below, since operator[] on a map would add an unknown label
    // with an empty class.
    ASSERT_TRUE(class_of.count(fields[0])) << fields[0];
    EXPECT_EQ(fields[1], class_of[fields[0]]);
    EXPECT_EQ(fields[2], fields[1]);  // the colour gives the class
    ++cases;
  }
  // 25 percent of the 60 rows.
  EXPECT_EQ(cases, 15);
  std::filesystem::remove_all(folder);
}

// The three steps of the README on the example that ships.
TEST(ImportCli, TheExampleImportsBuildsAndClassifies) {
  const std::string stem = testing::MakeTempFolder("import-example") + "/customers";
  CliRun import = RunCli({"import", std::string(TREVIK_SOURCE_DIR) + "/examples/customers/customers.csv",
                          "--out", stem, "--test", "25", "--seed", "1"});
  ASSERT_EQ(import.status, 0) << import.err;
  CliRun build = RunCli({"build", stem});
  ASSERT_EQ(build.status, 0) << build.err;
  EXPECT_EQ(build.out.find("***"), std::string::npos) << build.out;
  // The example is split by --test 25 into 300 cases to build from and 100 to test with, 400 rows
  // in all.
  EXPECT_NE(build.out.find("Read 300 cases (8 attributes) from customers.data"), std::string::npos)
      << build.out;
  EXPECT_NE(build.out.find("Evaluation on test data (100 cases)"), std::string::npos) << build.out;
  CliRun classify = RunCli({"classify", stem, stem + ".test"});
  ASSERT_EQ(classify.status, 0) << classify.err;
  // One line for each of the 100 test cases and one for the header.
  EXPECT_EQ(std::count(classify.out.begin(), classify.out.end(), '\n'), 101);
  std::filesystem::remove_all(stem.substr(0, stem.rfind('/')));
}

// The same table is imported from standard input without a seed and then from the file with the
// seed that the first import reported. Equal files show that the reported seed is enough to repeat
// the split.
TEST(ImportCli, StandardInputAndTheSeed) {
  const std::string folder = testing::MakeTempFolder("import-stdin");
  // Semicolons separate the fields because the numbers use decimal commas. Row 0 is 0,5;y;q and
  // row 39 is 39,5;y;p, the two rows looked for further down.
  std::string csv = "a;b;class\n";
  for (int i = 0; i < 40; ++i)
    csv += std::to_string(i) + ",5;" + (i % 3 ? "x" : "y") + ";" + (i % 2 ? "p" : "q") + "\n";
  WriteFile(folder, "in.csv", csv);
  // The second argument of RunCli names the file that is fed to standard input. With - there is no
  // file name to go by, so --format and --out have to be given.
  CliRun piped =
      RunCli({"import", "-", "--format", "csv", "--decimal-comma", "--out", folder + "/s", "--test", "30"},
             folder + "/in.csv");
  ASSERT_EQ(piped.status, 0) << piped.err;
  // The matches point into piped.err and do not copy it, so that string must stay unchanged until
  // the seed has been used.
  std::smatch seed;
  ASSERT_TRUE(std::regex_search(piped.err, seed,
                                std::regex("trevik-cli: seed (\\d+) \\(repeat with --seed (\\d+)\\)")))
      << piped.err;
  EXPECT_EQ(seed[1], seed[2]);
  CliRun again = RunCli({"import", folder + "/in.csv", "--decimal-comma", "--out", folder + "/f", "--test",
                         "30", "--seed", seed[1]});
  ASSERT_EQ(again.status, 0) << again.err;
  for (const char* extension : {".data", ".test"}) {
    EXPECT_EQ(ReadFile(folder + "/s" + extension), ReadFile(folder + "/f" + extension)) << extension;
  }
  // Decimal commas are points in the data set, and every row is in one file.
  const std::string cases = ReadFile(folder + "/f.data") + ReadFile(folder + "/f.test");
  EXPECT_NE(cases.find("0.5, y, q\n"), std::string::npos) << cases;
  EXPECT_NE(cases.find("39.5, y, p\n"), std::string::npos) << cases;
  // Together with the equal split above, 40 lines over both files show that no row was lost or
  // written twice.
  EXPECT_EQ(std::count(cases.begin(), cases.end(), '\n'), 40);
  // Nothing is left of the copy of standard input.
  std::set<std::string> files;
  // The whole folder is compared with an exact list, so that a temporary file under any name would
  // be noticed.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) files.insert(entry.path().filename());
  EXPECT_EQ(files,
            (std::set<std::string>{"in.csv", "s.names", "s.data", "s.test", "f.names", "f.data", "f.test"}));
  std::filesystem::remove_all(folder);
}

// Faults in the command itself, a target column that the table lacks among them, give status 2;
// files that cannot be read, used or replaced give status 1. Each prints a single line, and a
// failed import leaves existing files as they were.
TEST(ImportCli, FaultsGiveOneLineAndTheirStatus) {
  const std::string folder = testing::MakeTempFolder("import-faults");
  WriteFile(folder, "ok.csv", "a,class\n1,x\n2,y\n");
  WriteFile(folder, "ragged.csv", "a,b,class\n1,2,x\n3,y\n");
  WriteFile(folder, "taken.csv", "a,class\n1,x\n2,y\n");
  WriteFile(folder, "taken.names", "keep\n");
  // Thirty rows with thirty different ids, to be refused when that column is chosen as the target.
  std::string ids = "id,class\n";
  for (int i = 0; i < 30; ++i) ids += "k" + std::to_string(i) + (i % 2 ? ",x\n" : ",y\n");
  WriteFile(folder, "ids.csv", ids);
  const std::string ok = folder + "/ok.csv";
  struct Row {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  const Row rows[] = {
      {{"import"}, 2, "trevik-cli: no file to import given; try 'trevik-cli --help'\n"},
      {{"import", ok, "--bogus"}, 2, "trevik-cli: unknown option `--bogus'; try 'trevik-cli --help'\n"},
      {{"import", ok, "--test", "0"}, 2, "--test: `0' is not a percentage above 0 and below 100"},
      {{"import", ok, "--test", "20", "--test-file", ok}, 2, "--test and --test-file cannot both be given"},
      {{"import", ok, "--type", "a=number"}, 2, "--type: `a=number' is not COLUMN=TYPE"},
      {{"import", ok, "--target", "b"}, 2, "no column `b' in " + ok},
      {{"import", "-"}, 2, "standard input (-) needs --format and --out"},
      {{"import", folder + "/missing.csv"},
       1,
       folder + "/missing.csv: cannot open: No such file or directory\n"},
      // Read twice, so only a regular file (standard input is copied first).
      {{"import", folder}, 1, folder + ": cannot open: Is a directory\n"},
      {{"import", folder + "/ragged.csv"},
       1,
       folder + "/ragged.csv, line 3: 2 values where the header names 3 columns\n"},
      {{"import", folder + "/taken.csv"},
       1,
       folder + "/taken.names: exists already; give --force to replace"},
      {{"import", folder + "/ids.csv", "--target", "1"},
       1,
       "the target `id' has 30 distinct values in 30 rows: too many to be classes"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.message);
    CliRun run = RunCli(row.args);
    EXPECT_EQ(run.status, row.status);
    EXPECT_NE(run.err.find(row.message), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  // The names file that was in the way still has its old contents, and the ragged table left no
  // names file behind.
  EXPECT_EQ(ReadFile(folder + "/taken.names"), "keep\n");
  EXPECT_FALSE(std::filesystem::exists(folder + "/ragged.names"));
  // Asking for help is not a fault, even with a file to import given: the status is 0 and the text
  // goes to standard output.
  CliRun help = RunCli({"import", ok, "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Options of import:"), std::string::npos);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace trevik
