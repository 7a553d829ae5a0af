// The text of a ruleset in the report: a title, then each rule with its
// statistics, its conditions one per line and its class with confidence.
#pragma once

#include <string>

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

// Writes "\n<title>\n" and every rule into text.report.
void WriteRuleSet(const RuleText& text, const RuleSet& ruleset, const std::string& title);
void WriteRule(const RuleText& text, const Rule& rule);
void WriteCondition(const RuleText& text, const Condition& condition);

}  // namespace trevik
