// trevik-cli where it meets files and streams: output that cannot be
// written, the report printed being this run's, inputs that cannot be read,
// error messages whole on stderr, one run per data set, and the records of
// a case file that cannot be read as they stand.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "cli/cli_support.h"
#include "support/test_support.h"

namespace trevik {
namespace {

using testing::CliRun;
using testing::CopyDataSet;
using testing::ReadFile;
using testing::RunCli;
using testing::WriteFile;

namespace fs = std::filesystem;

// Lines of `text` that hold `part`.
std::vector<std::string> LinesWith(const std::string& text, const std::string& part) {
  // An unfinished last line counts as a line, and empty text gives an empty list. With "a\nb" the
  // first pass takes "a" and moves start to 2, and the second takes "b" and moves start to 4, past
  // the size, which ends the loop.
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // Without this, npos + 1 would wrap to 0 and the loop would begin again at the top of the
    // text.
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    if (line.find(part) != std::string::npos) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// The quiet build comes first because the classify rows need a saved classifier: without one they
// would fail for another reason than the output.
TEST(CliFiles, OutputThatCannotBeWrittenIsAnError) {
  const std::string iris = CopyDataSet("iris") + "/iris";
  ASSERT_EQ(RunCli({"build", "--quiet", iris}).status, 0);
  struct Row {
    std::vector<std::string> args;
    const char* target;  // stdout: a file, or closed when empty
    const char* cause;
  };
  // /dev/full opens normally and fails each write for lack of space, so the error shows up only
  // when output is written or flushed. An empty target gives the other cause, a descriptor that is
  // not open at all.
  const Row rows[] = {
      {{"classify", iris, iris + ".test"}, "/dev/full", "No space left on device"},
      {{"build", iris}, "/dev/full", "No space left on device"},
      {{"help"}, "/dev/full", "No space left on device"},
      {{"classify", iris, iris + ".test"}, "", "Bad file descriptor"},
      {{"build", iris}, "", "Bad file descriptor"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.args) + " > " + row.target);
    const CliRun run = testing::RunCliWithStdout(row.args, row.target);
    EXPECT_EQ(run.status, 1);
    // The whole of stderr is compared, so a second message or a missing newline fails the row too.
    EXPECT_EQ(run.err, std::string("trevik-cli: cannot write output: ") + row.cause + "\n");
  }
  // A closed stdout never lets the report take its place.
  EXPECT_EQ(ReadFile(iris + ".out").rfind("\nTrevik [Release ", 0), 0u);
}

// A link stands where the report belongs, first to see the build refuse it, then removed to see an
// ordinary build print exactly what it saved.
TEST(CliFiles, TheReportPrintedIsTheOneThisRunWrote) {
  const std::string folder = CopyDataSet("iris");
  WriteFile(folder, "private", "a file the report must not show\n");
  // The link's target is relative, so it resolves beside the link, to the file just written in the
  // same folder.
  fs::create_symlink("private", folder + "/iris.out");
  const CliRun refused = RunCli({"build", folder + "/iris"});
  EXPECT_EQ(refused.status, 1);
  // Empty stdout shows that the linked file was not printed as if it were the report; the check of
  // its text below shows that nothing was written through the link.
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err, "trevik-cli: cannot write file iris.out: Is a symbolic link (refused)\n");
  EXPECT_EQ(ReadFile(folder + "/private"), "a file the report must not show\n");

