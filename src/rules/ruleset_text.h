// The text of a ruleset in the report: a title, then each rule with its
// statistics, its conditions one per line and its class with confidence.
#pragma once

#include <string>
#include <vector>

#include "model/problem.h"
#include "rules/ruleset.h"

namespace trevik {

struct JobState;

// Writes "\n<title>\n" and every rule into job.report.
void WriteRuleSet(JobState& job, const RuleSet& ruleset, const std::string& title);
void WriteRule(JobState& job, const Rule& rule);
void WriteCondition(JobState& job, const Condition& condition);

// The test of a condition as it follows the attribute's name in the rule
// text, without the line's end: " = sunny", " > 75", " = N/A", " is unknown",
// " in [low-high]" for an ordered subset; other subsets as " in {a, b}"
// (the rule text wraps those lists itself).
std::string ConditionTestText(const Problem& problem, const Condition& condition);
// The rule's conditions (1 .. ConditionCount) in the order the rule text
// prints them: by attribute, then by threshold, else as stored.
std::vector<int> PrintedConditionOrder(const Rule& rule);

}  // namespace trevik
