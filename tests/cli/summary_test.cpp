// `trevik-cli build --summary-json`: the figures of the JSON summary are
// those of the report (errors, costs, confusion matrices, folds), of the
// saved classifier (the attributes it tests), and of the run (outcome,
// options), and the summary is written atomically or not at all.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "cli/cli_support.h"
#include "support/test_support.h"

namespace trevik {
namespace {

using nlohmann::json;
using testing::CliRun;
using testing::CopyDataSet;
using testing::ReadFile;
using testing::RunCli;
using testing::WriteFile;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// Gives a figure of the summary the report's width and rounding, so that the two can be compared
// as text. The format must take one double; a result longer than 63 characters is cut.
std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// A confusion matrix as the report prints it, from the line after
// "<-classified as"'s; empty when `at` is not such a header.
std::vector<std::vector<int>> ReadMatrix(const std::vector<std::string>& lines, size_t at, int classes) {
  std::vector<std::vector<int>> matrix;
  const std::string tail = "    <-classified as";
  const std::string& header = lines[at];
  // The length test comes first because the subtraction would wrap round for a line shorter than
  // the tail. A line that is no header gives an empty matrix, so callers may try line after line.
  if (header.size() < tail.size() + 1 ||
      header.compare(header.size() - tail.size(), tail.size(), tail) != 0) {
    return matrix;
  }
  // The header is one character, a column for each class, then the 19-character tail. With 3
  // classes and a 35-character header, each column is (35 - 1 - 19) / 3 = 5 wide.
  const size_t width = (header.size() - 1 - tail.size()) / classes;
  for (int real = 0; real < classes; ++real) {
    const std::string& row = lines[at + 2 + real];
    std::vector<int> cells;
    for (int predicted = 0; predicted < classes; ++predicted) {
      // A blank cell counts as 0, since std::stoi would throw on it. With a width of 5, the cell
      // for predicted class 2 (counted from 0) starts at character 1 + 2 * 5 = 11.
      const std::string cell = row.substr(1 + predicted * width, width);
      cells.push_back(cell.find_first_not_of(' ') == std::string::npos ? 0 : std::stoi(cell));
    }
    matrix.push_back(cells);
  }
  return matrix;
}

// What was found of one evaluation block. A count left at -1 means that its heading or boost line
// was not met. sizes, errors and costs run in parallel, with one entry for each trial row in the
// order of the report.
struct ReportBlock {
  int cases = -1;
  std::vector<int> sizes, errors;
  std::vector<std::string> costs;  // the Cost column's texts
  int boost_errors = -1;
  std::string boost_cost;
  std::vector<std::vector<int>> matrix;
};

// The evaluation block after "Evaluation on `what` data (N cases):".
ReportBlock ReadBlock(const std::string& report, const std::string& what, int classes) {
  ReportBlock block;
  const std::vector<std::string> lines = Lines(report);
  const std::regex heading("Evaluation on " + what + " data \\((\\d+) cases\\):");
  // The groups are trial number (may be absent), size, errors, cost and mark. A tab followed by "
  // 9    4( 2.7%)   <<" gives size 9, errors 4 and no cost. The cost keeps its leading blanks,
  // because it is compared with a padded figure.
  const std::regex trial(R"(^(\s*\d+)?\t\s+(\d+)\s+(\d+)\(\s*[0-9.]+%\)( *[0-9.]+)?(   <<)?$)");
  const std::regex boost(R"(^boost\t\s+(\d+)\(\s*[0-9.]+%\)( *[0-9.]+)?   <<$)");
  size_t i = 0;
  std::smatch m;
  while (i < lines.size() && !std::regex_match(lines[i], m, heading)) ++i;
  if (i == lines.size()) return block;
  block.cases = std::stoi(m[1]);
  // Starts one past the heading, which itself begins with "Evaluation on" and would end the loop
  // at once. The next block or the time line stops it, so the training block cannot pick up rows
  // of the test block.
  for (++i; i < lines.size() && lines[i].rfind("Evaluation on", 0) != 0 && lines[i].rfind("Time:", 0) != 0;
       ++i) {
    if (std::regex_match(lines[i], m, trial)) {
      block.sizes.push_back(std::stoi(m[2]));
      block.errors.push_back(std::stoi(m[3]));
      block.costs.push_back(m[4]);
    } else if (std::regex_match(lines[i], m, boost)) {
      block.boost_errors = std::stoi(m[1]);
      block.boost_cost = m[2];
    } else if (block.matrix.empty()) {
      // Tried on each line that is no result row until a header turns up; once a matrix has been
      // read, later lines leave it alone.
      block.matrix = ReadMatrix(lines, i, classes);
    }
  }
  return block;
}

// A failed build is recorded but does not end the function; json::parse then throws if the file
// holds no valid JSON. The path must name a real file, as the summary is read back from it.
json RunWithSummary(const std::string& stem, const std::vector<std::string>& flags, const std::string& path) {
  std::vector<std::string> args{"build", "--quiet", "--summary-json", path};
  args.insert(args.end(), flags.begin(), flags.end());
  args.push_back(stem);
  const CliRun run = RunCli(args);
  EXPECT_EQ(run.status, 0) << run.err;
  return json::parse(ReadFile(path));
}

// Checks one block of the summary against the same block of the report. A failing ASSERT leaves
// only this helper, so the caller goes on. Without a costs file the trial costs must be null, not
// 0.
void ExpectBlockAgrees(const json& summary, const char* key, const ReportBlock& block, bool costs) {
  SCOPED_TRACE(key);
  const json& part = summary[key];
  ASSERT_TRUE(part.is_object()) << summary.dump();
  EXPECT_EQ(part["cases"], block.cases);
  ASSERT_EQ(part["trials"].size(), block.errors.size());
  for (size_t t = 0; t < block.errors.size(); ++t) {
    const json& row = part["trials"][t];
    EXPECT_EQ(row["trial"], static_cast<int>(t));
    EXPECT_EQ(row["size"], block.sizes[t]);
    EXPECT_EQ(row["errors"], block.errors[t]);
    if (costs) {
      // The report has rounded the cost to two decimals, so texts are compared: 0.5 must give "
      // 0.50", blanks included, as the regex captured it.
      EXPECT_EQ(Format("%7.2f", row["cost"].get<double>()), block.costs[t]);
    } else {
      EXPECT_TRUE(row["cost"].is_null());
    }
  }
  // The boosted vote decides the final errors when there is one, the first trial otherwise. at()
  // throws if the block has no trial row.
  const int final_errors = block.boost_errors >= 0 ? block.boost_errors : block.errors.at(0);
  EXPECT_EQ(part["final"]["errors"], final_errors);
  if (block.boost_errors >= 0) {
    EXPECT_EQ(part["boost"]["errors"], block.boost_errors);
    if (costs) {
      EXPECT_EQ(Format("%7.2f", part["boost"]["cost"].get<double>()), block.boost_cost);
    }
  } else {
    EXPECT_TRUE(part["boost"].is_null());
  }
  const json& matrix = part["confusion"];
  const int classes = static_cast<int>(summary["classes"].size());
  ASSERT_EQ(matrix.size(), static_cast<size_t>(classes));
  // All cells must add up to the cases, and the diagonal to those classified correctly: with 100
  // cases and 8 final errors it must hold 92.
  int total = 0, correct = 0;
  for (int i = 0; i < classes; ++i) {
    for (int j = 0; j < classes; ++j) total += matrix[i][j].get<int>();
    correct += matrix[i][i].get<int>();
  }
  EXPECT_EQ(total, block.cases);
  EXPECT_EQ(correct, block.cases - final_errors);
  // The return below is needed because the rest indexes block.matrix, which has no rows here. The
  // size and sums checked above must then do.
  if (classes > 20) {
    EXPECT_TRUE(block.matrix.empty());  // the report has none; the summary has
    return;
  }
  EXPECT_EQ(matrix, json(block.matrix));
  // Precision and recall of each class, from the report's matrix.
  for (int c = 0; c < classes; ++c) {
    // Row c adds up the cases whose real class is c, column c the cases given class c. With 8
    // hits, 2 cases lost to other classes and 1 wrongly gained, precision is 8/9 and recall 8/10.
    // An empty column or row would mean 0/0, so the summary must hold null.
    int row = 0, column = 0;
    for (int k = 0; k < classes; ++k) {
      row += block.matrix[c][k];
      column += block.matrix[k][c];
    }
    const json& figures = part["per_class"][c];
    EXPECT_EQ(figures["class"], summary["classes"][c]);
    EXPECT_EQ(figures["cases"], row);
    if (column == 0) {
      EXPECT_TRUE(figures["precision"].is_null());
    } else {
      EXPECT_DOUBLE_EQ(figures["precision"].get<double>(), static_cast<double>(block.matrix[c][c]) / column);
    }
    if (row == 0) {
      EXPECT_TRUE(figures["recall"].is_null());
    } else {
      EXPECT_DOUBLE_EQ(figures["recall"].get<double>(), static_cast<double>(block.matrix[c][c]) / row);
    }
  }
}

// Test nodes (a tree) or conditions (a ruleset) per attribute in a saved
// classifier file: the lines that start with a type and name an attribute
// (a leaf names none).
std::map<std::string, int> TestsInFile(const std::string& text) {
  // Holds only attributes with at least one test, so a lookup must take a missing name as 0. A
  // line counts once, for the first att= in it.
  std::map<std::string, int> tests;
  const std::regex att("att=\"([^\"]*)\"");
  for (const std::string& line : Lines(text)) {
    std::smatch m;
    if (line.rfind("type=", 0) == 0 && std::regex_search(line, m, att)) ++tests[m[1]];
  }
  return tests;
}

TEST(Summary, FiguresAreThoseOfTheReportAndTheClassifier) {
  struct Row {
    const char* name;
    std::vector<std::string> flags;
    const char* costs;  // a costs file to add, or null
  };
  const Row rows[] = {
      {"glass", {}, nullptr},
      {"housevotes", {"--rules", "--boost", "10"}, nullptr},
      {"pima", {"--boost", "10"}, "neg, pos: 3\n"},
      {"breastcancer", {"--rules"}, "benign, malignant: 4\n"},
      {"soybean", {"--rules", "--bands", "5", "--sample", "60", "--seed", "4"}, nullptr},
      {"letter", {}, nullptr},  // 26 classes: no matrix in the report
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.name) + " " + ::testing::PrintToString(row.flags));
    const std::string folder = CopyDataSet(row.name);
    if (row.costs != nullptr) WriteFile(folder, std::string(row.name) + ".costs", row.costs);
    const std::string stem = folder + "/" + row.name;
    const json summary = RunWithSummary(stem, row.flags, folder + "/summary.json");
    const std::string report = ReadFile(stem + ".out");
    const bool rules = std::find(row.flags.begin(), row.flags.end(), "--rules") != row.flags.end();

