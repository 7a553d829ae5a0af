#include "rules/ruleset_text.h"

#include <vector>

#include "model/value_text.h"

namespace trevik {

namespace {

// Value names come from the tree or a classifier file; a number outside the
// attribute's list names nothing.
const std::string& ValueName(const Attribute& att, int v) {
  static const std::string NoName;
  return v >= 0 && v < static_cast<int>(att.value_names.size()) ? att.value_names[v] : NoName;
}

// Cover and error counts are shown to one decimal place. 10 x a float field
// is a float product, as the field is single precision.
double OneDecimal(float x) { return RoundHalfAway(10 * x) / 10; }

void WriteValueList(const RuleText& text, const Attribute& att, const ValueSet& subset) {
  Report& out = text.report;
  const int indent = static_cast<int>(att.name.size()) + 13;  // tab as 8 columns, name, " in {"
  int column = indent;
  bool first = true;
  out.Printf(" %s {", "in");
  for (int v = 1; v <= att.value_count; ++v) {
    if (!InSet(subset, v)) continue;
    const std::string& name = ValueName(att, v);
    if (!first) {
      out.Write(", ");
      column += 2;
    }
    first = false;
    if (column + static_cast<int>(name.size()) >= 80) {
      out.Printf("\n%*s", indent, "");
      column = indent;
    }
    out.Write(name);
    column += static_cast<int>(name.size());
  }
  out.Write("}\n");
}

void WriteSubsetCondition(const RuleText& text, const Attribute& att, const ValueSet& subset) {
  Report& out = text.report;
  int count = 0, lowest = 0, highest = 0;
  for (int v = 1; v <= att.value_count; ++v) {
    if (!InSet(subset, v)) continue;
    if (count++ == 0) lowest = v;
    highest = v;
  }
  if (count == 1) {
    out.Printf(" = %s\n", ValueName(att, lowest).c_str());
  } else if (att.status & StatusOrdered) {
    out.Printf(" %s [%s-%s]\n", "in", ValueName(att, lowest).c_str(), ValueName(att, highest).c_str());
  } else {
    WriteValueList(text, att, subset);
  }
}

}  // namespace

void WriteCondition(const RuleText& text, const Condition& condition) {
  Report& out = text.report;
  const Problem& problem = text.problem;
  const Attribute& att = problem.attributes[condition.TestAtt];
  out.Printf("\t%s", att.name.c_str());
  if (condition.Outcome < 0) {
    out.Write(" is unknown\n");
    return;
  }
  switch (condition.Kind) {
    case ValueTest:
      out.Printf(" = %s\n", ValueName(att, condition.Outcome).c_str());
      break;
    case ThresholdTest:
      if (condition.Outcome == 1) {
        out.Write(" = N/A\n");
      } else {
        out.Printf(" %s %s\n", condition.Outcome == 2 ? "<=" : ">",
                   FormatValue(condition.Cut, problem, condition.TestAtt).c_str());
      }
      break;
    case SubsetTest:
      WriteSubsetCondition(text, att, condition.Subset);
      break;
    default:
      out.Write("\n");
      break;
  }
}

void WriteRule(const RuleText& text, const Rule& rule) {
  Report& out = text.report;
  out.Write("\nRule ");
  if (text.trials > 1) out.Printf("%d/", rule.TrialNumber);
  out.Printf("%d: (%.8g", rule.Number, OneDecimal(rule.Cover));
  if (rule.Cover - 0.1 > rule.Correct) out.Printf("/%.8g", OneDecimal(rule.Cover - rule.Correct));
  out.Printf(", lift %.1f)\n", static_cast<double>(((rule.Correct + 1) / (rule.Cover + 2)) / rule.Prior));

  // By attribute, then by threshold; equal keys keep the rule's order
  // (an insertion sort, stable whatever the values).
  std::vector<int> order;
  for (int k = 1; k <= rule.ConditionCount; ++k) {
    const Condition& c = rule.Conditions[k];
    auto pos = order.end();
    while (pos != order.begin()) {
      const Condition& prev = rule.Conditions[*(pos - 1)];
      if (prev.TestAtt > c.TestAtt || (prev.TestAtt == c.TestAtt && prev.Cut > c.Cut)) {
        --pos;
      } else {
        break;
      }
    }
    order.insert(pos, k);
  }
  for (int k : order) WriteCondition(text, rule.Conditions[k]);

  out.Printf("\t->  class %s  [%.3f]\n", text.problem.ClassName(rule.Class).c_str(), rule.VoteWeight * 0.001);
}

void WriteRuleSet(const RuleText& text, const RuleSet& ruleset, const std::string& title) {
  text.report.Printf("\n%s\n", title.c_str());
  for (int r = 1; r <= ruleset.RuleCount; ++r) WriteRule(text, ruleset.Rules[r]);
}

}  // namespace trevik
