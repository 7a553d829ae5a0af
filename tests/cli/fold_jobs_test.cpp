// Cross-validation spread over jobs: `build --xval N --fold F` writes one
// fold as a part, `merge-folds` puts the parts of a run together into the
// report the run writes in one process, and refuses parts that are missing,
// doubled or of another run; `classify --first-case` lets shards of a case
// file classified apart join into the output of one run.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/cli_support.h"
#include "support/test_support.h"

namespace trevik {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::CliRun;
using testing::CopyDataSet;
using testing::ReadFile;
using testing::RunCli;
using testing::WithoutDates;
using testing::WriteFile;

// Takes `a` by value, so a braced list at the call becomes the result itself, and `b` is appended
// to it. The order of the arguments is kept: in RunFoldJobs the options land after the stem, so
// the command line has to accept options behind its file argument.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Runs the fold jobs of a run with `options` into `prefix`; false when one failed.
bool RunFoldJobs(const std::string& stem, const std::string& prefix, int folds,
                 const std::vector<std::string>& options) {
  // Folds count from 0, so a run of 5 folds is the jobs 0 to 4. The jobs share nothing but the
  // prefix, and the tests find the part of fold f at `prefix` + ".fold" + f.
  for (int f = 0; f < folds; ++f) {
    const CliRun run = RunCli(Concat(
        {"build", "--xval", std::to_string(folds), "--fold", std::to_string(f), "--output", prefix, stem},
        options));
    // The EXPECT records the failure together with the job's error text, and the return below
    // stops the remaining jobs. An ASSERT would not compile here, since it needs a function that
    // returns void; callers wrap the call in ASSERT_TRUE instead to end their test.
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");  // a fold alone prints nothing
    if (run.status != 0) return false;
  }
  return true;
}

// Each row is run twice on the same copy of a data set, once as fold jobs plus a merge and once as
// a single cross-validation, and then the two text reports and parts of the two JSON summaries are
// compared. The options of a row go unchanged to both ways, so a difference comes from the
// splitting or the merging.
TEST(FoldJobs, MergedReportIsTheReportOfOneProcess) {
  struct Row {
    const char* stem;
    int folds;
    std::vector<std::string> options;
    // Text of a costs file to add to the data set, or nullptr for a row that adds none.
    const char* costs;
  };
  const Row rows[] = {
      {"pima", 10, {"--seed", "1"}, nullptr},
      {"breastcancer", 5, {"--seed", "3", "--rules"}, nullptr},
      {"glass", 10, {"--seed", "1", "--boost", "10", "--threads", "2"}, nullptr},
      {"pima", 10, {"--seed", "1", "--boost", "10"}, "pos, neg: 3\nneg, pos: 0.5\n"},
      // Some of these votes tie: the merge settles them with the draws of
      // the run in one process.
      {"housevotes", 10, {"--seed", "1", "--boost", "4", "--rules"}, nullptr},
      {"iris", 4, {"--seed", "2", "--rules", "--bands", "3", "--winnow"}, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.stem) + " " + ::testing::PrintToString(row.options));
    const std::string folder = CopyDataSet(row.stem);
    // Has to be written before the fold jobs start, because the jobs and the single run must see
    // the same costs.
    if (row.costs != nullptr) WriteFile(folder, std::string(row.stem) + ".costs", row.costs);
    const std::string stem = folder + "/" + row.stem;
    ASSERT_TRUE(RunFoldJobs(stem, folder + "/parts", row.folds, row.options));
    // The merge is given only the prefix: the number of folds, the seed and the other options must
    // come out of the parts themselves.
    const CliRun merged =
        RunCli({"merge-folds", "--summary-json", folder + "/merged.json", folder + "/parts"});
    ASSERT_EQ(merged.status, 0) << merged.err;
    // Uses its own prefix, "one", so that its report does not overwrite parts.out of the merge.
    const CliRun one = RunCli(Concat({"build", "--quiet", "--xval", std::to_string(row.folds), "--output",
                                      folder + "/one", "--summary-json", folder + "/one.json", stem},
                                     row.options));
    ASSERT_EQ(one.status, 0) << one.err;

    const std::string report = ReadFile(folder + "/parts.out");
    // The two reports come from separate runs at different times, so they are compared without
    // their dates. The check of merged.out below needs no such care, since the printed text and
    // the file come from the same process.
    EXPECT_EQ(WithoutDates(report), WithoutDates(ReadFile(folder + "/one.out")));
    EXPECT_EQ(merged.out, report);  // printed as well
    const json a = json::parse(ReadFile(folder + "/merged.json"));
    const json b = json::parse(ReadFile(folder + "/one.json"));
    // The summaries are compared key by key, not as whole documents, so the other sections are
    // free to differ. Both documents are const, and operator[] on a const json cannot add a key,
    // so the keys listed here must be present in both.
    for (const char* key : {"cross_validation", "counts", "classes", "costs", "outcome", "messages"}) {
      EXPECT_EQ(a[key], b[key]) << key;
    }
    EXPECT_EQ(a["options"]["seed"], b["options"]["seed"]);
    EXPECT_EQ(a["data_set"]["stem"], b["data_set"]["stem"]);
    fs::remove_all(folder);
  }
}

