// The text of a ruleset in the report: a title, then each rule with its
// statistics, its conditions one per line and its class with confidence.
#pragma once

#include <string>

#include "rules/ruleset.h"

namespace trevik {

struct JobState;

// Writes "\n<title>\n" and every rule into job.report.
void WriteRuleSet(JobState& job, const RuleSet& ruleset, const std::string& title);
void WriteRule(JobState& job, const Rule& rule);
void WriteCondition(JobState& job, const Condition& condition);

}  // namespace trevik
