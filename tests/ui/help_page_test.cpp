// The help page's anchors, and the guide's own links: every link to a
// section finds its heading, every picture its file, every window its
// section.
#include "ui/help_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace trevik {
namespace {

TEST(HelpPageTest, AnchorsAreThoseOfTheCodeHost) {
  struct Row {
    const char* heading;
    const char* anchor;
  } rows[] = {
      {"Reading the report", "reading-the-report"},
      {"Tutorial: from a CSV file to a deployed classifier",
       "tutorial-from-a-csv-file-to-a-deployed-classifier"},
      {"What do \"unknown\" and \"N/A\" mean, and how is each treated?",
       "what-do-unknown-and-na-mean-and-how-is-each-treated"},
      {"Pruning CF and Minimum cases", "pruning-cf-and-minimum-cases"},
      {"--help and man pages", "--help-and-man-pages"},  // hyphens stay, even leading ones
      {"snake_case  two blanks", "snake_case--two-blanks"},
      {"(a) <-classified as", "a--classified-as"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.heading);
    EXPECT_EQ(HeadingAnchor(row.heading), row.anchor);
  }
}

TEST(HelpPageTest, RepeatedHeadingsAreNumbered) {
  HeadingAnchors anchors;
  EXPECT_EQ(anchors.Next("Boost"), "boost");
  EXPECT_EQ(anchors.Next("Boost-1"), "boost-1");
  EXPECT_EQ(anchors.Next("Boost"), "boost-2");  // boost-1 is taken by a heading of its own
  EXPECT_EQ(anchors.Next("Boost"), "boost-3");
  EXPECT_EQ(anchors.Next("Rules"), "rules");
}

std::string Guide() {
  std::ifstream file(std::string(TREVIK_SOURCE_DIR) + "/docs/guide.md");
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The headings' texts as the page shows them (code marks dropped), outside
// fenced blocks.
std::vector<std::string> Headings(const std::string& guide) {
  std::vector<std::string> headings;
  std::istringstream lines(guide);
  std::string line;
  bool fenced = false;
  while (std::getline(lines, line)) {
    if (line.rfind("```", 0) == 0) fenced = !fenced;
    if (fenced || line.empty() || line[0] != '#') continue;
    size_t text = line.find_first_not_of('#');
    if (text == std::string::npos || line[text] != ' ') continue;
    std::string heading = line.substr(text + 1);
    heading.erase(std::remove(heading.begin(), heading.end(), '`'), heading.end());
    headings.push_back(heading);
  }
  return headings;
}

std::set<std::string> Anchors(const std::string& guide) {
  std::set<std::string> anchors;
  HeadingAnchors numbering;
  for (const std::string& heading : Headings(guide)) anchors.insert(numbering.Next(heading));
  return anchors;
}

TEST(HelpPageTest, EveryLinkOfTheGuideFindsItsSection) {
  const std::string guide = Guide();
  ASSERT_FALSE(guide.empty());
  const std::set<std::string> anchors = Anchors(guide);
  const std::regex link(R"(\]\(([^)\s]*)\))");
  int links = 0;
  for (auto it = std::sregex_iterator(guide.begin(), guide.end(), link); it != std::sregex_iterator(); ++it) {
    const std::string target = (*it)[1];
    SCOPED_TRACE(target);
    ++links;
    if (target.rfind('#', 0) == 0) {
      EXPECT_TRUE(anchors.count(target.substr(1)) > 0) << "no heading has this anchor";
    } else {
      // Pictures, beside the guide; nothing else, so the help window shows all.
      ASSERT_EQ(target.rfind("screenshots/", 0), 0u) << "a link out of the guide";
      EXPECT_TRUE(std::filesystem::is_regular_file(std::string(TREVIK_SOURCE_DIR) + "/docs/" + target));
    }
  }
  EXPECT_GT(links, 0);
}

TEST(HelpPageTest, EveryWindowHasItsSection) {
  const std::set<std::string> anchors = Anchors(Guide());
  for (const char* section : HelpWindowSections) {
    SCOPED_TRACE(section);
    EXPECT_TRUE(anchors.count(section) > 0);
  }
}

}  // namespace
}  // namespace trevik
