// Files that replace an earlier one, the classifier files and FileStem.set,
// are written beside it and renamed over it only when whole. A write that
// fails part-way (here the file size limit, as a full disk would) keeps the
// earlier file and leaves no temporary file behind.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "app/settings_file.h"
#include "run/job.h"
#include "support/test_support.h"

namespace trevik {
namespace {

// Limits the size of every file this process writes; a write past it fails
// with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_handler_);
  }

 private:
  rlimit saved_{};
  void (*previous_handler_)(int) = nullptr;
};

std::vector<std::string> FolderFiles(const std::string& folder) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    files.push_back(entry.path().filename());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(FailedWrite, ClassifierFileKeepsTheEarlierOne) {
  for (bool rules : {false, true}) {
    SCOPED_TRACE(rules ? "rules" : "tree");
    const std::string folder = testing::MakeTempFolder("failed-write");
    testing::WriteFile(folder, "t.names", "a, b, c.\nx: continuous.\ny: continuous.\n");
    // Classes in bands of x and y: a tree of many nodes.
    std::string data;
    for (int i = 0; i < 400; ++i) {
      const int x = (i * 37) % 200, y = (i * 11) % 24;
      data += std::to_string(x) + "," + std::to_string(y) + "," + "abc"[(x / 40 + y / 8) % 3] + "\n";
    }
    testing::WriteFile(folder, "t.data", data);
    const std::string extension = rules ? "t.rules" : "t.tree";
    testing::WriteFile(folder, extension, "earlier classifier\n");
    const std::vector<std::string> files_before = FolderFiles(folder);

    ConstructionOptions options;
    options.RuleSets = rules;
    JobState job;
    SilentProgress progress;
    constexpr rlim_t Limit = 1000;
    JobOutcome outcome;
    {
      FileSizeLimit limit(Limit);
      outcome = RunConstructionJob(job, progress, options, folder, "t");
    }
    EXPECT_EQ(outcome, JobOutcome::Failed);
    // The file could be opened; writing it failed, and the report says so
    // (the report of the rules passes the limit itself).
    if (!rules) {
      const std::string report = testing::ReadFile(folder + "/t.out");
      EXPECT_NE(report.find("\n*** cannot write file " + extension + ": File too large\n"), std::string::npos)
          << report;
    }
    EXPECT_EQ(testing::ReadFile(folder + "/" + extension), "earlier classifier\n");
    std::vector<std::string> files_after = FolderFiles(folder);
    files_after.erase(std::remove(files_after.begin(), files_after.end(), "t.out"), files_after.end());
    EXPECT_EQ(files_after, files_before);

    // With room to write, the same job replaces it with a file over the limit.
    EXPECT_EQ(RunConstructionJob(job, progress, options, folder, "t"), JobOutcome::Completed);
    EXPECT_GT(testing::ReadFile(folder + "/" + extension).size(), Limit);
    std::filesystem::remove_all(folder);
  }
}

// Records the message boxes of a job.
class MessageRecorder : public SilentProgress {
 public:
  void ShowMessage(const std::string& text, const std::string&, MessageIcon) override {
    shown.push_back(text);
  }
  std::vector<std::string> shown;
};

TEST(FailedWrite, AReportThatCannotBeWrittenIsAFailureThatSaysWhy) {
  const std::string folder = testing::MakeTempFolder("failed-write");
  testing::WriteFile(folder, "t.names", "a, b.\nx: continuous.\n");
  std::string data;
  for (int i = 0; i < 200; ++i) data += std::to_string(i % 37) + "," + "ab"[(i * 7) % 5 < 2] + "\n";
  testing::WriteFile(folder, "t.data", data);
  // Cross-validation writes no classifier: only its long report passes the limit.
  ConstructionOptions options;
  options.CrossValidate = true;
  options.Folds = 10;
  JobState job;
  MessageRecorder progress;
  JobOutcome outcome;
  {
    FileSizeLimit limit(1000);
    outcome = RunConstructionJob(job, progress, options, folder, "t");
  }
  EXPECT_EQ(outcome, JobOutcome::Failed);
  EXPECT_EQ(progress.shown, std::vector<std::string>{"cannot write file t.out: File too large"});
  std::filesystem::remove_all(folder);
}

TEST(FailedWrite, SettingsFileKeepsTheEarlierOne) {
  const std::string folder = testing::MakeTempFolder("failed-write");
  const std::string path = folder + "/t.set";
  ConstructionOptions earlier;
  earlier.RuleSets = true;
  earlier.Trials = 7;
  ASSERT_TRUE(WriteSettings(path, earlier));
  const std::string earlier_text = testing::ReadFile(path);

  ConstructionOptions later;
  later.PruneCF = 0.1f;
  {
    FileSizeLimit limit(8);  // the settings line is longer
    EXPECT_FALSE(WriteSettings(path, later));
  }
  EXPECT_EQ(testing::ReadFile(path), earlier_text);
  EXPECT_EQ(FolderFiles(folder), std::vector<std::string>{"t.set"});
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace trevik