    EXPECT_EQ(summary["summary_version"], 1);
    EXPECT_EQ(summary["outcome"], "completed");
    EXPECT_EQ(summary["costs"], row.costs != nullptr);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(report, m, std::regex(R"(\nRead (\d+) cases \((\d+) attributes\))")));
    EXPECT_EQ(summary["counts"]["training_cases"], std::stoi(m[1]));
    EXPECT_EQ(summary["counts"]["attributes"], std::stoi(m[2]));
    const int classes = summary["counts"]["classes"];
    EXPECT_EQ(summary["classes"].size(), static_cast<size_t>(classes));

    const ReportBlock training = ReadBlock(report, "training", classes);
    const ReportBlock test = ReadBlock(report, "test", classes);
    // Compared with the trial rows printed and not with the number asked for, as boosting may stop
    // early.
    EXPECT_EQ(summary["trials_built"], training.errors.size());
    ExpectBlockAgrees(summary, "training", training, row.costs != nullptr);
    ExpectBlockAgrees(summary, "test", test, row.costs != nullptr);
    EXPECT_EQ(summary["counts"]["test_cases"], test.cases);
    EXPECT_TRUE(summary["cross_validation"].is_null());
    ASSERT_TRUE(std::regex_search(report, m, std::regex(R"(\n\nTime: ([0-9.]+) secs\n)")));
    EXPECT_EQ(Format("%.1f", summary["seconds"].get<double>()), m[1].str());

