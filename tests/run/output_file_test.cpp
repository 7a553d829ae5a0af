// FileStem.out as a construction job makes it: a new file in the old one's
// place, never written through a link; the cause when it cannot be made;
// one run per data set, under a lock held for the whole run; and the
// temporary files of a run that was killed removed by the next.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "run/job.h"
#include "support/test_support.h"

namespace trevik {
namespace {

using testing::ReadFile;
using testing::WriteFile;

std::string DataSet(const std::string& tag) {
  const std::string folder = testing::MakeTempFolder(tag);
  WriteFile(folder, "t.names", "yes, no.\na: continuous.\n");
  WriteFile(folder, "t.data", "1, yes.\n2, yes.\n3, no.\n4, no.\n");
  return folder;
}

// Records what the job asks and shows.
class RecordingProgress : public SilentProgress {
 public:
  bool RetryOutputFile(const std::string& message, const std::string& failure) override {
    retry_messages.push_back(message);
    failures.push_back(failure);
    return false;
  }
  void RunRefused(const std::string& message) override { refused.push_back(message); }
  void SetStage(int stage) override {
    if (on_stage) on_stage(stage);
  }
  std::vector<std::string> retry_messages, failures, refused;
  std::function<void(int)> on_stage;
};

JobOutcome RunJob(const std::string& folder, Progress& progress) {
  JobState job;
  return RunConstructionJob(job, progress, ConstructionOptions{}, folder, "t");
}

// Whether another open file description can take the lock of `path` now.
bool CanLock(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  const bool taken = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return taken;
}

TEST(ReportFile, TheCauseOfAFailureIsShown) {
  struct Row {
    const char* what;
    std::function<void(const std::string& folder)> make;  // what stands at t.out
    const char* subfolder;                                // the data set's folder within the test's
    const char* cause;
  };
  const Row rows[] = {
      {"a folder", [](const std::string& f) { std::filesystem::create_directory(f + "/t.out"); }, "",
       "Is a directory"},
      {"a symbolic link",
       [](const std::string& f) {
         WriteFile(f, "elsewhere", "someone else's file\n");
         std::filesystem::create_symlink("elsewhere", f + "/t.out");
       },
       "", "Is a symbolic link (refused)"},
      {"a FIFO", [](const std::string& f) { ::mkfifo((f + "/t.out").c_str(), 0600); }, "",
       "Not a regular file"},
      {"no folder", [](const std::string&) {}, "/missing", "The folder does not exist"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string folder = DataSet("report-cause");
    row.make(folder);
    RecordingProgress progress;
    EXPECT_EQ(RunJob(folder + row.subfolder, progress), JobOutcome::Failed);
    ASSERT_EQ(progress.retry_messages.size(), 1u);
    EXPECT_EQ(progress.retry_messages[0],
              "File t.out in use by another application.\nCause: " + std::string(row.cause) +
                  ".\n(Perhaps it is open in an editor?)\n"
                  "Please close file and then click Retry\n");
    EXPECT_EQ(progress.failures[0], std::string("cannot write file t.out: ") + row.cause);
    if (std::filesystem::exists(folder + "/elsewhere")) {
      EXPECT_EQ(ReadFile(folder + "/elsewhere"), "someone else's file\n");
    }
    std::filesystem::remove_all(folder);
  }
}

TEST(ReportFile, AHardLinkedReportIsReplacedNotWrittenThrough) {
  const std::string folder = DataSet("report-link");
  WriteFile(folder, "kept", "another name of the old report\n");
  ASSERT_EQ(::link((folder + "/kept").c_str(), (folder + "/t.out").c_str()), 0);
  RecordingProgress progress;
  EXPECT_EQ(RunJob(folder, progress), JobOutcome::Completed);
  EXPECT_EQ(ReadFile(folder + "/kept"), "another name of the old report\n");
  EXPECT_EQ(ReadFile(folder + "/t.out").rfind("\nTrevik [Release ", 0), 0u);
  EXPECT_EQ(std::filesystem::hard_link_count(folder + "/t.out"), 1u);
  std::filesystem::remove_all(folder);
}

TEST(ReportFile, ARunHoldsTheLockToItsEndAndASecondOneEndsAtOnce) {
  const std::string folder = DataSet("report-lock");
  const std::string out = folder + "/t.out";

  // During a run, before and after the classifier is saved, no one else
  // gets the lock.
  RecordingProgress first;
  std::set<int> lockable_at;
  first.on_stage = [&](int stage) {
    if (stage == StageReadingTraining || stage == StageEvaluatingTraining) {
      if (CanLock(out)) lockable_at.insert(stage);
    }
  };
  EXPECT_EQ(RunJob(folder, first), JobOutcome::Completed);
  EXPECT_EQ(lockable_at, std::set<int>{});
  EXPECT_TRUE(CanLock(out));  // and the lock went with the run

  // Another run holding the data set: this one touches nothing of it.
  const std::string report = ReadFile(out), tree = ReadFile(folder + "/t.tree");
  const int other = ::open(out.c_str(), O_RDONLY);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  RecordingProgress second;
  EXPECT_EQ(RunJob(folder, second), JobOutcome::Failed);
  EXPECT_EQ(second.refused, std::vector<std::string>{"another run on t is in progress"});
  EXPECT_TRUE(second.retry_messages.empty());
  EXPECT_EQ(ReadFile(out), report);
  EXPECT_EQ(ReadFile(folder + "/t.tree"), tree);

  // Once that run has ended (its descriptor closed, as when a process
  // dies), the data set is free again.
  ::close(other);
  RecordingProgress third;
  EXPECT_EQ(RunJob(folder, third), JobOutcome::Completed);
  EXPECT_TRUE(third.refused.empty());
  std::filesystem::remove_all(folder);
}

TEST(ReportFile, TemporaryFilesOfAKilledRunAreRemoved) {
  const std::string folder = DataSet("report-temporaries");
  const std::vector<std::string> stale = {"t.tree.tmp-Ab12Cd", "t.rules.tmp-000000", "t.out.tmp-zzzzzz"};
  const std::vector<std::string> others = {"t.tree.tmp-Ab12C", "t.tree.tmp-Ab12Cd.bak", "u.tree.tmp-Ab12Cd",
                                           "t.data.tmp-Ab12Cd", "t.set.tmp-Ab12Cd"};
  for (const std::string& name : stale) WriteFile(folder, name, "left by a killed run\n");
  for (const std::string& name : others) WriteFile(folder, name, "not a temporary file of a run\n");
  RecordingProgress progress;
  EXPECT_EQ(RunJob(folder, progress), JobOutcome::Completed);
  for (const std::string& name : stale) EXPECT_FALSE(std::filesystem::exists(folder + "/" + name)) << name;
  for (const std::string& name : others) EXPECT_TRUE(std::filesystem::exists(folder + "/" + name)) << name;
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace trevik
