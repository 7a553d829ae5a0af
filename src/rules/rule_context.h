// What forming and selecting the rules of one trial work on: the trial's
// construction context (its training cases, costs and progress), the rule
// tables of the run, and the rule side of classification.
#pragma once

#include "rules/rule_classify.h"
#include "rules/rule_tables.h"
#include "tree/grow_context.h"

namespace trevik {

struct RuleContext : GrowContext {
  RuleTables& rule_tables;
  RuleClassifyState& rule_classify;
  int trial;  // the trial whose rules these are (each rule records it)

  RuleClassifyContext RuleClassify() const { return {{problem, costs, classify}, rule_classify}; }
};

}  // namespace trevik
