// The types, names and value lists an import gives each column.
#include "import/import_plan.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "import/import_error.h"
#include "import/import_support.h"

namespace trevik {
namespace {

using testing::ScanText;

// Runs small tables, written as text, through a scan and then PlanImport, and checks the planned
// types, names, value lists, target and warnings. Plan returns the finished plan, while PlanError
// returns the message of the ImportError that planning raised. Rows generates larger tables for
// the rules that depend on how many distinct values stand against how many rows. Choices are given
// by column position, and a column without a choice is left to inference.
ImportPlan Plan(const std::string& text, const ImportChoices& choices = {},
                const std::string& name = "t.csv") {
  std::string folder;
  ScanResult scan = ScanText(text, name, folder);
  // The folder goes before planning starts, so PlanImport has to manage with the scan result
  // alone.
  std::filesystem::remove_all(folder);
  return PlanImport(scan, choices);
}

// Catches ImportError only; another exception passes through and fails the test that called.
std::string PlanError(const std::string& text, const ImportChoices& choices = {}) {
  try {
    Plan(text, choices);
  } catch (const ImportError& e) {
    return e.what();
  }
  return "";
}

// Rows i = 0 .. n-1 of a table whose columns are given by functions of i.
std::string Rows(int n, const std::vector<std::function<std::string(int)>>& columns) {
  std::string text;
  for (int i = 0; i < n; ++i) {
    // Values are joined without quoting, so a column function must not return a comma or a line
    // break.
    for (size_t c = 0; c < columns.size(); ++c) text += (c ? "," : "") + columns[c](i);
    text += "\n";
  }
  return text;
}

TEST(PlanImport, InfersEachColumnsType) {
  // Each column is built to meet one rule. The days run from 10 to 29 and stay valid January
  // dates, id and code differ in all 30 rows, and NA counts as missing, which leaves its column
  // with no values.
  std::string text =
      "num,day,clock,stamp,colour,id,code,same,empty,mixed,class\n" +
      Rows(30, {[](int i) { return std::to_string(i * 7 % 11) + ".5"; },
                [](int i) { return "2020-01-" + std::to_string(10 + i % 20); },
                [](int i) { return std::to_string(10 + i % 9) + ":30"; },
                [](int i) { return "2020-01-02T" + std::to_string(10 + i % 9) + ":00:00"; },
                [](int i) { return std::string(i % 3 ? "red" : "blue"); },
                [](int i) { return "id" + std::to_string(i); }, [](int i) { return "c" + std::to_string(i); },
                [](int) { return std::string("x"); }, [](int) { return std::string("NA"); },
                [](int i) { return i % 2 ? std::string("7") : std::string("seven"); },
                [](int i) { return std::string(i % 4 ? "no" : "yes"); }});
  ImportPlan plan = Plan(text);
  struct Expect {
    ColumnType type;
    const char* why;
  };
  const Expect expected[] = {
      {ColumnType::Continuous, "all values are numbers"},
      {ColumnType::Date, "all values are dates"},
      {ColumnType::Time, "all values are times"},
      {ColumnType::Timestamp, "all values are timestamps"},
      {ColumnType::Discrete, "2 values"},
      {ColumnType::Label, "30 distinct values in 30 rows: an identifier"},
      {ColumnType::Ignore, "30 distinct values in 30 rows: an identifier"},  // only one label
      {ColumnType::Ignore, "one value"},
      {ColumnType::Ignore, "no values"},
      {ColumnType::Discrete, "2 values"},
  };
  // Stops the test before the loops index columns that may not exist.
  ASSERT_EQ(plan.columns.size(), 11u);
  // The eleventh column is the target and is checked separately below.
  for (size_t c = 0; c < 10; ++c) {
    SCOPED_TRACE(plan.columns[c].name);
    EXPECT_EQ(plan.columns[c].type, expected[c].type);
    EXPECT_EQ(plan.columns[c].why, expected[c].why);
    EXPECT_FALSE(plan.columns[c].target);
  }
  // No target was chosen, so the last column becomes the target.
  EXPECT_EQ(plan.target, 10u);
  EXPECT_TRUE(plan.columns[10].target);
  // Row 0 gives yes, since 0 % 4 is 0, and row 1 gives no; the list keeps that order of
  // appearance.
  EXPECT_EQ(plan.columns[10].values, (std::vector<std::string>{"yes", "no"}));
}

TEST(PlanImport, FewValuesOrManyAgainstTheRows) {
  // 21 distinct values are few in 42 rows and many in 41.
  auto table = [](int rows) {
    // The letter v keeps the values from being read as numbers, which would make the column
    // continuous whatever its count.
    return "v,class\n" + Rows(rows, {[](int i) { return "v" + std::to_string(i % 21); },
                                     [](int i) { return std::string(i % 2 ? "a" : "b"); }});
  };
  // The limit is two rows for each value: 2 * 21 = 42 is just enough, and 41 rows fall one short
  // while still showing all 21 values.
  EXPECT_EQ(Plan(table(42)).columns[0].type, ColumnType::Discrete);
  EXPECT_EQ(Plan(table(41)).columns[0].type, ColumnType::Label);
}

TEST(PlanImport, ValueListOrder) {
  // Text in order of first appearance, numbers in numeric order, N/A never
  // in an attribute's list (it is every list's first value) but a class when
  // the target has it.
  ImportChoices numbers_discrete;
  // Column n holds only numbers and N/A and would be inferred continuous, so discrete is forced to
  // get a value list. The third column lies past the end of this vector and is inferred.
  numbers_discrete.types = {std::nullopt, ColumnType::Discrete};
  ImportPlan plan =
      Plan("size,n,class\nlarge,10,3\nsmall,2,1\nN/A,N/A,N/A\nlarge,1.5,10\nmedium,2,3\n", numbers_discrete);
  EXPECT_EQ(plan.columns[0].values, (std::vector<std::string>{"large", "small", "medium"}));
  EXPECT_EQ(plan.columns[1].values, (std::vector<std::string>{"1.5", "2", "10"}));
  // Numeric order puts 10 after 3, where text order would put it after 1. N/A follows the numbers.
  EXPECT_EQ(plan.columns[2].values, (std::vector<std::string>{"1", "3", "10", "N/A"}));

  // An ARFF nominal keeps its declared order, values unused included.
  ImportPlan arff = Plan(
      "@relation r\n@attribute s {z,y,x,w}\n@attribute c {no,yes}\n@data\nx,yes\ny,no\nx,no\n", {}, "t.arff");
  // The data holds only x and y, x first, so neither the order nor the values z and w can come
  // from the rows.
  EXPECT_EQ(arff.columns[0].values, (std::vector<std::string>{"z", "y", "x", "w"}));
  EXPECT_EQ(arff.columns[1].values, (std::vector<std::string>{"no", "yes"}));

  // Decimal commas become points in the list as in the data.
  std::string folder;
  // The last argument turns on decimal commas, so 1,5 is one number and the semicolon parts the
  // columns.
  ScanResult scan = ScanText("n;class\n1,5;a\n0,5;b\n", "t.csv", folder, {}, true);
  std::filesystem::remove_all(folder);
  ImportChoices target_first;
  // As the target, n gets a value list without a forced type; by default the target would be the
  // class column.
  target_first.target = 0;
  EXPECT_EQ(PlanImport(scan, target_first).columns[0].values, (std::vector<std::string>{"0.5", "1.5"}));
}

TEST(PlanImport, TargetsThatGiveNoClasses) {
  auto many = "id,class\n" + Rows(30, {[](int i) { return std::to_string(i); },
                                       [](int i) { return "k" + std::to_string(i); }});
  ImportChoices continuous_target;
  // The forced type sits on the second column, which is also the default target, so the two
  // choices conflict.
  continuous_target.types = {std::nullopt, ColumnType::Continuous};
  struct Row {
    std::string text;
    ImportChoices choices;
    const char* message;
  };
  const Row rows[] = {
      {many, {}, "the target `class' has 30 distinct values in 30 rows: too many to be classes"},
      {"a,class\n1,yes\n2,yes\n", {}, "the target `class' has only one value, `yes'"},
      {"a,class\n1,?\n2,NA\n", {}, "the target `class' has no values"},
      {"a,class\n1,x\n2,y\n", continuous_target, "its type must be discrete, not continuous"},
      {"class\nx\ny\n", {}, "only one column"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.message);
    std::string error = PlanError(row.text, row.choices);
    // Only a part of the message is compared, so the wording around it may change freely.
    EXPECT_NE(error.find(row.message), std::string::npos) << error;
  }
}

TEST(PlanImport, NamesAreUniqueAndReadBackAsThemselves) {
  ImportPlan plan = Plan("a,a,,attributes excluded,a_2,  b\t ,class\n1,2,3,4,5,6,x\n1,3,4,5,6,7,y\n");
  std::vector<std::string> names;
  for (const PlannedColumn& c : plan.columns) names.push_back(c.name);
  // The second a takes a_2, so the column really named a_2 has to become a_2_2. The empty name is
  // numbered from one by its position, and attributes excluded gets a suffix although no other
  // column bears it.
  EXPECT_EQ(names, (std::vector<std::string>{"a", "a_2", "column 3", "attributes excluded_2", "a_2_2", "b",
                                             "class"}));
  EXPECT_EQ(plan.warnings.size(),
            4u);  // the repeats, the empty name and the list entry; "  b" is trimmed unquoted
}

TEST(PlanImport, ChoicesOverrideInference) {
  const std::string text =
      "id,name,score,class\n" +
      Rows(30, {[](int i) { return "u" + std::to_string(i); }, [](int i) { return "n" + std::to_string(i); },
                [](int i) { return std::to_string(i % 4); },
                [](int i) { return std::string(i % 2 ? "a" : "b"); }});
  ImportChoices choices;
  // Column id is left to inference, and its 30 distinct values would make it the label if name
  // were not chosen. Column score holds the numbers 0 to 3 and is discrete only because it is
  // asked for.
  choices.types = {std::nullopt, ColumnType::Label, ColumnType::Discrete};
  ImportPlan plan = Plan(text, choices);
  // The chosen label wins; the inferred identifier is ignored.
  EXPECT_EQ(plan.columns[0].type, ColumnType::Ignore);
  EXPECT_EQ(plan.columns[1].type, ColumnType::Label);
  EXPECT_EQ(plan.columns[2].type, ColumnType::Discrete);
  EXPECT_EQ(plan.columns[2].values, (std::vector<std::string>{"0", "1", "2", "3"}));

  choices.target = 2;
  // Clears the earlier types, so the second plan tests the changed target alone.
  choices.types = {};
  plan = Plan(text, choices);
  EXPECT_TRUE(plan.columns[2].target);
  // No longer the target, the class column is typed like an ordinary attribute, and its two values
  // make it discrete.
  EXPECT_EQ(plan.columns[3].type, ColumnType::Discrete);

  ImportChoices one_value;
  // Left to inference, a column with one value is quietly ignored; asking for it as discrete turns
  // the same data into an error.
  one_value.types = {ColumnType::Discrete};
  EXPECT_NE(PlanError("k,class\nx,a\nx,b\n", one_value).find("only one value: a value list needs two"),
            std::string::npos);
}

}  // namespace
}  // namespace trevik
