#include "model/problem.h"

#include <gtest/gtest.h>

#include <vector>

namespace trevik {
namespace {

TEST(AttValue, MarkersAreRecognisedByBits) {
  AttValue unknown = UnknownValue();
  EXPECT_EQ(ValueNumber(unknown), 0);  // a discrete reader sees "unknown"
  EXPECT_FLOAT_EQ(unknown.continuous, 1.5777218e-30f);
  EXPECT_FALSE(IsUnknown(ContinuousAttValue(1.5777218e-30f * 2)));
  EXPECT_EQ(ValueNumber(NotApplicableValue()), 1);
  EXPECT_TRUE(IsNotApplicable(NotApplicableValue()));
}

TEST(CaseStore, RecordsStartZeroedAndDiscardZeroesAgain) {
  CaseStore store;
  store.SetSlotsPerCase(3);
  Case first = store.NewCaseRecord();
  EXPECT_EQ(CaseWeight(first), 0.0f);
  first[2].discrete = 7;
  store.DiscardLastCase();
  Case again = store.NewCaseRecord();
  EXPECT_EQ(again, first);
  EXPECT_EQ(again[2].discrete, 0);
  // Records stay where they are when later blocks are added.
  for (int i = 0; i < CaseStore::BlockRecords + 5; ++i) store.NewCaseRecord()[1].discrete = i;
  EXPECT_EQ(again[1].discrete, 0);
}

TEST(CaseStore, RecordsOfBlocksOfEverySizeAreZeroedAndApart) {
  // A first block of 8192 records, then blocks of large pages: with 25
  // attributes a later block holds more records than the first, with 700
  // as many, over several large pages. Every record must start zeroed and
  // keep what is written to it; a store freed and filled again starts over.
  for (int attributes : {25, 700}) {
    SCOPED_TRACE(attributes);
    CaseStore store;
    store.SetSlotsPerCase(attributes);
    for (int round = 0; round < 2; ++round) {
      std::vector<Case> records;
      const int count = CaseStore::BlockRecords + 30000;
      for (int i = 0; i < count; ++i) {
        Case c = store.NewCaseRecord();
        ASSERT_EQ(CaseWeight(c), 0.0f) << i;
        ASSERT_EQ(c[attributes].discrete, 0) << i;
        CaseWeight(c) = static_cast<float>(i);
        c[attributes].discrete = i;
        records.push_back(c);
      }
      for (int i = 0; i < count; ++i) {
        ASSERT_EQ(CaseWeight(records[i]), static_cast<float>(i)) << i;
        ASSERT_EQ(records[i][attributes].discrete, i) << i;
      }
      store.FreeCaseStore();
    }
  }
}

TEST(CaseStore, ReusedRecordsComeBackZeroedInTheSameMemory) {
  // Over the first block and into a large-page one, and within the first
  // block only: the records come again in the order given, every slot and
  // weight zeroed, and a record beyond them opens a new block.
  for (int count : {100, CaseStore::BlockRecords + 30000}) {
    SCOPED_TRACE(count);
    CaseStore store;
    store.SetSlotsPerCase(3);
    std::vector<Case> records;
    for (int i = 0; i < count; ++i) {
      Case c = store.NewCaseRecord();
      for (int s = -2; s <= 3; ++s) c[s].discrete = i + 1;
      records.push_back(c);
    }
    store.ReuseRecords();
    for (int i = 0; i < count; ++i) {
      Case c = store.NewCaseRecord();
      ASSERT_EQ(c, records[i]) << i;
      for (int s = -2; s <= 3; ++s) ASSERT_EQ(c[s].discrete, 0) << i << " slot " << s;
    }
    store.DiscardLastCase();
    EXPECT_EQ(store.NewCaseRecord(), records.back());
    if (count > CaseStore::BlockRecords) {
      // The large-page block was used only in part: the rest of it comes next.
      EXPECT_EQ(store.NewCaseRecord(), records.back() + 6);
    }
  }
}

TEST(Problem, CaseLabelUsesLabelTextOrNumber) {
  Problem problem;
  problem.AttributeCount = 1;
  problem.attributes.resize(2);
  problem.store.SetSlotsPerCase(1);
  for (int i = 0; i < 5; ++i) {
    problem.cases.push_back(problem.store.NewCaseRecord());
  }
  problem.CaseCount = 5;
  EXPECT_EQ(problem.CaseLabel(4), "#5");
  problem.LabelAttribute = 1;
  EXPECT_EQ(problem.CaseLabel(4), "#5");  // empty label text
  problem.texts.push_back("fifth");
  problem.cases[4][1].bits = 1;
  EXPECT_EQ(problem.CaseLabel(4), "fifth");
}

}  // namespace
}  // namespace trevik
