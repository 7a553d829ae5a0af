// The files a construction job reads: one that is not a regular file is
// refused without being read or waited on, a read error is no end of file,
// and a UTF-8 byte-order mark at the start is no part of the first name.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "run/job.h"
#include "support/test_support.h"

namespace trevik {
namespace {

using testing::ReadFile;
using testing::WriteFile;

constexpr const char* NamesText = "yes, no.\na: continuous.\nb: red, blue.\n";
constexpr const char* DataText = "1, red, yes.\n2, blue, yes.\n3, red, no.\n4, blue, no.\n5, red, yes.\n";
constexpr const char* TestText = "1.5, blue, yes.\n4.5, red, no.\n";
constexpr const char* CostsText = "yes, no: 2\n";
constexpr const char* EarlierTree = "earlier classifier\n";

std::string DataSet(const std::string& tag) {
  const std::string folder = testing::MakeTempFolder(tag);
  WriteFile(folder, "t.names", NamesText);
  WriteFile(folder, "t.data", DataText);
  WriteFile(folder, "t.test", TestText);
  WriteFile(folder, "t.costs", CostsText);
  WriteFile(folder, "t.tree", EarlierTree);
  return folder;
}

JobOutcome RunJob(const std::string& folder) {
  JobState job;
  SilentProgress progress;
  return RunConstructionJob(job, progress, ConstructionOptions{}, folder, "t");
}

// The report after its header (which holds the date), without the time line.
std::string Body(const std::string& report) {
  const std::string rule = std::string(21, '-') + "\n";
  std::string body = report.substr(report.find(rule) + rule.size());
  return body.substr(0, body.rfind("\n\nTime: "));
}

TEST(InputFiles, AFileThatCannotBeReadEndsTheJobWithItsCause) {
  using Make = std::function<void(const std::string& path)>;
  const Make folder = [](const std::string& path) { std::filesystem::create_directory(path); };
  const Make fifo = [](const std::string& path) { ::mkfifo(path.c_str(), 0600); };
  // Reading this file fails at once with EIO: a disk that cannot be read.
  const Make unreadable = [](const std::string& path) {
    std::filesystem::create_symlink("/proc/self/mem", path);
  };
  struct Row {
    const char* extension;
    Make make;
    const char* message;
  };
  const Row rows[] = {
      {".names", folder, "cannot open file t.names: Is a directory"},
      {".data", folder, "cannot open file t.data: Is a directory"},
      {".data", fifo, "cannot open file t.data: Not a regular file"},
      {".costs", fifo, "cannot open file t.costs: Not a regular file"},
      {".test", folder, "cannot open file t.test: Is a directory"},
      {".names", unreadable, "cannot read file t.names: Input/output error"},
      {".data", unreadable, "cannot read file t.data: Input/output error"},
      {".costs", unreadable, "cannot read file t.costs: Input/output error"},
      {".test", unreadable, "cannot read file t.test: Input/output error"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.extension) + ": " + row.message);
    const std::string folder_path = DataSet("input-files");
    const std::string path = folder_path + "/t" + row.extension;
    std::filesystem::remove(path);
    row.make(path);
    EXPECT_EQ(RunJob(folder_path), JobOutcome::Failed);
    const std::string report = ReadFile(folder_path + "/t.out");
    EXPECT_NE(report.find(std::string("\n*** ") + row.message + "\n"), std::string::npos) << report;
    EXPECT_EQ(report.find("Time:"), std::string::npos);
    // Test cases are read only after the classifier is saved.
    if (std::string(row.extension) != ".test") {
      EXPECT_EQ(ReadFile(folder_path + "/t.tree"), EarlierTree);
    }
    std::filesystem::remove_all(folder_path);
  }
}

TEST(InputFiles, AByteOrderMarkIsSkipped) {
  const std::string plain = DataSet("input-plain");
  ASSERT_EQ(RunJob(plain), JobOutcome::Completed);
  const std::string marked = DataSet("input-bom");
  const std::string bom = "\xEF\xBB\xBF";
  WriteFile(marked, "t.names", bom + NamesText);
  WriteFile(marked, "t.data", bom + DataText);
  WriteFile(marked, "t.test", bom + TestText);
  WriteFile(marked, "t.costs", bom + CostsText);
  ASSERT_EQ(RunJob(marked), JobOutcome::Completed);
  const std::string report = ReadFile(marked + "/t.out");
  EXPECT_EQ(report.find("***"), std::string::npos) << report;
  EXPECT_NE(report.find("Read misclassification costs from t.costs"), std::string::npos);
  EXPECT_EQ(Body(report), Body(ReadFile(plain + "/t.out")));
  EXPECT_EQ(ReadFile(marked + "/t.tree").substr(ReadFile(marked + "/t.tree").find('\n')),
            ReadFile(plain + "/t.tree").substr(ReadFile(plain + "/t.tree").find('\n')));
  std::filesystem::remove_all(plain);
  std::filesystem::remove_all(marked);
}

// Sampling counts the records of FileStem.data first and reads it again
// from the start: the mark is skipped both times.
TEST(InputFiles, AByteOrderMarkIsSkippedWhenSampling) {
  std::string data;
  for (int i = 0; i < 40; ++i) data += std::to_string(i) + (i % 2 ? ", red, yes.\n" : ", blue, no.\n");
  ConstructionOptions options;
  options.SampleFraction = 0.5f;
  options.LockSample = true;
  options.SampleSeed = 3;
  std::string bodies[2];
  for (int marked = 0; marked < 2; ++marked) {
    const std::string folder = DataSet("input-bom-sample");
    WriteFile(folder, "t.data", (marked ? "\xEF\xBB\xBF" : "") + data);
    JobState job;
    SilentProgress progress;
    ASSERT_EQ(RunConstructionJob(job, progress, options, folder, "t"), JobOutcome::Completed);
    bodies[marked] = Body(ReadFile(folder + "/t.out"));
    std::filesystem::remove_all(folder);
  }
  EXPECT_EQ(bodies[1], bodies[0]);
  EXPECT_EQ(bodies[1].find("***"), std::string::npos) << bodies[1];
}

}  // namespace
}  // namespace trevik
