/*
 * Checks the decisions behind the main window as plain function calls, without opening a window:
 * command states, progress and counter texts, file names and messages, editor search, the costs
 * file and window geometry. Most tests walk a table of inputs and expected results, and a trace or
 * a streamed value names the row that failed. The tests share no state, so their order does not
 * matter. Those that touch the disk work in temporary folders, while the editor search is also run
 * against a callback that stands in for the disk.
 */
#include "ui/main_window_logic.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "support/test_support.h"

namespace trevik {
namespace {

// The braces set every entry to false first, so rows that are not listed count as absent files.
FilePresence Present(std::initializer_list<int> rows) {
  FilePresence present{};
  for (int row : rows) present[row] = true;
  return present;
}

TEST(CommandStates, PatternsRefinedByTheFilesPresent) {
  struct Row {
    const char* pattern;
    FilePresence present;
    bool stem_set;
    // Locate, Construct, Stop, Review, Use, X-Reference, Edit, Tree Picture
    std::array<bool, 8> expected;
  };
  // A pattern has one letter per command, and the files can only take a Y away. In "NNNYYY" with
  // no files, Review, Use and X-Reference are off despite their Y. The three letters of "YYY"
  // cover Locate, Construct and Stop; the commands after them stay off even with the output and
  // tree files present.
  const Row rows[] = {
      {PatternNoData, {}, false, {true, false, false, false, false, false, false, false}},
      // Ready without FileStem.out or a classifier: only Locate and Construct.
      {PatternReady,
       Present({RowNames, RowData}),
       true,
       {true, true, false, false, false, false, true, false}},
      {PatternReady, Present({RowOut}), true, {true, true, false, true, false, false, true, false}},
      {PatternReady, Present({RowTree}), true, {true, true, false, false, true, true, true, true}},
      // A ruleset alone has no tree to draw; beside FileStem.tree it has.
      {PatternReady, Present({RowRules, RowOut}), true, {true, true, false, true, true, true, true, false}},
      {PatternReady, Present({RowRules, RowTree}), true, {true, true, false, false, true, true, true, true}},
      // The Edit items stay enabled during a run and after Stop.
      {PatternRunning,
       Present({RowOut, RowTree}),
       true,
       {false, false, true, false, false, false, true, false}},
      {PatternStopping,
       Present({RowOut, RowTree}),
       true,
       {false, false, false, false, false, false, true, false}},
      // The files never enable a command the pattern disables.
      {"NNNYYY", Present({}), true, {false, false, false, false, false, false, true, false}},
      {"YYY", Present({RowOut, RowTree}), false, {true, true, true, false, false, false, false, false}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.pattern) + (row.stem_set ? " with stem" : " without stem"));
    CommandStates states = ComputeCommandStates(row.pattern, row.present, row.stem_set);
    // The loop covers the commands that have a pattern letter. Entries 6 and 7 of a row lie past
    // them and are compared by hand below.
    for (size_t i = 0; i < PatternCommands.size(); ++i) {
      EXPECT_EQ(states.Enabled(PatternCommands[i]), row.expected[i]) << "command " << PatternCommands[i];
    }
    // Both Edit commands share one expectation. In each row it equals stem_set, whatever the
    // pattern says, so a new row should keep the two in step.
    EXPECT_EQ(states.Enabled(CommandEditNames), row.expected[6]);
    EXPECT_EQ(states.Enabled(CommandEditCosts), row.expected[6]);
    EXPECT_EQ(states.Enabled(CommandTreePicture), row.expected[7]);
    EXPECT_TRUE(states.Enabled(CommandExit));
  }
}

// A negative argument starts a new count with its absolute value as the total, and a positive one
// adds units. Add returns a position only when the whole percentage moves: with a total of 300,
// two units give 0.67 and no value, the third gives exactly 1.
TEST(ProgressCount, ReportsOnlyChangesOfTheWholePercentage) {
  ProgressCount count;
  // An optional holding 0 still counts as true, so EXPECT_FALSE demands that no value is returned
  // at all. Line by line, that separates "no change" from "back to 0", which is checked further
  // down.
  EXPECT_FALSE(count.Add(-1));  // a new bar is at 0 already
  EXPECT_FALSE(count.Add(-300));
  EXPECT_FALSE(count.Add(2));  // 0.67 % is still 0
  EXPECT_EQ(count.Add(1), 1);  // 3 of 300
  EXPECT_FALSE(count.Add(1));  // 1.33 %
  EXPECT_EQ(count.Add(296), 100);
  EXPECT_FALSE(count.Add(50));    // more than the total stays at the bar's end
  EXPECT_EQ(count.Add(-7), 0);    // a new count returns the bar to 0
  EXPECT_EQ(count.Add(0.5f), 7);  // truncated toward zero: 7.14 %
  EXPECT_EQ(count.position(), 7);
}

TEST(ProgressCount, FractionalUnitsAndLargeTotals) {
  // Pruning and rule forming add case weights; evaluation adds one per case
  // of every trial.
  ProgressCount count;
  // The total is 133330, which a float holds exactly because it is below 2^24. The loop adds as
  // many single units, so it ends on 100 %.
  count.Add(-(13333.0f * 10));
  int last = 0;
  int changes = 0;
  for (int i = 0; i < 133330; ++i) {
    std::optional<int> position = count.Add(1);
    if (!position) continue;
    // One percent is 1333.3 units, so a single unit can never skip a position. The first report
    // therefore comes at unit 1334 with position 1, and each later one is exactly one higher.
    EXPECT_EQ(*position, last + 1);
    last = *position;
    ++changes;
  }
  // Positions 1 to 100 are reported once each. The starting 0 is not counted, because it belongs
  // to the call before the loop.
  EXPECT_EQ(changes, 100);
}

// The fold number is passed in and out. A "Fold" label stores its number there, and a "Trial"
// label under cross-validation reads it back as a prefix: after "Fold 7", trial 4 would read "Fold
// 7  Trial 4". A negative number clears the text and leaves the fold alone, while 0 is shown like
// other numbers.
TEST(CounterText, LabelsFoldsAndTrials) {
  struct Row {
    const char* label;
    int n;
    bool cross_validate;
    int fold_before;
    const char* expected;  // nullptr: the counter is cleared
    int fold_after;
  };
  const Row rows[] = {
      {"Case", 300, false, 0, "Case 300", 0},
      {"Trial", 4, false, 3, "Trial 4", 3},
      {"Trial", 4, true, 3, "Fold 3  Trial 4", 3},
      {"Fold", 7, true, 3, "Fold 7", 7},
      {"Fold", 2, false, 0, "Fold 2", 2},
      {"trial", 4, true, 3, "trial 4", 3},  // labels compare exactly
      {"Trial", -1, true, 3, nullptr, 3},
      {"", -1, false, 5, nullptr, 5},
      {"Case", 0, false, 0, "Case 0", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.label) + " " + std::to_string(row.n));
    // A copy is needed because CounterText may write to it and the row is const.
    int fold = row.fold_before;
    std::optional<std::string> text = CounterText(row.label, row.n, row.cross_validate, fold);
    if (row.expected == nullptr) {
      EXPECT_FALSE(text);
    } else {
      // ASSERT stops here when there is no text, since the next line dereferences the optional.
      ASSERT_TRUE(text);
      EXPECT_EQ(*text, row.expected);
    }
    EXPECT_EQ(fold, row.fold_after);
  }
}

