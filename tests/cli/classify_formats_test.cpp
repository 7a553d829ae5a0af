// What `trevik-cli classify` prints for scripts: a probability per class
// that sums to 1 and is largest for the class predicted, the same lines as
// TSV, CSV and JSON, cases from standard input, and case labels.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <thread>

#include "cli/cli_support.h"
#include "support/test_support.h"

namespace trevik {
namespace {

using testing::CliRun;
using testing::CopyDataSet;
using testing::ReadFile;
using testing::RunCli;
using testing::WriteFile;

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(text);
  while (std::getline(in, field, separator)) fields.push_back(field);
  return fields;
}

struct Kind {
  const char* name;
  std::vector<std::string> flags;
  bool rules, boosted;
};

const Kind Kinds[] = {
    {"tree", {}, false, false},
    {"fuzzy tree", {"--fuzzy"}, false, false},
    {"rules", {"--rules"}, true, false},
    {"boosted tree", {"--boost", "10"}, false, true},
    {"boosted rules", {"--rules", "--boost", "10"}, true, true},
};

void Build(const std::string& stem, const std::vector<std::string>& flags) {
  std::vector<std::string> args{"build", "--quiet"};
  args.insert(args.end(), flags.begin(), flags.end());
  args.push_back(stem);
  const CliRun run = RunCli(args);
  ASSERT_EQ(run.status, 0) << run.err;
}

// The default class of the first ruleset of a .rules file.
std::string DefaultClass(const std::string& rules) {
  std::smatch m;
  if (!std::regex_search(rules, m, std::regex("default=\"([^\"]*)\""))) return "";
  return m[1];
}

TEST(ClassifyProbabilities, SumToOneAndAreLargestForThePredictedClass) {
  int ties = 0;
  for (const char* name : {"iris", "glass", "housevotes", "soybean", "zoo"}) {
    const std::string folder = CopyDataSet(name);
    const std::string stem = folder + "/" + name;
    for (const Kind& kind : Kinds) {
      SCOPED_TRACE(std::string(name) + " " + kind.name);
      Build(stem, kind.flags);
      // Trees and rules are saved side by side: the newer one is used.
      const std::string default_class = kind.rules ? DefaultClass(ReadFile(stem + ".rules")) : "";
      const CliRun run = RunCli({"classify", "--probs", stem, stem + ".test"});
      ASSERT_EQ(run.status, 0) << run.err;
      const std::vector<std::string> lines = Split(run.out, '\n');
      ASSERT_GT(lines.size(), 1u);
      const std::vector<std::string> header = Split(lines[0], '\t');
      ASSERT_GT(header.size(), 5u);
      const std::vector<std::string> classes(header.begin() + 4, header.end());
      for (size_t i = 1; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        const std::vector<std::string> fields = Split(lines[i], '\t');
        ASSERT_EQ(fields.size(), header.size());
        std::vector<double> probs;
        for (size_t k = 4; k < fields.size(); ++k) probs.push_back(std::stod(fields[k]));
        double sum = 0;
        for (double p : probs) {
          EXPECT_GE(p, 0);
          sum += p;
        }
        EXPECT_NEAR(sum, 1.0, 1e-5);
        const size_t predicted = std::find(classes.begin(), classes.end(), fields[2]) - classes.begin();
        ASSERT_LT(predicted, classes.size());
        const double best = *std::max_element(probs.begin(), probs.end());
        EXPECT_EQ(probs[predicted], best);
        const size_t first_best = std::find(probs.begin(), probs.end(), best) - probs.begin();
        if (first_best == predicted) continue;
        // A tie: a tree gives it to the lowest class, a ruleset to its
        // default class when that is among the tied, a boosted vote to a
        // class drawn at random.
        ++ties;
        if (kind.boosted) continue;
        if (kind.rules) {
          EXPECT_EQ(fields[2], default_class);
        } else {
          ADD_FAILURE() << "a tree's tie went to " << fields[2];
        }
      }
    }
    std::filesystem::remove_all(folder);
  }
  std::cout << "ties between the largest probabilities: " << ties << "\n";
}

// The test cases of zoo (labelled) with one case of unknown class added.
std::string ZooCases(const std::string& folder) {
  std::string cases = ReadFile(folder + "/zoo.test");
  const std::string first = cases.substr(0, cases.find('\n'));
  cases += "mystery" + first.substr(first.find(','), first.rfind(',') - first.find(',')) + ", ?\n";
  WriteFile(folder, "zoo.cases", cases);
  return folder + "/zoo.cases";
}

TEST(ClassifyFormats, JsonAndCsvSayWhatTheTsvSays) {
  const std::string folder = CopyDataSet("zoo");
  const std::string stem = folder + "/zoo";
  const std::string cases = ZooCases(folder);
  for (const Kind& kind : {Kinds[0], Kinds[4]}) {
    SCOPED_TRACE(kind.name);
    Build(stem, kind.flags);
    const CliRun tsv = RunCli({"classify", "--probs", stem, cases});
    const CliRun csv = RunCli({"classify", "--probs", "--format", "csv", stem, cases});
    const CliRun json = RunCli({"classify", "--probs", "--format=json", stem, cases});
    ASSERT_EQ(tsv.status, 0) << tsv.err;
    ASSERT_EQ(csv.status, 0) << csv.err;
    ASSERT_EQ(json.status, 0) << json.err;

    // No zoo name holds a comma or a quote: the CSV is the TSV with commas.
    std::string commas = tsv.out;
    std::replace(commas.begin(), commas.end(), '\t', ',');
    EXPECT_EQ(csv.out, commas);

    const std::vector<std::string> rows = Split(tsv.out, '\n');
    const std::vector<std::string> objects = Split(json.out, '\n');
    ASSERT_EQ(objects.size() + 1, rows.size());  // JSON lines have no header
    const std::vector<std::string> header = Split(rows[0], '\t');
    for (size_t i = 0; i < objects.size(); ++i) {
      SCOPED_TRACE(objects[i]);
      const std::vector<std::string> fields = Split(rows[i + 1], '\t');
      const nlohmann::ordered_json line = nlohmann::ordered_json::parse(objects[i]);
      EXPECT_EQ(line.size(), 5u);
      EXPECT_EQ(line["case"], fields[0]);
      // The label, not the case number.
      EXPECT_NE(fields[0][0], '#');
      if (fields[1] == "?") {
        EXPECT_TRUE(line["given"].is_null());
      } else {
        EXPECT_EQ(line["given"], fields[1]);
      }
      EXPECT_EQ(line["predicted"], fields[2]);
      EXPECT_EQ(line["confidence"].get<double>(), std::stod(fields[3]));
      const nlohmann::ordered_json& probs = line["probs"];
      ASSERT_EQ(probs.size() + 4, header.size());
      size_t k = 4;
      for (const auto& [name, p] : probs.items()) {
        EXPECT_EQ(name, header[k]);
        EXPECT_EQ(p.get<double>(), std::stod(fields[k]));
        ++k;
      }
    }
    EXPECT_EQ(Split(rows.back(), '\t')[0], "mystery");
    EXPECT_EQ(Split(rows.back(), '\t')[1], "?");

    // Without --probs the lines stop at the confidence.
    const CliRun plain = RunCli({"classify", "--format", "json", stem, cases});
    EXPECT_EQ(nlohmann::json::parse(plain.out.substr(0, plain.out.find('\n'))).size(), 4u);
  }
  std::filesystem::remove_all(folder);
}

TEST(ClassifyFormats, NamesWithCommasAndQuotesAreQuotedAndEscaped) {
  const std::string folder = testing::MakeTempFolder("cli-awkward");
  WriteFile(folder, "odd.names", "a\\,b, c\"d.\n\nid: label.\nx: continuous.\n");
  WriteFile(folder, "odd.data",
            "one,1,a\\,b\ntw\"o,2,a\\,b\nthree,3,c\"d\nfour,4,c\"d\nfive,5,c\"d\nsix,1,a\\,b\n");
  const std::string stem = folder + "/odd";
  Build(stem, {});
  const CliRun csv = RunCli({"classify", "--probs", "--format", "csv", stem, stem + ".data"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  const std::vector<std::string> rows = Split(csv.out, '\n');
  EXPECT_EQ(rows[0], "case,given,predicted,confidence,\"a,b\",\"c\"\"d\"");
  EXPECT_EQ(rows[2].rfind("\"tw\"\"o\",\"a,b\",\"a,b\",", 0), 0u) << rows[2];
  const CliRun json = RunCli({"classify", "--probs", "--format", "json", stem, stem + ".data"});
  const nlohmann::json line = nlohmann::json::parse(Split(json.out, '\n')[1]);
  EXPECT_EQ(line["case"], "tw\"o");
  EXPECT_EQ(line["given"], "a,b");
  EXPECT_TRUE(line["probs"].contains("c\"d"));
  std::filesystem::remove_all(folder);
}

TEST(ClassifyFormats, DashReadsTheCasesFromStandardInput) {
  const std::string folder = CopyDataSet("glass");
  const std::string stem = folder + "/glass";
  Build(stem, {"--rules"});
  const CliRun from_file = RunCli({"classify", "--probs", stem, stem + ".test"});
  const CliRun from_stdin = RunCli({"classify", "--probs", stem, "-"}, stem + ".test");
  ASSERT_EQ(from_stdin.status, 0) << from_stdin.err;
  EXPECT_EQ(from_stdin.out, from_file.out);
  // A pipe too, which no name opens again: fed as it is read.
  const std::string fifo = folder + "/cases.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] { WriteFile(folder, "cases.fifo", ReadFile(stem + ".test")); });
  const CliRun from_pipe = RunCli({"classify", "--probs", stem, "-"}, fifo);
  writer.join();
  EXPECT_EQ(from_pipe.status, 0) << from_pipe.err;
  EXPECT_EQ(from_pipe.out, from_file.out);
  // Named as a case file, a pipe is refused (and not waited on), as any
  // input that is not a file.
  const CliRun named = RunCli({"classify", stem, fifo});
  EXPECT_EQ(named.status, 1);
  EXPECT_GT(std::count(from_file.out.begin(), from_file.out.end(), '\n'), 50);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace trevik
