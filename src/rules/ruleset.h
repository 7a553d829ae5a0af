// Condition, Rule and RuleSet records: the rules formed from a tree and the
// ruleset selected from them.
#pragma once

#include <vector>

#include "model/value_set.h"

namespace trevik {

struct Condition {
  int Kind = 0;  // 1 value test, 2 threshold test, 3 subset test
  int TestAtt = 0;
  float Cut = 0;    // threshold (copied from the node for every kind)
  ValueSet Subset;  // subset test: the values that satisfy it
  int Outcome = 0;  // outcome the case must give (value, 1/2/3, or branch)
};

struct Rule {
  int Number = 0;
  int TrialNumber = 0;
  int ConditionCount = 0;
  std::vector<Condition> Conditions;  // [1 .. ConditionCount]; [0] unused
  int Class = 0;
  float Cover = 0;
  float Correct = 0;
  float Prior = 0;
  int VoteWeight = 0;  // Laplace confidence in thousandths
};

struct RuleSet {
  int RuleCount = 0;
  std::vector<Rule> Rules{1};  // [1 .. RuleCount]; [0] unused
  int DefaultClass = 0;
};

}  // namespace trevik