// The suffix is matched with its dot, in lower case, and removed once: "a.data.data" keeps its
// first ".data", and "data" without a dot stays whole. A name that is nothing but the suffix gives
// an empty stem.
TEST(StemFromDataFileName, OnlyAnExactFinalDataGoes) {
  struct Row {
    const char* file;
    const char* stem;
  };
  const Row rows[] = {
      {"iris.data", "iris"},
      {"x.DATA", "x.DATA"},
      {"x.Data", "x.Data"},
      {"a.data.data", "a.data"},
      {".data", ""},
      {"data", "data"},
      {"my set.v2.data", "my set.v2"},
      {"x.data.test", "x.data.test"},
      {"", ""},
  };
  for (const Row& row : rows) EXPECT_EQ(StemFromDataFileName(row.file), row.stem) << row.file;
}

TEST(FileTable, RowTexts) {
  std::set<std::string> extensions;
  for (int row = 0; row < FileRowCount; ++row) {
    const FileTableRow& entry = FileTableEntry(row);
    extensions.insert(entry.extension);
    // The expected text is built from the table itself, so this proves the layout but not the
    // wording. The two literal texts after the loop pin down the wording for two rows.
    EXPECT_EQ(FileRowText(row, "x.DATA"),
              std::string(entry.description) + "  (x.DATA." + entry.extension + ")");
  }
  // A set ignores order, so this checks which extensions exist and not which row holds them.
  EXPECT_EQ(extensions, (std::set<std::string>{"names", "data", "test", "costs", "tree", "rules", "out"}));
  EXPECT_EQ(FileRowText(RowNames, "iris"), "class and attribute definitions  (iris.names)");
  EXPECT_EQ(FileRowText(RowOut, "iris"), "output file  (iris.out)");
}