// The folds lowered to the number of cases, and too few cases for any fold:
// the jobs of folds the run does not have still succeed, and add nothing.
TEST(FoldJobs, RunsWithFewerFoldsThanJobs) {
  // Five jobs run for three cases and then for one. With three cases there are at most three
  // folds, so jobs 3 and 4 ask for folds that the run does not have; with one case no fold can be
  // made.
  for (const char* data : {"1,a\n2,b\n3,a\n", "1,a\n"}) {
    SCOPED_TRACE(data);
    const std::string folder = testing::MakeTempFolder("folds");
    WriteFile(folder, "t.names", "a, b.\nx: continuous.\n");
    WriteFile(folder, "t.data", data);
    // RunFoldJobs demands status 0 and an empty output of every job, including those whose fold
    // does not exist.
    ASSERT_TRUE(RunFoldJobs(folder + "/t", folder + "/p", 5, {"--seed", "1"}));
    ASSERT_EQ(RunCli({"merge-folds", "--quiet", folder + "/p"}).status, 0);
    ASSERT_EQ(
        RunCli({"build", "--quiet", "--xval", "5", "--seed", "1", "--output", folder + "/one", folder + "/t"})
            .status,
        0);
    EXPECT_EQ(WithoutDates(ReadFile(folder + "/p.out")), WithoutDates(ReadFile(folder + "/one.out")));
    fs::remove_all(folder);
  }
}