  // This removes the link itself and not the file it points to, which leaves the name free for a
  // real report.
  fs::remove(folder + "/iris.out");
  const CliRun built = RunCli({"build", folder + "/iris"});
  ASSERT_EQ(built.status, 0) << built.err;
  EXPECT_EQ(built.out, ReadFile(folder + "/iris.out"));
  fs::remove_all(folder);
}

// Each row takes a fresh copy of the data set, swaps one file for something unreadable, and
// expects status 1 with the row's message somewhere on stderr.
TEST(CliFiles, InputsThatCannotBeReadEndTheCommand) {
  struct Row {
    const char* what;
    const char* extension;  // the file of the data set made unreadable
    bool fifo;              // a FIFO, or else a link to memory that cannot be read
    std::vector<std::string> command;
    const char* message;
  };
  // CASES stands for the full path of the case file, which is known only once the row's folder
  // exists; the other messages name the file without its folder.
  const Row rows[] = {
      {"settings as a FIFO",
       ".set",
       true,
       {"build"},
       "trevik-cli: cannot read file iris.set: Not a regular file\n"},
      {"data as a FIFO", ".data", true, {"build"}, "*** cannot open file iris.data: Not a regular file\n"},
      {"data with a read error",
       ".data",
       false,
       {"build"},
       "*** cannot read file iris.data: Input/output error\n"},
      {"settings with a read error",
       ".set",
       false,
       {"build"},
       "trevik-cli: cannot read file iris.set: Input/output error\n"},
      {"classifier as a FIFO", ".tree", true, {"classify"}, "trevik-cli: Cannot find classifier for iris\n"},
      {"classifier with a read error",
       ".tree",
       false,
       {"classify"},
       "trevik-cli: cannot read file iris.tree: Input/output error\n"},
      {"cases with a read error",
       ".cases",
       false,
       {"classify"},
       "trevik-cli: cannot read file CASES: Input/output error\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string folder = CopyDataSet("iris");
    const std::string iris = folder + "/iris";
    // The classifier has to be built before the swap below, since in the .tree rows the file
    // replaced is the one this build saves.
    if (row.command[0] == "classify") {
      ASSERT_EQ(RunCli({"build", "--quiet", iris}).status, 0);
    }
    // Taken before the swap, to compare after the command: a run that fails on another file must
    // leave the saved classifier as it was.
    const std::string classifier = ReadFile(iris + ".tree");
    const std::string path = iris + row.extension;
    fs::remove(path);
    if (row.fifo) {
      ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    } else {
      // /proc/self/mem looks like a regular file and opens, but nothing is mapped at address 0, so
      // the first read fails with an input/output error. That reaches the read-error path, where a
      // FIFO is turned away by its type.
      fs::create_symlink("/proc/self/mem", path);
    }
    std::vector<std::string> args = row.command;
    args.push_back(iris);
    // Only the case file is named on the command line; the other files are found from the stem.
    if (std::string(row.extension) == ".cases") args.push_back(path);
    const CliRun run = RunCli(args);  // before, a FIFO made it wait for ever
    EXPECT_EQ(run.status, 1);
    std::string message = row.message;
    if (message.find("CASES") != std::string::npos) message.replace(message.find("CASES"), 5, path);
    EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    // In the .tree rows the classifier is itself the swapped file, so there is no saved text to
    // compare, and opening a FIFO with no writer would wait.
    if (std::string(row.extension) != ".tree") {
      EXPECT_EQ(ReadFile(iris + ".tree"), classifier);
    }
    fs::remove_all(folder);
  }
}

TEST(CliFiles, ErrorMessagesReachStderrWhole) {
  const std::string folder = testing::MakeTempFolder("cli-errors");
  struct Row {
    const char* names;
    const char* data;
    std::vector<std::string> lines;  // on stderr, in this order
  };
  std::string bad_values;
  for (int i = 0; i < 11; ++i) bad_values += "x" + std::to_string(i) + ", yes\n";
  const Row rows[] = {
      {"yes, no.\na: continuous.\nf := a * (.\n",
       "1, yes\n",
       {"*** line 3 of `t.names': in definition of attribute `f':",
        "\tat `.': expect attribute, value, or '('"}},
      {"yes, no.\na: continuous.\n",
       bad_values.c_str(),
       {"*** line 10 of `t.data': case #10 has bad value of `x9' for attribute `a'",
        "*** line 11 of `t.data': case #11 has bad value of `x10' for attribute `a'",
        "Error limit exceeded"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.names);
    WriteFile(folder, "t.names", row.names);
    WriteFile(folder, "t.data", row.data);
    const CliRun run = RunCli({"build", "--quiet", folder + "/t"});
    EXPECT_EQ(run.status, 1);
    std::string expected;
    // Joined into one piece, the lines must appear on stderr next to each other and in this order.
    // In the report each is looked up alone, as a complete line.
    for (const std::string& line : row.lines) expected += line + "\n";
    EXPECT_NE(run.err.find(expected), std::string::npos) << run.err;
    // stderr holds the report's error lines as they stand there.
    for (const std::string& line : row.lines) {
      EXPECT_NE(ReadFile(folder + "/t.out").find("\n" + line + "\n"), std::string::npos) << line;
    }
  }
  fs::remove_all(folder);
}

// Memory short enough for the program to start but not to build: the
// report says why it ends, as stderr does. A build whose memory cannot be
// limited this way (sanitizers reserve terabytes) skips.
TEST(CliFiles, ExhaustedMemoryIsInTheReport) {
  const std::string folder = CopyDataSet("letter");
  // Tries 15 limits, from 8000 to 64000 kilobytes in steps of 4000, because the size at which the
  // program starts but cannot finish differs between machines and builds.
  for (int kilobytes = 8000; kilobytes <= 64000; kilobytes += 4000) {
    const CliRun run = testing::RunCliUnder("ulimit -v " + std::to_string(kilobytes),
                                            {"build", "--quiet", folder + "/letter"});
    // Passes over limits that end in any other way, such as one too small to start the program or
    // one large enough for the build to succeed.
    if (run.err.find("Cannot allocate sufficient memory") == std::string::npos) continue;
    SCOPED_TRACE(kilobytes);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(LinesWith(run.err, "Cannot allocate sufficient memory").size(), 1u) << run.err;
    const std::string report = ReadFile(folder + "/letter.out");
    EXPECT_EQ(report.rfind("\nTrevik [Release ", 0), 0u);
    EXPECT_NE(report.find("\n*** Cannot allocate sufficient memory\n"), std::string::npos) << report;
    fs::remove_all(folder);
    // The first limit that gives the message settles the test; the skip below is reached only when
    // none did.
    return;
  }
  fs::remove_all(folder);
  GTEST_SKIP() << "no memory limit made this build run out of memory";
}

TEST(CliFiles, OneRunPerDataSet) {
  const std::string folder = CopyDataSet("letter");
  const std::string letter = folder + "/letter";
  // A recognisable earlier result, so that the check after the kill can tell whether the
  // unfinished run or the refused one touched the saved rules.
  WriteFile(folder, "letter.rules", "earlier rules\n");
  // Started without waiting for it to end. Boosted rules on this data set are meant to take long
  // enough that the run is still busy when the second one starts.
  const pid_t first = testing::StartCli({"build", "--quiet", "--rules", "--boost", "10", letter},
                                        folder + "/first.out", folder + "/first.err");
  // The report exists, under its lock, from the start of the run.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Waits for the report to appear, since a second run started sooner could take the lock first.
  // The deadline keeps a first run that never gets there from hanging the test.
  while (std::chrono::steady_clock::now() < give_up && !fs::exists(letter + ".out")) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const CliRun second = RunCli({"build", "--quiet", "--rules", letter});
  EXPECT_EQ(second.status, 1);
  EXPECT_EQ(second.err, "trevik-cli: another run on letter is in progress\n");
  // Killed, the first run leaves no lock behind.
  ASSERT_EQ(kill(first, SIGKILL), 0);
  // A death by signal is reported as 128 plus the signal number, here 128 + 9 = 137. SIGKILL
  // cannot be caught, so the first run had no chance to tidy up after itself.
  EXPECT_EQ(testing::WaitCli(first), 128 + SIGKILL);
  EXPECT_EQ(ReadFile(letter + ".rules"), "earlier rules\n");
  const CliRun third = RunCli({"build", "--quiet", letter});
  EXPECT_EQ(third.status, 0) << third.err;
  // Looked at after the third run, so temporary files left by the killed run would be found as
  // well as its own.
  for (const auto& entry : fs::directory_iterator(folder)) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
  }
  fs::remove_all(folder);
}

TEST(CliFiles, ClassifyWarnsWhenTheNamesFileIsNewer) {
  const std::string folder = CopyDataSet("iris");
  const std::string iris = folder + "/iris";
  ASSERT_EQ(RunCli({"build", "--quiet", iris}).status, 0);
  // The baseline: with the files in their usual order of age there is no warning, and its output
  // is what the later run must repeat.
  const CliRun fresh = RunCli({"classify", iris, iris + ".test"});
  EXPECT_EQ(fresh.status, 0);
  EXPECT_EQ(fresh.err, "");
  // Edited after the classifier was saved.
  fs::last_write_time(iris + ".names", fs::last_write_time(iris + ".tree") + std::chrono::seconds(5));
  const CliRun stale = RunCli({"classify", iris, iris + ".test"});
  EXPECT_EQ(stale.status, 0);
  EXPECT_EQ(stale.err,
            "trevik-cli: warning: iris.names is newer than iris.tree: the classifier may no longer match it "
            "(construct the classifier again)\n");
  // The warning goes to stderr only and changes neither the status nor the predictions.
  EXPECT_EQ(stale.out, fresh.out);
  fs::remove_all(folder);
}

TEST(CliFiles, RecordsThatCannotBeReadAsTheyStandAreReported) {
  const std::string folder = testing::MakeTempFolder("cli-records");
  WriteFile(folder, "t.names", "yes, no.\nx: continuous.\ncolour: red, blue.\n");
  std::string data;
  // Multiples of 3 become "blue, no" and the rest "red, yes", so 0 gives "0, blue, no" and 1 gives
  // "1, red, yes". The colour alone decides the class.
  for (int i = 0; i < 30; ++i) data += std::to_string(i) + (i % 3 ? ", red, yes\n" : ", blue, no\n");
  WriteFile(folder, "t.data", data);
  ASSERT_EQ(RunCli({"build", "--quiet", folder + "/t"}).status, 0);

  const std::string cases = folder + "/t.cases";
  // Records 1 and 6 are sound. The others have, in turn, an unknown value, an unknown class, a
  // value too many, a value too few, and an end of file in the middle of the record, which is why
  // the last line has no newline.
  WriteFile(folder, "t.cases",
            "1, red, yes\n"
            "2, purple, no\n"
            "3, blue, maybe\n"
            "4, red, yes, 7\n"
            "5, blue\n"
            "6, blue, no\n"
            "7, red");
  const std::string at = "trevik-cli: warning: line ";
  const std::string of = " of `" + cases + "': ";
  const std::string warnings = at + "2" + of + "case #2 has bad value of `purple' for attribute `colour'\n" +
                               at + "3" + of + "case #3 has bad class value `maybe'\n" + at + "4" + of +
                               "case #4 has too many values\n" + at + "5" + of +
                               "case #5 has too few values\n" + at + "7" + of + "unexpected end of file\n" +
                               "trevik-cli: warning: 5 of 7 records of " + cases + " had errors\n";
  const CliRun run = RunCli({"classify", folder + "/t", cases});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, warnings);
  // With --strict only the exit status differs: the warnings and the predictions stay the same.
  const CliRun strict = RunCli({"classify", "--strict", folder + "/t", cases});
  EXPECT_EQ(strict.status, 1);
  EXPECT_EQ(strict.err, warnings);
  EXPECT_EQ(strict.out, run.out);

  // Records that can be read keep their numbers and predictions; the two
  // with bad values are classified as the build would read them.
  WriteFile(folder, "good.cases",
            "1, red, yes\n2, ?, no\n3, blue, ?\n4, red, yes\n5, blue, no\n6, blue, no\n");
  const CliRun good = RunCli({"classify", folder + "/t", folder + "/good.cases"});
  ASSERT_EQ(good.status, 0);
  // In good.cases the bad value and the bad class are written as "?", and sound records fill
  // places 4 and 5 so that record 6 keeps its number. Dropping the lines of those two leaves #1,
  // #2, #3 and #6, which is what the faulty file must print. The tab in the prefix keeps "#4" from
  // matching a longer number.
  std::vector<std::string> expected;
  for (const std::string& line : LinesWith(good.out, "#")) {
    if (line.rfind("#4\t", 0) != 0 && line.rfind("#5\t", 0) != 0) expected.push_back(line);
  }
  // Picking the lines with "#" leaves the header out on both sides, and comparing whole lists also
  // proves that records 4, 5 and 7 printed no prediction.
  EXPECT_EQ(LinesWith(run.out, "#"), expected);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace trevik