TEST(FileErrorText, MessagesTakeTheTextAsAnArgument) {
  // A stem with format characters must come out as it is.
  const std::string stem = "50%s %d";
  struct Row {
    FileError kind;
    std::string expected;
  };
  const Row rows[] = {
      {FileError::NamesMissing, "Cannot find names file for " + stem + "\n"},
      {FileError::ClassifierMissing, "Cannot find classifier for " + stem + "\n"},
      {FileError::OutputInUse, "File " + stem +
                                   ".out in use by another application.\n(Perhaps it is open in an "
                                   "editor?)\nPlease close file and then click Retry\n"},
      {FileError::CannotWrite, "Cannot write to file " + stem + "\n"},
      {FileError::NoPreviousResults, "Cannot open previous results for " + stem + "\n"},
  };
  for (const Row& row : rows) EXPECT_EQ(FileErrorText(row.kind, stem), row.expected);
}

TEST(FindEditors, AbsolutePathsInListOrder) {
  std::vector<std::string> asked;
  std::set<std::string> installed = {"/usr/local/bin/leafpad", "/usr/bin/kate", "/usr/local/bin/gedit",
                                     "/usr/bin/gedit"};
  // The callback records each path before answering, so the test sees the questions as well as the
  // result. The installed set is sorted differently from the expected list, which shows that the
  // order comes from the search: each program is tried in every folder before the next program.
  std::vector<std::string> found = FindEditors([&](const std::string& path) {
    asked.push_back(path);
    return installed.count(path) > 0;
  });
  EXPECT_EQ(found, (std::vector<std::string>{"/usr/bin/gedit", "/usr/local/bin/gedit", "/usr/bin/kate",
                                             "/usr/local/bin/leafpad"}));
  // The count equals programs times folders, so the search goes on after a hit and offers the same
  // editor from two folders.
  ASSERT_EQ(asked.size(), EditorPrograms.size() * EditorFolders.size());
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  for (const std::string& path : asked) EXPECT_EQ(path.rfind("/usr/", 0), 0u) << path;
  EXPECT_EQ(asked.front(), "/usr/bin/gnome-text-editor");
  EXPECT_TRUE(FindEditors([](const std::string&) { return false; }).empty());
}

TEST(FindEditors, ExecutableRegularFilesOnly) {
  std::string folder = testing::MakeTempFolder("editors");
  testing::WriteFile(folder, "program", "#!/bin/sh\n");
  testing::WriteFile(folder, "text", "not a program\n");
  // The modes are set explicitly because the result hangs on the execute bits: 0755 has them, 0644
  // does not. ASSERT is used since the checks below mean nothing if chmod failed.
  ASSERT_EQ(::chmod((folder + "/program").c_str(), 0755), 0);
  ASSERT_EQ(::chmod((folder + "/text").c_str(), 0644), 0);
  EXPECT_TRUE(IsExecutableFile(folder + "/program"));
  EXPECT_FALSE(IsExecutableFile(folder + "/missing"));
  EXPECT_FALSE(IsExecutableFile(folder));  // a folder is searchable, not a program
  if (::geteuid() != 0) {
    EXPECT_FALSE(IsExecutableFile(folder + "/text"));
  }
}