    // The attributes tested are those of the saved classifier.
    const std::map<std::string, int> in_file = TestsInFile(ReadFile(stem + (rules ? ".rules" : ".tree")));
    ASSERT_EQ(summary["attribute_usage"].size(), static_cast<size_t>(summary["counts"]["attributes"]));
    int used = 0;
    double most = 0;
    for (const json& usage : summary["attribute_usage"]) {
      const auto found = in_file.find(usage["attribute"]);
      EXPECT_EQ(usage["tests"], found == in_file.end() ? 0 : found->second) << usage.dump();
      EXPECT_EQ(usage["tests"] == 0, usage["cases"] == 0.0) << usage.dump();
      used += usage["tests"].get<int>() > 0;
      most = std::max(most, usage["cases"].get<double>());
    }
    // Without this, a summary and a classifier file that both showed no tests at all would pass
    // the loop above.
    EXPECT_GT(used, 0);
    // A single tree's root test sees every training case.
    if (!rules && training.errors.size() == 1 && row.costs == nullptr) {
      EXPECT_GE(most, summary["counts"]["training_cases"].get<double>());
    }
    std::filesystem::remove_all(folder);
  }
}

TEST(Summary, CrossValidationFoldsAreThoseOfTheReport) {
  const std::string folder = CopyDataSet("glass");
  const std::string stem = folder + "/glass";
  // Both runs share one stem, so the second overwrites the report and summary of the first. The
  // fold count must stay the second flag, because it is read from there below.
  for (const std::vector<std::string>& flags : std::vector<std::vector<std::string>>{
           {"--xval", "5", "--seed", "3"}, {"--xval", "4", "--rules", "--boost", "3"}}) {
    SCOPED_TRACE(::testing::PrintToString(flags));
    const json summary = RunWithSummary(stem, flags, folder + "/summary.json");
    const std::vector<std::string> lines = Lines(ReadFile(stem + ".out"));
    const json& cv = summary["cross_validation"];
    ASSERT_TRUE(cv.is_object()) << summary.dump();
    EXPECT_TRUE(summary["training"].is_null());
    EXPECT_EQ(summary["trials_built"], 0);
    const size_t at = std::find(lines.begin(), lines.end(), "[ Summary ]") - lines.begin();
    ASSERT_LT(at + 6, lines.size());
    const size_t folds = cv["folds"].size();
    EXPECT_EQ(folds, static_cast<size_t>(std::stoi(flags[1])));
    int cases = 0;
    bool sizes = true;
    for (size_t f = 0; f < folds; ++f) {
      const json& fold = cv["folds"][f];
      cases += fold["cases"].get<int>();
      sizes = sizes && !fold["size"].is_null();
      // Fold rows begin six lines below the heading. With 5 folds they fill at + 6 to at + 10;
      // after one more line the mean stands at at + 12 and the standard error at at + 13.
      const std::string& line = lines[at + 6 + f];
      // The row is cut by position: four characters of fold number, counted from 0, and a tab,
      // then six of size, then the error rate.
      EXPECT_EQ(line.substr(0, 5), Format("%4.0f\t", static_cast<double>(f)));
      EXPECT_EQ(line.substr(11), Format(" %10.1f%%", fold["error_percent"].get<double>())) << line;
      // An asterisk fills the column when the report gives no size. The comparison is skipped
      // then, as get<double>() would throw on a null size.
      if (line.substr(5, 6) != "     *") {
        EXPECT_EQ(line.substr(5, 6), Format(" %5g", fold["size"].get<double>()));
      }
      EXPECT_DOUBLE_EQ(fold["error_percent"].get<double>(),
                       100.0 * fold["errors"].get<int>() / fold["cases"].get<int>());
    }
    EXPECT_EQ(cases, summary["counts"]["training_cases"]);
    const std::string& mean = lines[at + 7 + folds];
    const std::string& se = lines[at + 8 + folds];
    // The format yields 12 characters (a blank, ten for the number, the percent sign), so the end
    // of the line is compared without its label.
    EXPECT_EQ(mean.substr(mean.size() - 12), Format(" %10.1f%%", cv["mean"]["error_percent"].get<double>()));
    EXPECT_EQ(se.substr(se.size() - 12), Format(" %10.1f%%", cv["se"]["error_percent"].get<double>()));
    // Sizes are summed only when every fold has one (no boosting).
    EXPECT_EQ(cv["mean"]["size"].is_null(), !sizes);
    EXPECT_EQ(cv["mean"]["size"].is_null(), mean.substr(7, 6) == "      ");
    if (sizes) {
      EXPECT_EQ(mean.substr(7, 6), Format("%6.1f", cv["mean"]["size"].get<double>()));
    }
    // The matrix over all folds closes the report.
    size_t header = lines.size() - 1;
    while (header > at && lines[header].find("<-classified as") == std::string::npos) --header;
    // The search above runs upwards and stops at the summary heading if it meets no header;
    // ReadMatrix then returns an empty matrix and the comparison fails. Glass has 6 classes.
    EXPECT_EQ(cv["confusion"], json(ReadMatrix(lines, header, 6)));
  }
  std::filesystem::remove_all(folder);
}

