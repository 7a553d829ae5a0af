// trevik-cli export: the formats on real classifiers (the DOT read back by
// Graphviz), the choice of file and trial, and the messages and exit
// statuses of everything that can go wrong.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "cli/cli_support.h"
#include "cli/export_command.h"
#include "support/test_support.h"

namespace trevik {
namespace {

using nlohmann::json;
using testing::CliRun;
using testing::RunCli;

// Counts matches that do not overlap, as each search starts behind the match before. `what` must
// not be empty, or the search would never move on.
int CountOf(const std::string& text, const std::string& what) {
  int count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
  return count;
}

// A copy of a data set with a classifier built by trevik-cli.
std::string Built(const std::string& name, const std::vector<std::string>& flags) {
  const std::string folder = testing::CopyDataSet(name);
  std::vector<std::string> args = {"build", "--quiet"};
  args.insert(args.end(), flags.begin(), flags.end());
  args.push_back(folder + "/" + name);
  // This is an EXPECT because ASSERT can be used only in functions that return void. After a
  // failed build the stem is still returned, and the test fails again where it needs the
  // classifier.
  EXPECT_EQ(RunCli(args).status, 0) << name;
  return folder + "/" + name;
}

bool GraphvizPresent() {
  const char* path = std::getenv("PATH");
  // An unset PATH gives a null pointer, from which no string may be made, so it is searched as an
  // empty one. An empty result means that dot was not found.
  return !FindProgram("dot", path != nullptr ? path : "").empty();
}

// Graphviz draws each node and edge of the DOT as one group of the SVG.
TEST(ExportCli, GraphvizReadsTheDotOfRealTrees) {
  if (!GraphvizPresent()) GTEST_SKIP() << "Graphviz's dot is not installed (tools/install-deps installs it)";
  struct Row {
    const char* data_set;
    std::vector<std::string> build_flags, export_flags;
    int trees;  // clusters drawn
  };
  // The last number is how many trees are drawn, not how many were built: both housevotes rows
  // build 3 trials, but "--trial 2" picks one of them.
  const Row rows[] = {
      {"iris", {}, {}, 1},
      {"soybean", {"--subsets"}, {}, 1},
      {"pima", {"--fuzzy"}, {}, 1},
      {"housevotes", {"--boost", "3"}, {"--trial", "all"}, 3},
      {"housevotes", {"--boost", "3"}, {"--trial", "2"}, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.data_set + (" " + (row.export_flags.empty() ? "" : row.export_flags.back())));
    const std::string stem = Built(row.data_set, row.build_flags);
    std::vector<std::string> args = {"export", stem, "--format", "dot"};
    args.insert(args.end(), row.export_flags.begin(), row.export_flags.end());
    const CliRun dot = RunCli(args);
    ASSERT_EQ(dot.status, 0) << dot.err;
    // Index 3 is the value after --format in {export, STEM, --format, dot}, so the second run
    // differs from the first in the format alone.
    args[3] = "svg";
    const CliRun svg = RunCli(args);
    ASSERT_EQ(svg.status, 0) << svg.err;
    EXPECT_EQ(svg.err, "");  // no warning from Graphviz either
    EXPECT_EQ(svg.out.compare(0, 5, "<?xml"), 0);
    // Every node line of the DOT is drawn, the legend with them; every edge too.
    const int nodes = CountOf(dot.out, " [shape=");
    const int edges = CountOf(dot.out, " -> ");
    EXPECT_EQ(CountOf(svg.out, "class=\"node\""), nodes);
    EXPECT_EQ(CountOf(svg.out, "class=\"edge\""), edges);
    // A tree has one edge fewer than it has nodes, so several trees have as many fewer as there
    // are trees. Three trees of 5 nodes give 15 nodes and 12 edges; the legend makes 16 nodes, and
    // 16 - 1 = 12 + 3.
    EXPECT_EQ(nodes - 1, edges + row.trees);  // trees, plus the legend
    // Trees are framed as clusters only when there are several; a single tree is drawn without a
    // frame, so the count is then 0.
    EXPECT_EQ(CountOf(svg.out, "class=\"cluster\""), row.trees > 1 ? row.trees : 0);
  }
}

TEST(ExportCli, NamesWithQuotesBackslashesAndMarkupSurvive) {
  if (!GraphvizPresent()) GTEST_SKIP() << "Graphviz's dot is not installed (tools/install-deps installs it)";
  const std::string folder = testing::MakeTempFolder("export-odd");
  // In the file a backslash keeps the comma inside the first class name, which reads: yes,
  // "really". The byte e9 is an e with an acute accent in Latin-1; alone it is not valid UTF-8, so
  // the export has to convert it to c3 a9, as the checks below expect.
  testing::WriteFile(folder, "odd.names",
                     "yes\\, \"really\", no <&> caf\xe9.\n\nsize \\\"x\\\": continuous.\n");
  std::string data;
  // Sizes 0 to 19 belong to one class and 20 to 39 to the other, so a single cut on the size
  // separates them. That makes the attribute with the odd name the test at the root, where the
  // JSON check looks for it.
  for (int i = 0; i < 40; ++i)
    data += std::to_string(i) + (i < 20 ? ",no <&> caf\xe9\n" : ",yes\\, \"really\"\n");
  testing::WriteFile(folder, "odd.data", data);
  ASSERT_EQ(RunCli({"build", "--quiet", folder + "/odd"}).status, 0);

  const CliRun svg = RunCli({"export", folder + "/odd", "--format", "svg"});
  ASSERT_EQ(svg.status, 0) << svg.err;
  EXPECT_EQ(svg.err, "");
  // SVG is XML, so quotes, < , > and & have to come out as entities. The backslashes of the names
  // file are gone.
  EXPECT_NE(svg.out.find("yes, &quot;really&quot;"), std::string::npos);
  EXPECT_NE(svg.out.find("no &lt;&amp;&gt; caf\xc3\xa9"), std::string::npos);
  EXPECT_NE(svg.out.find("size &quot;x&quot;"), std::string::npos);

  const CliRun out = RunCli({"export", folder + "/odd", "--format", "json"});
  ASSERT_EQ(out.status, 0);
  // Parsing is a check too: the library throws on malformed JSON and on strings that are not valid
  // UTF-8.
  const json doc = json::parse(out.out);
  EXPECT_EQ(doc["names"]["classes"][1], "no <&> caf\xc3\xa9");
  EXPECT_EQ(doc["trials"][0]["tree"]["attribute"], "size \"x\"");
}

TEST(ExportCli, JsonHoldsEveryTrialUnlessOneIsChosen) {
  const std::string stem = Built("glass", {"--boost", "4"});
  const CliRun all = RunCli({"export", stem, "--format=json"});
  ASSERT_EQ(all.status, 0) << all.err;
  const json doc = json::parse(all.out);
  EXPECT_EQ(doc["trial_count"], 4);
  ASSERT_EQ(doc["trials"].size(), 4u);
  // Trials are numbered from 0, so the last of four is trial 3.
  EXPECT_EQ(doc["trials"][3]["trial"], 3);

  const CliRun one = RunCli({"export", stem, "--format", "json", "--trial", "2"});
  ASSERT_EQ(one.status, 0);
  const json single = json::parse(one.out);
  ASSERT_EQ(single["trials"].size(), 1u);
  // "--trial 2" must give the same object as index 2 of the full list, which shows that choosing a
  // trial changes neither its number nor its contents.
  EXPECT_EQ(single["trials"][0], doc["trials"][2]);
}

TEST(ExportCli, ReadsTheNewerClassifierUnlessTold) {
  const std::string folder = testing::CopyDataSet("zoo");
  const std::string stem = folder + "/zoo";
  ASSERT_EQ(RunCli({"build", "--quiet", stem}).status, 0);
  ASSERT_EQ(RunCli({"build", "--quiet", "--rules", stem}).status, 0);
  // Written later, the rules are the classifier; --tree picks the tree.
  std::filesystem::last_write_time(
      stem + ".tree", std::filesystem::last_write_time(stem + ".rules") - std::chrono::seconds(5));
  struct Row {
    std::vector<std::string> flags;
    const char* classifier;
  };
  // Without a flag the newer file wins, here the rules; --tree gets the older one, and --rules
  // names what the age would choose anyway.
  for (const Row& row : {Row{{}, "rules"}, Row{{"--tree"}, "tree"}, Row{{"--rules"}, "rules"}}) {
    std::vector<std::string> args = {"export", stem, "--format", "json"};
    args.insert(args.end(), row.flags.begin(), row.flags.end());
    const CliRun run = RunCli(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(json::parse(run.out)["classifier"], row.classifier);
  }
  // A picture always draws the tree.
  const CliRun dot = RunCli({"export", stem, "--format", "dot"});
  EXPECT_EQ(dot.status, 0);
  EXPECT_NE(dot.out.find("digraph"), std::string::npos);
}

TEST(ExportCli, WarnsWhenTheNamesChangedAfterTheClassifier) {
  const std::string stem = Built("iris", {});
  // The time is set by hand, since files written shortly after one another may carry times too
  // close to order them.
  std::filesystem::last_write_time(
      stem + ".names", std::filesystem::last_write_time(stem + ".tree") + std::chrono::seconds(5));
  const CliRun run = RunCli({"export", stem, "--format", "json"});
  // The age is a reason for a warning only: the run ends with 0, and the warning goes to stderr,
  // so stdout can still be parsed as JSON.
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.err.find("warning: iris.names is newer than iris.tree"), std::string::npos) << run.err;
  EXPECT_EQ(json::parse(run.out)["classifier"], "tree");
}

TEST(ExportCli, OutWritesTheFileWhole) {
  const std::string stem = Built("iris", {});
  const std::string path = testing::MakeTempFolder("export-out") + "/iris.dot";
  // The file is there beforehand, with other contents and with a mode a newly created file would
  // not normally get, so the test covers replacing a file.
  testing::WriteFile(std::filesystem::path(path).parent_path().string(), "iris.dot", "old\n");
  ::chmod(path.c_str(), 0640);
  const CliRun run = RunCli({"export", stem, "--format", "dot", "--out", path});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(testing::ReadFile(path), RunCli({"export", stem, "--format", "dot"}).out);
  struct stat status {};
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  // The mask leaves the permission bits and drops the file type. The new contents must keep the
  // 0640 of the old file.
  EXPECT_EQ(status.st_mode & 0777, 0640u);
  // Nothing is left beside it.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path())) {
    (void)entry;
    ++files;
  }
  // Only iris.dot itself may be in the folder; a temporary file left from the writing would make
  // it 2.
  EXPECT_EQ(files, 1);
}

TEST(ExportCli, FailuresSayWhatWentWrong) {
  const std::string iris = Built("iris", {});
  const std::string zoo_rules = Built("zoo", {"--rules"});
  const std::string unwritable = testing::MakeTempFolder("export-missing") + "/no/such/folder/x.json";
  struct Row {
    std::vector<std::string> args;
    int status;
    const char* message;
  };
  // Status 2 is for what the command line alone shows to be wrong, status 1 for what shows only
  // with the files at hand. So "--format dot --rules" gives 2, while drawing zoo, whose only
  // classifier is a ruleset, gives 1. In the same way "--trial x" gives 2, but "--trial 1" gives
  // 1, because iris.tree has to be read to learn that it holds trial 0 only.
  const Row rows[] = {
      {{"export", iris}, 2, "--format dot, json or svg is needed"},
      {{"export", iris, "--format", "png"}, 2, "`png' is not one of dot, json, svg"},
      {{"export", iris, "--format", "dot", "--trial", "x"}, 2, "--trial: `x'"},
      {{"export", iris, "--format", "dot", "--rules"}, 2, "a ruleset has no tree to draw"},
      {{"export", iris, "--format", "json", "--tree", "--rules"}, 2, "exclude each other"},
      {{"export", iris, "--format", "json", "--colour"}, 2, "unknown option `--colour'"},
      {{"export", "--format", "json"}, 2, "no data set given"},
      {{"export", iris + "-none", "--format", "json"}, 1, "Cannot find names file for iris-none"},
      {{"export", iris, "--format", "dot", "--trial", "1"}, 1, "--trial 1: iris.tree holds trial 0 only"},
      {{"export", zoo_rules, "--format", "dot"}, 1, "is a ruleset, which has no tree to draw"},
      {{"export", zoo_rules, "--format", "json", "--tree"}, 1, "cannot find"},
      {{"export", iris, "--format", "json", "--out", unwritable}, 1, "cannot write"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.args.back());
    const CliRun run = RunCli(row.args);
    EXPECT_EQ(run.status, row.status);
    EXPECT_NE(run.err.find(row.message), std::string::npos) << run.err;
    // Whatever the failure, stdout stays empty, so a reader of the export never gets part of one.
    EXPECT_EQ(run.out, "");
  }
}

TEST(ExportCli, OutputPrefixFindsTheClassifierThatBuildWroteThere) {
  const std::string folder = testing::CopyDataSet("iris");
  const std::string iris = folder + "/iris";
  ASSERT_EQ(RunCli({"build", "--quiet", "--rules", "--output", folder + "/run", iris}).status, 0);
  const CliRun run = RunCli({"export", iris, "--format", "json", "--output=" + folder + "/run"});
  ASSERT_EQ(run.status, 0) << run.err;
  const json exported = json::parse(run.out);
  // The stem still names the data set, while the file is named after the prefix.
  EXPECT_EQ(exported["stem"], "iris");
  EXPECT_EQ(exported["file"], "run.rules");
  EXPECT_EQ(exported["classifier"], "rules");
  // Nothing was written beside the data set, and there is nothing to find.
  const CliRun beside = RunCli({"export", iris, "--format", "json"});
  EXPECT_EQ(beside.status, 1);
  EXPECT_EQ(beside.err, "trevik-cli: Cannot find classifier for iris\n");
  // Help is help, for export too.
  const CliRun help = RunCli({"export", iris, "--help"});
  // The command has no --format, which would otherwise be an error with status 2; --help comes
  // before that check.
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("  --output PREFIX   use the classifier PREFIX.tree or PREFIX.rules\n"),
            std::string::npos);
  std::filesystem::remove_all(folder);
}

TEST(ExportCli, SvgWithoutGraphvizSaysSo) {
  const std::string iris = Built("iris", {});
  // The value is copied into a string because the pointer from getenv may no longer hold it after
  // setenv.
  const std::string saved = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  const std::string empty = testing::MakeTempFolder("export-path");
  // A relative folder on the path is never searched: a planted "dot" there stays unrun.
  testing::WriteFile(empty, "dot", "#!/bin/sh\necho planted\n");
  ::chmod((empty + "/dot").c_str(), 0755);
  const std::string cwd = std::filesystem::current_path().string();
  // The child starts in the current folder of this process, so the planted program lies where "."
  // points. The PATH set next, ".:", names that folder twice, as an empty entry also means the
  // current folder.
  std::filesystem::current_path(empty);
  ::setenv("PATH", ".:", 1);
  const CliRun run = RunCli({"export", iris, "--format", "svg"});
  ::setenv("PATH", saved.c_str(), 1);
  // The folder and PATH belong to the whole test process, so both are put back before the checks
  // and before other tests run.
  std::filesystem::current_path(cwd);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("needs the dot program of Graphviz, which was not found"), std::string::npos)
      << run.err;
  EXPECT_EQ(run.out, "");
}

}  // namespace
}  // namespace trevik
