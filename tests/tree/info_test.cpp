#include "tree/info.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/tree_support.h"

namespace trevik {
namespace {

using testing::D;
using testing::MakeTreeState;
using testing::TreeAttribute;
using testing::TreeCase;
using testing::Unknown;

// Entropy of a two-class split in bits.
double H(double p) { return p <= 0 || p >= 1 ? 0 : -p * std::log2(p) - (1 - p) * std::log2(1 - p); }

TEST(WeightedEntropy, Values) {
  struct Row {
    std::vector<float> entries;
    double expect;
  };
  const Row rows[] = {
      {{4, 4}, 8},  // two equal halves: 8 x 1 bit
      {{8, 0}, 0},
      {{2, 2, 4}, 8 * 3 - (2 + 2 + 4 * 2)},
      {{0, 0}, 0},
      {{-1, 4}, 3 * std::log2(3.0) - 4 * 2},  // negative entries count in the total only
      {{-3, 2}, 0 - 2 * 1},                   // total not positive
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.entries));
    EXPECT_NEAR(WeightedEntropy(row.entries, 0, static_cast<int>(row.entries.size()) - 1), row.expect, 1e-9);
  }
  const std::vector<float> padded{100, 4, 4, 100};
  EXPECT_NEAR(WeightedEntropy(padded, 1, 2), 8, 1e-12);  // only first .. last
}

TEST(MajorityClass, NearTiesGoToTheLowestIndex) {
  struct Row {
    std::vector<float> entries;  // [0] unused
    int expect;
  };
  const Row rows[] = {
      {{9, 1, 1}, 1},
      {{9, 1, 1.0000005f}, 1},
      {{9, 1, 1.00001f}, 2},
      {{9, 0, 2, 2, 3}, 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.entries));
    EXPECT_EQ(MajorityClass(row.entries, 1, static_cast<int>(row.entries.size()) - 1), row.expect);
  }
}

// Cases of attribute 1 (N/A, v2 .. v<value_count>): `count` cases of each
// (value, class) pair.
struct Group {
  AttValue value;
  int case_class;
  int count;
};
std::unique_ptr<testing::TreeState> DiscreteJob(int value_count, bool ordered,
                                                const std::vector<Group>& groups, float min_cases = 2) {
  std::vector<TreeCase> cases;
  for (const Group& g : groups) {
    for (int i = 0; i < g.count; ++i) cases.push_back({g.case_class, {g.value}});
  }
  auto state = MakeTreeState(2, {{"a", value_count, ordered}}, cases);
  state->options.MinCases = min_cases;
  testing::PrepareToGrow(*state);
  state->tables.att_gain[1] = -1;
  return state;
}

TEST(InformationGain, NoKnownWeight) {
  auto state = DiscreteJob(3, false, {{D(2), 1, 2}});
  EXPECT_EQ(InformationGain(state->Grow(), 0.5, 0, 3, 0), -1);
}

TEST(InformationGain, UnknownShareDiscountIsSinglePrecision) {
  // A perfect split (after = 0) of base 1: the gain is the discount 1 - share
  // itself, formed from the float share in float. In double it would be
  // 0.8999999985, not the float 0.89999998.
  auto state = DiscreteJob(3, false, {{D(2), 1, 4}, {D(3), 2, 4}});
  TallyValues(state->Grow(), 1, 0, state->problem.CaseCount - 1);
  const float share = 0.1f;
  const float discount = 1 - share;
  ASSERT_NE(static_cast<double>(discount), 1 - static_cast<double>(share));
  EXPECT_EQ(InformationGain(state->Grow(), 1.0, share, 3, 8), static_cast<double>(discount));
}