TEST(Summary, OutcomeSeedAndOptionsOfTheRun) {
  const std::string folder = CopyDataSet("iris");
  const std::string stem = folder + "/iris";
  // To stdout, without the report.
  const CliRun run = RunCli({"build", "--summary-json", "-", "--xval", "3", "--no-rules", "--cf=30", stem});
  ASSERT_EQ(run.status, 0) << run.err;
  // Parsing takes all of stdout, so other text there would make it throw; the seed notice has to
  // go to stderr.
  const json summary = json::parse(run.out);
  const json& options = summary["options"];
  EXPECT_EQ(options["cross_validate"], true);
  EXPECT_EQ(options["folds"], 3);
  EXPECT_EQ(options["rules"], false);
  EXPECT_EQ(options["cf_percent"], 30);
  EXPECT_EQ(options["min_cases"], 2);
  EXPECT_EQ(options["seed_from_clock"], true);
  EXPECT_EQ(run.err, "trevik-cli: seed " + std::to_string(options["seed"].get<int>()) +
                         " (repeat with --seed " + std::to_string(options["seed"].get<int>()) + ")\n");
  EXPECT_EQ(summary["data_set"]["stem"], "iris");
  EXPECT_EQ(summary["data_set"]["output"], stem);

  // A failed run still says what happened.
  std::filesystem::remove(stem + ".data");
  const CliRun failed =
      RunCli({"build", "--quiet", "--summary-json", folder + "/failed.json", "--seed", "9", stem});
  EXPECT_EQ(failed.status, 1);
  const json failure = json::parse(ReadFile(folder + "/failed.json"));
  EXPECT_EQ(failure["outcome"], "failed");
  EXPECT_EQ(failure["messages"], json::array({"*** cannot open file iris.data"}));
  EXPECT_EQ(failure["options"]["seed"], 9);
  EXPECT_EQ(failure["options"]["seed_from_clock"], false);
  // On a const object, operator[] needs the key to exist, so results that a failed run never
  // reached must be present as null and not left out.
  EXPECT_TRUE(failure["training"].is_null());
  EXPECT_TRUE(failure["seconds"].is_null());

  // A summary that cannot be written is an error, and leaves nothing behind.
  const CliRun unwritable =
      RunCli({"build", "--quiet", "--summary-json", folder + "/no/such/folder.json", stem});
  EXPECT_EQ(unwritable.status, 1);
  // The data file is still gone, so status 1 alone would not show that the summary could not be
  // written. The message does, and may stand anywhere in stderr.
  EXPECT_NE(unwritable.err.find("trevik-cli: cannot write " + folder +
                                "/no/such/folder.json: The folder does not exist\n"),
            std::string::npos)
      << unwritable.err;
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace trevik
