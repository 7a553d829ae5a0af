// Where new windows go, dialog widths for their titles, the recent data
// sets, finding text in the viewer and its auto-scroll speed.
#include <gtest/gtest.h>

#include "ui/recent_data_sets.h"
#include "ui/viewer_navigation.h"
#include "ui/window_placement.h"

namespace trevik {
namespace {

TEST(PlaceNewWindow, BelowTheToolbarAndInsideTheScreen) {
  const FrameMargins frame{4, 24, 4, 4};
  struct Row {
    const char* what;
    Rect available;
    Rect main_frame;
    int toolbar_bottom;
    Size size;
    Rect expected;
  };
  const Row rows[] = {
      {"room enough", {0, 0, 1280, 800}, {40, 40, 608, 428}, 120, {800, 600}, {80, 120, 800, 600}},
      // A 900-pixel screen with a panel: cut to end at the panel, the
      // toolbar left uncovered.
      {"900 pixels high", {0, 28, 1600, 872}, {100, 200, 608, 428}, 280, {800, 600}, {140, 280, 800, 592}},
      // Cutting would leave less than half: the window moves up instead.
      {"main window low", {0, 0, 1280, 800}, {40, 500, 608, 428}, 580, {800, 600}, {80, 172, 800, 600}},
      {"at the right edge", {0, 0, 1280, 800}, {900, 40, 608, 428}, 120, {800, 600}, {472, 120, 800, 600}},
      // Wider than the screen: cut to it.
      {"larger than the screen", {0, 0, 640, 480}, {0, 0, 608, 428}, 80, {800, 600}, {0, 80, 632, 372}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const Rect at = PlaceNewWindow(row.available, row.main_frame, row.toolbar_bottom, row.size, frame);
    EXPECT_EQ(at.x, row.expected.x);
    EXPECT_EQ(at.y, row.expected.y);
    EXPECT_EQ(at.width, row.expected.width);
    EXPECT_EQ(at.height, row.expected.height);
    // The whole frame is on the screen's free area.
    EXPECT_GE(at.x, row.available.x);
    EXPECT_GE(at.y, row.available.y);
    EXPECT_LE(at.x + at.width + frame.left + frame.right, row.available.x + row.available.width);
    EXPECT_LE(at.y + at.height + frame.top + frame.bottom, row.available.y + row.available.height);
  }
}

TEST(WidthForTitle, TitleTextAndButtonsUpToTheLimit) {
  EXPECT_EQ(WidthForTitle(300, 100, 14, 1000), 300);  // the content is wider already
  EXPECT_EQ(WidthForTitle(200, 210, 14, 1000), 210 + 7 * 14);
  EXPECT_EQ(WidthForTitle(200, 2000, 14, 1000), 1000);
  EXPECT_EQ(WidthForTitle(1200, 2000, 14, 1000), 1200);  // never narrower than the content
}

TEST(RecentDataSets, NewestFirstWithoutRepeatsAtMostEight) {
  std::vector<std::string> list;
  for (int i = 0; i < 10; ++i) list = WithRecentDataSet(list, "/d/s" + std::to_string(i) + ".data");
  ASSERT_EQ(list.size(), 8u);
  EXPECT_EQ(list.front(), "/d/s9.data");
  EXPECT_EQ(list.back(), "/d/s2.data");
  list = WithRecentDataSet(list, "/d/s5.data");
  EXPECT_EQ(list.size(), 8u);
  EXPECT_EQ(list[0], "/d/s5.data");
  EXPECT_EQ(list[1], "/d/s9.data");
  EXPECT_EQ(std::count(list.begin(), list.end(), "/d/s5.data"), 1);
}

TEST(RecentDataSets, MenuTexts) {
  EXPECT_EQ(RecentMenuText(0, "/home/me/iris.data"), "&1  iris   (/home/me)");
  EXPECT_EQ(RecentMenuText(7, "/a&b/x&y.names"), "&8  x&&y   (/a&&b)");
  EXPECT_EQ(RecentMenuText(2, "/top.data"), "&3  top   (/)");
}

TEST(DataSetStemOf, DataAndNamesFilesOnly) {
  struct Row {
    const char* name;
    std::optional<std::string> stem;
  };
  const Row rows[] = {
      {"iris.data", "iris"},       {"iris.names", "iris"},  {"a.b.data", "a.b"},    {"x.DATA", std::nullopt},
      {"iris.test", std::nullopt}, {".data", std::nullopt}, {"data", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(DataSetStemOf(row.name), row.stem);
  }
}

std::vector<DisplayLine> Lines(std::initializer_list<const char*> texts) {
  std::vector<DisplayLine> lines;
  for (const char* text : texts) {
    DisplayLine line;
    line.text = std::string(text) + "\n";
    line.styles.assign(line.text.size(), CharStyle::Plain);
    lines.push_back(line);
  }
  return lines;
}

TEST(FindReportLine, BothWaysAroundTheEndsIgnoringCase) {
  const std::vector<DisplayLine> lines =
      Lines({"Decision tree:", "petal <= 1: Setosa", "", "(a): class setosa", "Time: 0.0 secs"});
  struct Row {
    const char* text;
    int from;
    bool forward;
    std::optional<int> found;
  };
  const Row rows[] = {
      {"setosa", -1, true, 1},
      {"setosa", 1, true, 3},
      {"setosa", 3, true, 1},  // wraps to the top
      {"SETOSA", 3, false, 1},
      {"setosa", 1, false, 3},
      {"setosa", -1, false, 3},
      {"tree", 0, true, 0},                // the line itself comes last
      {"secs\n", -1, true, std::nullopt},  // the line feed is not shown, so not found
      {"absent", -1, true, std::nullopt},
      {"", -1, true, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.text) + " from " + std::to_string(row.from));
    EXPECT_EQ(FindReportLine(lines, row.text, row.from, row.forward), row.found);
  }
  EXPECT_EQ(FindReportLine({}, "x", -1, true), std::nullopt);
}

TEST(AutoScrollLines, FasterFurtherOutside) {
  struct Row {
    int y;
    int lines;
  };
  // A 300-pixel view of 15-pixel lines.
  const Row rows[] = {{0, 0},   {150, 0}, {299, 0}, {300, 1},  {314, 1},
                      {315, 2}, {360, 5}, {-1, -1}, {-15, -2}, {-45, -4}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.y);
    EXPECT_EQ(AutoScrollLines(row.y, 300, 15), row.lines);
  }
}

}  // namespace
}  // namespace trevik