TEST(EvaluateDiscrete, Gains) {
  struct Row {
    const char* what;
    std::vector<Group> groups;
    double gain;  // -1: no test
    double split_info;
  };
  const Row rows[] = {
      {"one value with MinCases weight", {{D(2), 1, 5}, {D(3), 2, 1}}, -1, 0},
      {"known cases of one class", {{D(2), 1, 3}, {D(3), 1, 3}}, 0, 1},
      {"perfect split", {{D(2), 1, 4}, {D(3), 2, 4}}, 1, 1},
      // Half the weight unknown: the same split gains half; the unknown
      // outcome counts in the split information.
      {"half unknown", {{D(2), 1, 4}, {D(3), 2, 4}, {Unknown(), 1, 4}, {Unknown(), 2, 4}}, 0.5, 1.5},
      {"mixed", {{D(2), 1, 4}, {D(2), 2, 1}, {D(4), 2, 5}}, H(0.4) - (5 * H(0.2)) / 10, 1},
      // "N/A" is an ordinary value here.
      {"N/A as a value", {{D(1), 1, 3}, {D(3), 2, 3}}, 1, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto state = DiscreteJob(4, false, row.groups);
    float W = 0;
    for (const Group& g : row.groups) W += g.count;
    EvaluateDiscrete(state->Grow(), 1, 0, state->problem.CaseCount - 1, W);
    EXPECT_NEAR(state->tables.att_gain[1], row.gain, 1e-6);
    if (row.gain >= 0) {
      EXPECT_NEAR(state->tables.att_split_info[1], row.split_info, 1e-6);
    }
  }
}

TEST(EvaluateOrdered, Cuts) {
  struct Row {
    const char* what;
    int value_count;
    std::vector<Group> groups;
    double gain;  // -1: no test
    int cut;
    float min_cases = 2;
  };
  const double third = H(1.0 / 3);
  const Row rows[] = {
      // One candidate (low {v2}, high {v3}) and no penalty.
      {"value_count 3", 3, {{D(2), 1, 4}, {D(2), 2, 1}, {D(3), 1, 1}, {D(3), 2, 4}}, 1 - H(0.2), 2},
      // c = 2 and c = 4 split equally well; the lower cut wins. Three
      // candidates: penalty log2(3) / W.
      {"equal cuts",
       5,
       {{D(2), 1, 4}, {D(3), 2, 4}, {D(4), 2, 4}, {D(5), 1, 4}},
       1 - 12 * third / 16 - std::log2(3.0) / 16,
       2},
      {"best cut high",
       5,
       {{D(2), 1, 4}, {D(3), 1, 4}, {D(4), 1, 4}, {D(5), 2, 4}},
       H(0.25) - std::log2(3.0) / 16,
       4},
      // With MinCases 5 only c = 3 leaves both groups heavy enough.
      {"light groups skipped", 5, {{D(2), 1, 4}, {D(3), 1, 4}, {D(4), 2, 4}, {D(5), 2, 4}}, 1, 3, 5},
      {"no group heavy enough", 3, {{D(2), 1, 1}, {D(3), 2, 1}}, -1, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto state = DiscreteJob(row.value_count, true, row.groups, row.min_cases);
    float W = 0;
    for (const Group& g : row.groups) W += g.count;
    EvaluateOrdered(state->Grow(), 1, 0, state->problem.CaseCount - 1, W);
    EXPECT_NEAR(state->tables.att_gain[1], row.gain, 1e-6);
    if (row.gain > 0) {
      EXPECT_EQ(state->tables.att_cut[1], row.cut);
    }
  }
}

TEST(TallyValues, UnknownShareAndClassTally) {
  auto state = DiscreteJob(3, false, {{D(2), 1, 3}, {D(3), 2, 1}, {Unknown(), 2, 4}});
  TallyValues(state->Grow(), 1, 0, state->problem.CaseCount - 1);
  EXPECT_FLOAT_EQ(state->tables.att_unknown_share[1], 0.5f);
  EXPECT_EQ(state->tables.outcome_weight[0], 4);
  EXPECT_EQ(state->tables.tally[2][1], 3);
  EXPECT_EQ(state->tables.tally[3][2], 1);

  std::vector<float> classes(3, 99);
  EXPECT_EQ(TallyClasses(state->Grow(), classes, 1, state->problem.CaseCount - 1),
            7);  // all but the first case
  EXPECT_EQ(classes[0], 0);
  EXPECT_EQ(classes[1], 2);
  EXPECT_EQ(classes[2], 5);
  EXPECT_EQ(WeightOf(state->Grow(), 2, 5), 4);
  EXPECT_EQ(WeightOf(state->Grow(), 3, 2), 0);
}

// Tallies made ahead for many attributes in a few passes, on one thread or
// split over threads, equal bit for bit those counted attribute by attribute:
// the weights are chosen so that adding them in another order would differ.
TEST(TallyAhead, SameAsCountingEachAttribute) {
  constexpr int AttributesText = 20;  // more than one pass takes
  std::vector<TreeAttribute> attributes;
  for (int a = 1; a <= AttributesText; ++a) attributes.push_back({"a" + std::to_string(a), 3 + a % 5});
  std::vector<TreeCase> cases;
  const float weights[] = {1e7f, 1, 0.3f, 3, 1e-3f};
  for (int i = 0; i < 200; ++i) {
    TreeCase c{1 + i % 3, {}, weights[i % 5]};
    for (int a = 1; a <= AttributesText; ++a) {
      const int n = attributes[a - 1].value_count;
      if ((i + a) % 9 == 0) {
        c.slots.push_back(Unknown());
      } else if ((i + a) % 13 == 0) {
        c.slots.push_back(D(n + 2));  // no value of the attribute: counted as unknown
      } else {
        c.slots.push_back(D(1 + (i * a) % n));
      }
    }
    cases.push_back(c);
  }
  std::vector<int> atts;
  for (int a = AttributesText; a >= 1; --a) atts.push_back(a);
  for (const int threads : {1, 3}) {
    SCOPED_TRACE(threads);
    auto direct = MakeTreeState(3, attributes, cases);
    testing::PrepareToGrow(*direct);
    auto ahead = MakeTreeState(3, attributes, cases);
    ahead->options.Threads = threads;
    testing::PrepareToGrow(*ahead);
    ahead->tables.node_scoring = true;
    const int last = static_cast<int>(cases.size()) - 1;
    TallyAhead(ahead->Grow(), atts, 0, last);
    for (int att = 1; att <= AttributesText; ++att) {
      SCOPED_TRACE(att);
      ASSERT_TRUE(TallyMadeAhead(ahead->Grow(), att, 0, last));
      EXPECT_FALSE(TallyMadeAhead(ahead->Grow(), att, 1, last));  // only for the range tallied
      TallyValues(direct->Grow(), att, 0, last);
      TallyValues(ahead->Grow(), att, 0, last);
      EXPECT_FALSE(TallyMadeAhead(ahead->Grow(), att, 0, last));  // taken
      for (int v = 0; v <= attributes[att - 1].value_count; ++v) {
        EXPECT_EQ(ahead->tables.outcome_weight[v], direct->tables.outcome_weight[v]) << v;
        for (int k = 1; k <= 3; ++k) EXPECT_EQ(ahead->tables.tally[v][k], direct->tables.tally[v][k]) << v;
      }
      EXPECT_EQ(ahead->tables.att_unknown_share[att], direct->tables.att_unknown_share[att]);
    }
    ahead->tables.node_scoring = false;
  }
}

}  // namespace
}  // namespace trevik