// One sound set of five parts is made and saved, and each row spoils a fresh copy of it in one
// way. The merge must then fail with the row's message, print nothing else and write no report.
TEST(MergeFolds, RefusesPartsMissingDoubledOrOfAnotherRun) {
  const std::string folder = CopyDataSet("iris");
  const std::string stem = folder + "/iris";
  const std::string p = folder + "/p";
  ASSERT_TRUE(RunFoldJobs(stem, p, 5, {"--seed", "1"}));
  // Parts of other runs to slip in.
  ASSERT_TRUE(RunFoldJobs(stem, folder + "/seed2", 5, {"--seed", "2"}));
  // Keeps the seed and the number of folds of the sound run, so the options are the only thing the
  // refusal can rest on. The sets around it likewise change one thing each: the seed, the folds or
  // the data.
  ASSERT_TRUE(RunFoldJobs(stem, folder + "/cf10", 5, {"--seed", "1", "--cf", "10"}));
  ASSERT_TRUE(RunFoldJobs(stem, folder + "/folds4", 4, {"--seed", "1"}));
  WriteFile(folder, "other.names", ReadFile(stem + ".names"));
  // The same names file and the same cases plus one more, so the data set differs from iris in its
  // stem and in its contents. The rows below use both differences.
  WriteFile(folder, "other.data", ReadFile(stem + ".data") + "5.0,3.0,1.5,0.2,Iris-setosa\n");
  ASSERT_TRUE(RunFoldJobs(folder + "/other", folder + "/other", 5, {"--seed", "1"}));
  // Read while the part is still whole. The rows capture it by reference and use it later, when
  // the file on disk may have been replaced.
  const std::string part2 = ReadFile(p + ".fold2");

  // `change` spoils the restored parts, and `message` is the start of the expected error after the
  // command's own prefix. An empty message marks the row that merges a prefix with no parts at
  // all.
  struct Row {
    const char* what;
    std::function<void()> change;
    std::string message;
  };
  // A part of another run is reported against a part of the run it was slipped into, and that is
  // not simply the first file: when fold 0 is the stranger, the message holds it against fold 1
  // and expects 5 folds.
  const std::vector<Row> rows = {
      {"a fold missing", [&] { fs::remove(p + ".fold3"); },
       "fold 3 of 5 is missing (no part " + p + ".fold3)"},
      {"two folds missing",
       [&] {
         // With more than one fold gone, the message lists the fold numbers and no longer names
         // the path of a part.
         fs::remove(p + ".fold1");
         fs::remove(p + ".fold4");
       },
       "folds 1 and 4 of 5 are missing"},
      {"a fold twice", [&] { WriteFile(folder, "p.fold2.copy", part2); },
       "fold 2 is in both " + p + ".fold2 and " + p + ".fold2.copy"},
      {"another seed",
       [&] { fs::copy_file(folder + "/seed2.fold4", p + ".fold4", fs::copy_options::overwrite_existing); },
       p + ".fold4 is a part of another run than " + p + ".fold0: its seed is 2, not 1"},
      {"other options",
       [&] { fs::copy_file(folder + "/cf10.fold1", p + ".fold1", fs::copy_options::overwrite_existing); },
       p + ".fold1 is a part of another run than " + p + ".fold0: its options differ"},
      {"other folds",
       [&] { fs::copy_file(folder + "/folds4.fold0", p + ".fold0", fs::copy_options::overwrite_existing); },
       p + ".fold0 is a part of another run than " + p + ".fold1: it is one of 4 folds, not 5"},
      {"another data set",
       [&] { fs::copy_file(folder + "/other.fold3", p + ".fold3", fs::copy_options::overwrite_existing); },
       p + ".fold3 is a part of another run than " + p + ".fold0: it is of data set other, not iris"},
      {"changed data files",
       [&] {
         // The same stem, other files: the part's fingerprint tells.
         std::string text = ReadFile(folder + "/other.fold3");
         // The number is the length of the name on the next line, 5 for other and 4 for iris, so
         // both have to be replaced together. The text must occur in the part: if find gave npos,
         // replace would throw.
         const std::string from = "data_set 5\nother\n";
         text.replace(text.find(from), from.size(), "data_set 4\niris\n");
         WriteFile(folder, "p.fold3", text);
       },
       p + ".fold3 is a part of another run than " + p + ".fold0: the files of data set iris were others"},
      {"not a part", [&] { WriteFile(folder, "p.fold9", "fold 9, by hand\n"); },
       p + ".fold9 is not a whole fold part: not a fold part"},
      {"a part cut short", [&] { WriteFile(folder, "p.fold2", part2.substr(0, part2.size() / 2)); },
       p + ".fold2 is not a whole fold part: line "},
      {"no parts", [&] { fs::remove_all(folder + "/none"); }, ""},
  };
  // The sound parts are kept in a second folder, out of reach of the clean-up that each row does
  // in the first.
  const std::string saved = testing::MakeTempFolder("parts");
  for (int f = 0; f < 5; ++f)
    fs::copy_file(p + ".fold" + std::to_string(f), saved + "/p.fold" + std::to_string(f));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Removes what the previous row left, including extra files such as p.fold2.copy and p.fold9
    // that restoring the five parts would not overwrite. It has to come before the copying,
    // because copy_file without options fails when the target exists. The dot in "p." keeps the
    // parts of the other runs.
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.path().filename().string().rfind("p.", 0) == 0) fs::remove(entry.path());
    }
    for (int f = 0; f < 5; ++f)
      fs::copy_file(saved + "/p.fold" + std::to_string(f), p + ".fold" + std::to_string(f));
    row.change();
    const std::string prefix = row.message.empty() ? folder + "/none" : p;
    const CliRun run = RunCli({"merge-folds", prefix});
    EXPECT_EQ(run.status, 1);
    const std::string expected = row.message.empty() ? "no fold parts " + prefix + ".fold*" : row.message;
    // rfind from position 0 tests whether the text starts with the expected message. The rest is
    // left open, as for the part cut short, where the line number after "line " is not fixed.
    EXPECT_EQ(run.err.rfind("trevik-cli: merge-folds: " + expected, 0), 0u) << run.err;
    // The first newline is also the last character, so the message is a single finished line.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;  // one line
    EXPECT_FALSE(fs::exists(prefix + ".out"));
    EXPECT_EQ(run.out, "");
  }
  fs::remove_all(saved);
  fs::remove_all(folder);
}

// Each faulty command must be refused as a usage error with status 2. The row with an empty
// message is different: its command line is well formed but names a folder, which gives status 1.
TEST(FoldJobs, UsageErrors) {
  const std::string folder = CopyDataSet("iris");
  const std::string stem = folder + "/iris";
  struct Row {
    std::vector<std::string> args;
    const char* message;
  };
  // Folds count from 0, so with 5 folds the last is 4 and `--fold 5` is refused against the run,
  // whereas -1 already falls outside the option's own range of 0 .. 999.
  const Row rows[] = {
      {{"build", "--fold", "1", "--seed", "1", stem},
       "trevik-cli: --fold 1 needs cross-validation (--xval N)"},
      {{"build", "--xval", "5", "--fold", "5", "--seed", "1", stem},
       "trevik-cli: --fold 5 is not one of the run's folds"},
      {{"build", "--xval", "5", "--fold", "0", stem},
       "trevik-cli: --fold 0 needs --seed, the same for every fold of the run"},
      {{"build", "--xval", "5", "--fold", "0", "--seed", "1", "--summary-json", "s.json", stem},
       "trevik-cli: --summary-json cannot go with --fold; give it to merge-folds"},
      {{"build", "--xval", "5", "--fold", "-1", "--seed", "1", stem},
       "trevik-cli: --fold: the fold should be in 0 .. 999"},
      {{"merge-folds"}, "trevik-cli: merge-folds: no prefix given"},
      {{"merge-folds", "a", "b"}, "trevik-cli: merge-folds: too many arguments"},
      {{"merge-folds", "--boost", "3", "a"}, "trevik-cli: merge-folds: unknown option `--boost'"},
      {{"merge-folds", folder}, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.args));
    const CliRun run = RunCli(row.args);
    if (std::string(row.message).empty()) {
      EXPECT_EQ(run.status, 1);
      // Searched for anywhere in the text and not only at its start, since the folder's path is
      // known only at run time.
      EXPECT_NE(run.err.find("is a folder: give the prefix of the parts, FOLDER/STEM"), std::string::npos)
          << run.err;
      continue;
    }
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.rfind(row.message, 0), 0u) << run.err;
  }
  // These are the folds that the rows above ask for. A refused job must not leave a part beside
  // the data, where a later merge would pick it up.
  for (const char* part : {"/iris.fold0", "/iris.fold1", "/iris.fold5"})
    EXPECT_FALSE(fs::exists(folder + part));
  fs::remove_all(folder);
}