// PrepareCostsFile tells three cases apart: it wrote a new file, something was there already, or
// it could not write. The percent sign in the first name shows that the name reaches the template
// as text and not as a format.
TEST(PrepareCostsFile, TemplateOnlyInANewFile) {
  std::string folder = testing::MakeTempFolder("costs");
  std::string path = folder + "/50% set.costs";
  EXPECT_EQ(PrepareCostsFile(path, "50% set"), CostsFileState::Created);
  EXPECT_EQ(testing::ReadFile(path), "| costs file for 50% set\n\n");

  testing::WriteFile(folder, "kept.costs", "a, b: 3\n");
  EXPECT_EQ(PrepareCostsFile(folder + "/kept.costs", "kept"), CostsFileState::Existing);
  EXPECT_EQ(testing::ReadFile(folder + "/kept.costs"), "a, b: 3\n");

  // A link to nowhere cannot be read, yet it is there: nothing is created
  // through it.
  std::string target = folder + "/elsewhere.costs";
  std::filesystem::create_symlink(target, folder + "/link.costs");
  EXPECT_EQ(PrepareCostsFile(folder + "/link.costs", "link"), CostsFileState::Existing);
  // exists() follows links, so this would turn true if the file had been created through the link.
  EXPECT_FALSE(std::filesystem::exists(target));

  if (::geteuid() != 0) {  // root reads every file
    testing::WriteFile(folder, "locked.costs", "a, b: 4\n");
    // Mode 0 makes the file unreadable but leaves it in place. It must count as existing, or the
    // user's costs would be replaced by the template.
    ASSERT_EQ(::chmod((folder + "/locked.costs").c_str(), 0), 0);
    EXPECT_EQ(PrepareCostsFile(folder + "/locked.costs", "locked"), CostsFileState::Existing);
    ::chmod((folder + "/locked.costs").c_str(), 0644);
    EXPECT_EQ(testing::ReadFile(folder + "/locked.costs"), "a, b: 4\n");
  }

  EXPECT_EQ(PrepareCostsFile(folder + "/no such folder/x.costs", "x"), CostsFileState::CannotWrite);
}

TEST(SecondaryWindowSize, ThreeQuartersOfTheWorkAreaAtMost800By600) {
  struct Row {
    int right, bottom, width, height;
  };
  // Three quarters are truncated first and then capped: 1066 gives 799.5 and so 799, while 1067
  // gives 800.25 and so 800. The two sides are capped separately, and an empty work area gives an
  // empty size.
  const Row rows[] = {
      {1920, 1080, 800, 600}, {1000, 700, 750, 525}, {1067, 801, 800, 600},
      {1066, 799, 799, 599},  {0, 0, 0, 0},          {1023, 767, 767, 575},
  };
  for (const Row& row : rows) {
    Size size = SecondaryWindowSizeFor(row.right, row.bottom);
    EXPECT_EQ(size.width, row.width) << row.right;
    EXPECT_EQ(size.height, row.height) << row.bottom;
  }
}

TEST(StatusBarGeometry, PartsAndProgressBar) {
  struct Row {
    int width, height, status;
    std::array<int, 3> edges;
    Rect at_start, after_resize;
  };
  // The part edges are a half, five sixths and the whole of the width, truncated: 601 gives 300,
  // 500, 601. After a resize the bar fills the middle part, here x 300, width 500 - 300 = 200 and
  // y 401 - 23 = 378. At the start it is set in by 2 on the left, so 302 and 198. In the last row
  // the part is 2 wide, which leaves width 0, and a window lower than its status bar gives a
  // negative y.
  const Row rows[] = {
      {600, 400, 20, {300, 500, 600}, {302, 383, 198, 16}, {300, 380, 200, 20}},
      {601, 401, 23, {300, 500, 601}, {302, 381, 198, 18}, {300, 378, 200, 23}},
      {7, 10, 21, {3, 5, 7}, {5, -7, 0, 16}, {3, -11, 2, 21}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.width);
    EXPECT_EQ(StatusPartEdges(row.width), row.edges);
    Rect start = ProgressBarAtStart(0, row.width, row.height, row.status);
    // Comparing tuples of references checks the four fields at once without needing a comparison
    // operator on Rect.
    EXPECT_EQ(std::tie(start.x, start.y, start.width, start.height),
              std::tie(row.at_start.x, row.at_start.y, row.at_start.width, row.at_start.height));
    Rect resized = ProgressBarAfterResize(row.width, row.height, row.status);
    EXPECT_EQ(
        std::tie(resized.x, resized.y, resized.width, resized.height),
        std::tie(row.after_resize.x, row.after_resize.y, row.after_resize.width, row.after_resize.height));
  }
}

}  // namespace
}  // namespace trevik
