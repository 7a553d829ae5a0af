// The Import Data dialog's logic: what it shows for a file, how the target
// and type choices change the plan, what OK says it writes, and writing.
#include "ui/import_dialog_logic.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "import/import_error.h"
#include "support/test_support.h"

namespace trevik {
namespace {

using testing::ReadFile;
using testing::WriteFile;

// The fixture writes people.csv to a temporary folder of its own; Model() scans it anew at each
// call, so the choices made on one model touch no other. TearDown deletes the folder with whatever
// Write left there.
class ImportDialogModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = testing::MakeTempFolder("import-dialog");
    std::string csv = "id,size,colour,class\n";
    // Row 0 is "u0,0,blue,no". The 30 rows give 30 distinct ids, 5 sizes, 2 colours and 15 rows of
    // each class, and the counts expected below depend on these.
    for (int i = 0; i < 30; ++i) {
      csv += "u" + std::to_string(i) + "," + std::to_string(i % 5) + "," + (i % 3 ? "red" : "blue") + "," +
             (i % 2 ? "yes" : "no") + "\n";
    }
    WriteFile(folder_, "people.csv", csv);
    path_ = folder_ + "/people.csv";
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  ImportDialogModel Model() { return ImportDialogModel(ScanForDialog(path_), path_); }

  std::string folder_, path_;
};

TEST_F(ImportDialogModelTest, ShowsTheInferredPlan) {
  ImportDialogModel model = Model();
  EXPECT_EQ(model.Heading(),
            "The 30 rows of people.csv have these columns. Choose another type where one is wrong:");
  // ASSERT stops the test here, since the loop below calls Row(0) to Row(3).
  ASSERT_EQ(model.ColumnCount(), 4u);
  EXPECT_EQ(model.Target(), 3u);
  EXPECT_EQ(model.DataSetName(), "people");
  EXPECT_EQ(model.Folder(), folder_);
  struct Row {
    const char* type;
    const char* values;
    const char* how;
  };
  const Row rows[] = {{"label", "30", "30 distinct values in 30 rows: an identifier"},
                      {"continuous", "5", "all values are numbers"},
                      {"discrete", "2", "2 values"},
                      {"class", "2", "2 values"}};
  for (size_t c = 0; c < 4; ++c) {
    SCOPED_TRACE(c);
    ImportRowText text = model.Row(c);
    EXPECT_EQ(text.type, rows[c].type);
    EXPECT_EQ(text.values, rows[c].values);
    EXPECT_EQ(text.unknown, "0");
    EXPECT_EQ(text.how, rows[c].how);
  }
  EXPECT_TRUE(model.CanWrite());
  EXPECT_EQ(model.StatusText(), "OK writes people.names and people.data in " + folder_ + ".");
}

TEST_F(ImportDialogModelTest, TargetAndTypeChoices) {
  ImportDialogModel model = Model();
  model.SetType(1, ColumnType::Discrete);
  EXPECT_EQ(model.TypeOf(1), ColumnType::Discrete);
  EXPECT_EQ(model.Row(1).how, "chosen: 5 values");
  // The old target is a column again, with its own type; the new one
  // forgets the type chosen for it.
  model.SetTarget(1);
  EXPECT_TRUE(model.IsTarget(1));
  EXPECT_EQ(model.Row(1).type, "class");
  EXPECT_EQ(model.Row(3).type, "discrete");
  model.SetTarget(3);
  EXPECT_EQ(model.Row(1).type, "continuous");
  // A target that cannot give classes: OK is off and the status says why.
  model.SetTarget(0);
  EXPECT_FALSE(model.CanWrite());
  EXPECT_NE(model.StatusText().find("the target `id' has 30 distinct values"), std::string::npos);
  model.SetTarget(3);
  EXPECT_TRUE(model.CanWrite());
  // An empty name, one with a path separator and the parent folder cannot name a set of files in
  // the folder, so each turns OK off.
  for (const char* name : {"", "a/b", ".."}) {
    model.SetDataSetName(name);
    EXPECT_FALSE(model.CanWrite()) << name;
  }
}

TEST_F(ImportDialogModelTest, WritesAndSaysWhatItReplaces) {
  ImportDialogModel model = Model();
  // A percentage out of range is brought to the limit, not refused: 200 becomes
  // MostHoldOutPercent.
  model.SetHoldOutPercent(200);
  EXPECT_EQ(model.HoldOutPercent(), MostHoldOutPercent);
  model.SetHoldOutPercent(20);
  model.SetDataSetName("crowd");
  // The file appears after the model was made, so StatusText has to look in the folder when it is
  // called.
  WriteFile(folder_, "crowd.names", "old\n");
  EXPECT_EQ(model.StatusText(), "OK writes crowd.names, crowd.data and crowd.test in " + folder_ +
                                    ". It replaces the crowd.names there.");
  EXPECT_EQ(model.Write(5), folder_ + "/crowd.data");
  EXPECT_NE(ReadFile(folder_ + "/crowd.names"), "old\n");
  EXPECT_NE(ReadFile(folder_ + "/crowd.names").find("20% of each class, seed 5"), std::string::npos);
  const std::string data = ReadFile(folder_ + "/crowd.data"), test = ReadFile(folder_ + "/crowd.test");
  // 20% of the 15 rows of a class is 3, so the test file gets 6 lines and the data file the other
  // 24; neither has a header line.
  EXPECT_EQ(std::count(data.begin(), data.end(), '\n'), 24);
  EXPECT_EQ(std::count(test.begin(), test.end(), '\n'), 6);

  // Without a hold-out the old test set goes, and the status says so first.
  model.SetHoldOutPercent(0);
  EXPECT_NE(model.StatusText().find(
                "It replaces the crowd.names and crowd.data there. It removes the old crowd.test."),
            std::string::npos)
      << model.StatusText();
  // Writing without a hold-out also deletes crowd.test; otherwise the test set of the earlier
  // split would stay beside data that now holds the same rows.
  model.Write(5);
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/crowd.test"));
}

TEST(ScanForDialog, AFileThatCannotBeReadSaysWhy) {
  const std::string folder = testing::MakeTempFolder("import-dialog");
  WriteFile(folder, "bad.csv", "a,b\n1,2\n3\n");
  try {
    ScanForDialog(folder + "/bad.csv");
    // Reached only when nothing was thrown. ADD_FAILURE does not leave the function, so the folder
    // is still removed below.
    ADD_FAILURE() << "a ragged file was read";
  } catch (const ImportError& e) {
    EXPECT_EQ(std::string(e.what()), folder + "/bad.csv, line 3: 1 value where the header names 2 columns");
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace trevik
