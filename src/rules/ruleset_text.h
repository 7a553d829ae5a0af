// The text of a ruleset in the report: a title, then each rule with its
// statistics, its conditions one per line and its class with confidence.
#pragma once

#include <string>
#include <vector>

#include "model/problem.h"
#include "model/report.h"
#include "rules/ruleset.h"
#include "tree/tree_node.h"

namespace trevik {

// Where rules are written, the names they use, and the number of trials
// (with more than one, each rule's number shows its trial).
struct RuleText {
  Report& report;
  const Problem& problem;
  int trials;
};

// Writes "\n<title>\n" and every rule into writing.report.
void WriteRuleSet(const RuleText& writing, const RuleSet& ruleset, const std::string& title);
void WriteRule(const RuleText& writing, const Rule& rule);
void WriteCondition(const RuleText& writing, const Condition& condition);

// The test of a condition as it follows the attribute's name in the rule
// text, without the line's end: " = sunny", " > 75", " = N/A", " is unknown",
// " in [low-high]" for an ordered subset; other subsets as " in {a, b}"
// (the rule text wraps those lists itself).
std::string ConditionTestText(const Problem& problem, const Condition& condition);
// The rule's conditions (1 .. ConditionCount) in the order the rule text
// prints them: by attribute, then by threshold, else as stored.
std::vector<int> PrintedConditionOrder(const Rule& rule);

}  // namespace trevik