// Shards of a case file, classified apart with the number of their first
// case and joined in order, are the output of one run: labels, the header,
// and the boosted votes' ties, whose draws follow the records before them
// (a record that cannot be read takes its draw too).
TEST(ClassifyShards, JoinedShardsAreOneRun) {
  const std::string folder = CopyDataSet("housevotes");
  const std::string stem = folder + "/housevotes";
  ASSERT_EQ(RunCli({"build", "--quiet", "--boost", "4", "--rules", stem}).status, 0);
  std::string cases = ReadFile(stem + ".data") + ReadFile(stem + ".test");
  // The search from position 500 finds the end of a line some way into the file, and the + 1 puts
  // the bad record at the start of the next line, so no other record is cut in two.
  cases.insert(cases.find('\n', 500) + 1, "n,y,y,not-a-vote\n");  // a record with too few values
  std::vector<std::string> lines;
  // Splits the text into lines that keep their newlines, so joining a range of them gives back the
  // exact text. The text must end in a newline, because the next start is the position after the
  // one found.
  for (size_t start = 0; start < cases.size();) {
    const size_t end = cases.find('\n', start) + 1;
    lines.push_back(cases.substr(start, end - start));
    start = end;
  }
  WriteFile(folder, "all.cases", cases);
  for (const std::vector<std::string>& format :
       {std::vector<std::string>{}, {"--format", "csv", "--probs"}, {"--format", "json"}}) {
    SCOPED_TRACE(::testing::PrintToString(format));
    const CliRun whole = RunCli(Concat({"classify", stem, folder + "/all.cases"}, format));
    ASSERT_EQ(whole.status, 0);
    std::string joined;
    size_t first = 0;
    // With enough cases the shards start at cases 1, 8, 108, 109 and 259. The last size is the
    // number of all lines, so that shard takes whatever remains; the sizes are uneven on purpose
    // of the check, and one shard holds a single case.
    for (const size_t size : {7ul, 100ul, 1ul, 150ul, lines.size()}) {
      const size_t end = std::min(lines.size(), first + size);
      std::string shard;
      for (size_t k = first; k < end; ++k) shard += lines[k];
      WriteFile(folder, "shard.cases", shard);
      // `first` is an index from 0 and `--first-case` counts from 1, hence the + 1.
      const CliRun run = RunCli(Concat(
          {"classify", "--first-case", std::to_string(first + 1), stem, folder + "/shard.cases"}, format));
      ASSERT_EQ(run.status, 0);
      // The outputs are joined with nothing removed or added, so a header repeated by a later
      // shard would show as a difference from the whole run.
      joined += run.out;
      first = end;
      if (first == lines.size()) break;
    }
    EXPECT_EQ(joined, whole.out);
  }
  // The ties are there: drawing one number later changes some predictions.
  const CliRun whole = RunCli({"classify", stem, folder + "/all.cases"});
  const CliRun later = RunCli({"classify", "--first-case", "2", stem, folder + "/all.cases"});
  std::vector<std::string> a, b;
  for (const std::string* text : {&whole.out, &later.out}) {
    std::vector<std::string>& rows = text == &whole.out ? a : b;
    for (size_t start = text->find('\n') + (text == &whole.out ? 1 : 0); start < text->size();) {
      const size_t end = text->find('\n', start);
      const std::string row = text->substr(start, end - start);
      rows.push_back(row.substr(row.find('\t') + 1));  // without the case's number
      start = end + 1;
    }
  }
  ASSERT_EQ(a.size(), b.size());
  EXPECT_NE(a, b);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace trevik
