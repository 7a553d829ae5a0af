#include "python/data_set_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "model/value_text.h"
#include "support/input_support.h"

namespace trevik {
namespace {

using testing::NewState;

AttValue Float(float x) { return ContinuousAttValue(x); }
AttValue Value(int v) { return DiscreteAttValue(v); }
AttValue Minutes(int m) { return DiscreteAttValue(m); }

// Every kind of attribute, names that need escaping, and a target attribute.
DataSetDescription Described() {
  DataSetDescription data;
  data.classes = {"low, really", "mid.", "high"};
  data.class_attribute = 1;
  data.attributes = {
      {"grade: the class", AttributeKind::Discrete, false, {"low, really", "mid.", "high"}},
      {"id", AttributeKind::Label, false, {}},
      {" x.y|z\\w  v.", AttributeKind::Continuous, false, {}},
      {"colour", AttributeKind::Discrete, false, {"red", "green.", "a,b"}},
      {"size", AttributeKind::Discrete, true, {"small", "medium", "large"}},
      {"pair", AttributeKind::Discrete, true, {"lo", "hi"}},  // too few values to stay ordered
      {"one", AttributeKind::Discrete, false, {"only"}},      // collected
      {"day", AttributeKind::Date, false, {}},
      {"clock", AttributeKind::Time, false, {}},
      {"stamp", AttributeKind::Timestamp, false, {}},
  };
  return data;
}

// Rows of Described(): slot 0 is ignored (the target gives the class).
std::vector<AttValue> Rows() {
  const int d2002 = ParseDate("2002-04-03");
  return {
      Value(0),
      Value(1),
      Value(0),
      Float(1.5f),
      Value(2),
      Value(3),
      Value(2),
      Value(2),
      Float(d2002),
      Float(3723),
      Minutes(d2002 * 1440 + 601),
      Value(0),
      Value(3),
      Value(0),
      Float(-0.1f),
      Value(4),
      Value(4),
      Value(3),
      NotApplicableValue(),
      UnknownValue(),
      Float(86399),
      Minutes(TableUnknownTimestamp),
      Value(0),
      UnknownValue(),
      Value(0),
      UnknownValue(),
      NotApplicableValue(),
      UnknownValue(),
      UnknownValue(),
      UnknownValue(),
      Float(d2002 + 1),
      UnknownValue(),
      NotApplicableValue(),
      Value(0),
      Value(2),
      Value(0),
      Float(3e-39f),
      Value(3),
      Value(4),
      Value(2),
      Value(2),
      Float(d2002 + 400),
      Float(0),
      Minutes(d2002 * 1440 - 1),
  };
}

CaseTable TableOf(const std::vector<AttValue>& rows, const std::vector<std::string>& labels,
                  const std::vector<std::vector<std::string>>& collected, int width) {
  CaseTable table;
  table.width = width;
  table.rows = static_cast<int>(rows.size()) / width;
  table.data = rows.data();
  table.labels = &labels;
  table.collected_values = &collected;
  return table;
}

// The collected values of Described(), by attribute number.
std::vector<std::vector<std::string>> Collected(const DataSetDescription& data) {
  std::vector<std::vector<std::string>> collected(data.attributes.size() + 1);
  for (size_t a = 0; a < data.attributes.size(); ++a) {
    if (IsCollected(data.attributes[a])) collected[a + 1] = data.attributes[a].values;
  }
  return collected;
}

void ExpectSameCases(const testing::InputState& from_file, const testing::InputState& from_table) {
  const Problem& file = from_file.problem;
  const Problem& table = from_table.problem;
  ASSERT_EQ(table.CaseCount, file.CaseCount);
  for (int k = 0; k < file.CaseCount; ++k) {
    for (int a = 0; a <= file.AttributeCount; ++a) {
      SCOPED_TRACE("case " + std::to_string(k) + " attribute " + std::to_string(a));
      if (file.attributes[a].status & StatusIgnore) {
        EXPECT_EQ(table.SlotText(table.cases[k][a]), file.SlotText(file.cases[k][a]));
      } else {
        EXPECT_EQ(table.cases[k][a].bits, file.cases[k][a].bits);
      }
    }
  }
  for (int a = 1; a <= file.AttributeCount; ++a) {
    SCOPED_TRACE(file.attributes[a].name);
    EXPECT_EQ(table.attributes[a].value_count, file.attributes[a].value_count);
    EXPECT_EQ(table.attributes[a].has_unknown, file.attributes[a].has_unknown);
    EXPECT_EQ(table.attributes[a].has_not_applicable, file.attributes[a].has_not_applicable);
  }
  EXPECT_EQ(table.max_value_count, file.max_value_count);
  EXPECT_EQ(table.MaxLabelLength, file.MaxLabelLength);
  EXPECT_EQ(from_table.report.memory(), from_file.report.memory());
}

// Reads the names file of `data` into a fresh job state.
std::unique_ptr<testing::InputState> StateWithNames(const DataSetDescription& data) {
  auto state = NewState();
  state->job_year = 2002;
  EXPECT_TRUE(testing::ReadNamesText(*state, NamesFileText(data))) << state->report.memory();
  return state;
}

TEST(DataSetText, NamesFileReadsBackAsDescribed) {
  const DataSetDescription data = Described();
  EXPECT_EQ(CheckNamesFile(data), "");
  auto state = StateWithNames(data);
  const Problem& problem = state->problem;
  EXPECT_EQ(problem.attributes[3].name, " x.y|z\\w  v.");
  EXPECT_EQ(problem.attributes[4].value_names[4], "a,b");
  EXPECT_EQ(problem.attributes[5].status, StatusOrdered);
  EXPECT_EQ(problem.attributes[6].status, 0);
  EXPECT_EQ(problem.attributes[7].status, StatusCollect);
  EXPECT_EQ(problem.LabelAttribute, 2);
  EXPECT_EQ(problem.ClassAttribute, 1);
  EXPECT_EQ(problem.ClassName(1), "low, really");
}

TEST(DataSetText, CaseFileReadsAsTheTableIsRead) {
  const DataSetDescription data = Described();
  const std::vector<AttValue> rows = Rows();
  const std::vector<std::string> labels = {"case 1.", "a,b", "?", "x|y"};
  const std::vector<std::vector<std::string>> collected = Collected(data);
  const int width = static_cast<int>(data.attributes.size()) + 1;
  const CaseTable table = TableOf(rows, labels, collected, width);

  auto from_file = StateWithNames(data);
  ASSERT_TRUE(testing::ReadCasesText(*from_file, CaseFileText(data, table))) << from_file->report.memory();
  auto from_table = StateWithNames(data);
  ReadCaseTable(from_table->Reading(), table, true);
  ExpectSameCases(*from_file, *from_table);
  // The third case's class is unknown: it is left out, with the one line.
  EXPECT_EQ(from_table->problem.CaseCount, 3);
  EXPECT_NE(from_table->report.memory().find("*** ignoring cases with bad or unknown class\n"),
            std::string::npos);
  // The collected attribute took its one value from the training cases.
  EXPECT_EQ(from_table->problem.attributes[7].value_names[2], "only");
  EXPECT_EQ(from_table->problem.attributes[7].value_names[3], "<other>");
}

TEST(DataSetText, SampledPassesKeepTheCasesOfTheFile) {
  // Two attributes and a class list; the first attribute numbers the rows.
  DataSetDescription data;
  data.classes = {"yes", "no"};
  data.attributes = {{"n", AttributeKind::Continuous, false, {}}, {"c", AttributeKind::Discrete, false, {}}};
  std::vector<AttValue> rows;
  for (int i = 0; i < 1000; ++i) {
    rows.push_back(Value(i % 17 == 0 ? 0 : 1 + i % 2));
    rows.push_back(Float(static_cast<float>(i)));
    rows.push_back(i % 3 == 0 ? Value(2) : UnknownValue());
  }
  data.attributes[1].values = {"v"};
  const std::vector<std::string> labels;
  const std::vector<std::vector<std::string>> collected = Collected(data);
  const CaseTable table = TableOf(rows, labels, collected, 3);
  const std::string text = CaseFileText(data, table);
  for (float fraction : {0.25f, 0.6f}) {
    for (bool training : {true, false}) {
      SCOPED_TRACE(std::to_string(fraction) + (training ? " training" : " hold-out"));
      auto from_file = StateWithNames(data);
      auto from_table = StateWithNames(data);
      for (auto* state : {from_file.get(), from_table.get()}) {
        state->options.SampleFraction = fraction;
        state->options.SampleSeed = 11;
      }
      ASSERT_TRUE(testing::ReadCasesText(*from_file, text, true));
      ReadCaseTable(from_table->Reading(), table, true);
      if (!training) {
        from_file->problem.FreeCases();
        ASSERT_TRUE(testing::ReadCasesText(*from_file, text, false));
        from_table->problem.FreeCases();
        ReadCaseTable(from_table->Reading(), table, false);
      }
      ExpectSameCases(*from_file, *from_table);
      EXPECT_GT(from_table->problem.CaseCount, 100);
    }
  }
}

TEST(DataSetText, WhatANamesFileCannotHoldIsNamed) {
  struct Row {
    const char* why;
    DataSetDescription data;
    const char* message;
  };
  const AttributeDescription x{"x", AttributeKind::Continuous, false, {}};
  const Row rows[] = {
      {"a first value that reads as the ordered mark",
       {{"a", "b"}, 0, {x, {"v", AttributeKind::Discrete, false, {"[ordered] p", "q"}}}},
       "attribute `v' reads back"},
      {"an attribute that reads as the attribute list",
       {{"a", "b"}, 0, {x, {"attributes excluded", AttributeKind::Continuous, false, {}}}},
       "unknown attribute name"},
      {"two labels",
       {{"a", "b"}, 0, {{"p", AttributeKind::Label, false, {}}, {"q", AttributeKind::Label, false, {}}}},
       "attribute `p' is not the label"},
      {"two attributes of one name", {{"a", "b"}, 0, {x, x}}, "multiple attributes with name `x'"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_NE(CheckNamesFile(row.data).find(row.message), std::string::npos) << CheckNamesFile(row.data);
  }
}

TEST(DataSetText, ATableOfSlotsTheDescriptionDoesNotAllowIsNamed) {
  const DataSetDescription data = Described();
  const std::vector<std::string> labels = {"a"};
  const std::vector<std::vector<std::string>> collected = Collected(data);
  const std::vector<AttValue> all = Rows();
  const std::vector<AttValue> good(all.begin(), all.begin() + 11);
  EXPECT_EQ(CheckTable(data, TableOf(good, labels, collected, 11)), "");
  struct Row {
    int slot;
    AttValue value;
    const char* attribute;
  };
  const Row rows[] = {
      {1, Value(4), "grade: the class"},  // three classes
      {1, Value(0), "grade: the class"},
      {4, Value(5), "colour"},
      {4, Value(0), "colour"},
      {7, Value(4), "one"},  // one value, then "<other>"
      {3, ContinuousAttValue(std::nanf("")), "x.y|z\\w"},
      {10, Minutes(1439), "stamp"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.attribute);
    std::vector<AttValue> bad = good;
    bad[row.slot] = row.value;
    const std::string wrong = CheckTable(data, TableOf(bad, labels, collected, 11));
    EXPECT_NE(wrong.find(row.attribute), std::string::npos) << wrong;
  }
}

TEST(DataSetText, CostsFileReadsBackItsEntries) {
  DataSetDescription data;
  data.classes = {"a:1", "b.", "c"};
  data.attributes = {{"x", AttributeKind::Continuous, false, {}}};
  auto state = StateWithNames(data);
  testing::ReadCostsText(*state, CostsFileText({{"a:1", "b.", 0.1}, {"c", "a:1", 1e-7}, {"b.", "c", 3}}));
  ASSERT_TRUE(state->costs.present());
  EXPECT_EQ(state->costs.matrix[1][2], 0.1f);
  EXPECT_EQ(state->costs.matrix[3][1], 1e-7f);
  EXPECT_EQ(state->costs.matrix[2][3], 3.0f);
}

}  // namespace
}  // namespace trevik
