/*
 * Turns a ruleset into report text, keeping no state of its own between calls. WriteRuleSet writes
 * the title and passes the rules in stored order to WriteRule, which asks PrintedConditionOrder
 * for a sequence and sends each condition through WriteCondition. The wording comes from
 * ConditionTestText, except that a braced value list is written afresh by WriteValueList so that
 * it can wrap.
 */
#include "rules/ruleset_text.h"

#include <vector>

#include "model/value_text.h"

namespace trevik {

namespace {

// Value names come from the tree or a classifier file; a number outside the
// attribute's list names nothing.
const std::string& ValueName(const Attribute& att, int v) {
  // Static because the function returns a reference, which must outlive the call.
  static const std::string EmptyName;
  return v >= 0 && v < static_cast<int>(att.value_names.size()) ? att.value_names[v] : EmptyName;
}

// Cover and error counts are shown to one decimal place. 10 x a float field
// is a float product, as the field is single precision.
double OneDecimal(float x) { return RoundHalfAway(10 * x) / 10; }

void WriteValueList(const RuleText& writing, const Attribute& att, const ValueSet& subset) {
  Report& out = writing.report;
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
    // The separator is already out, so a broken line ends in ", " and the next name starts under
    // the first one. With a 7-letter attribute the indent is 20; at column 70 a 10-letter name
    // reaches 80 and wraps, a 9-letter one stays.
    if (column + static_cast<int>(name.size()) >= 80) {
      out.Printf("\n%*s", indent, "");
      column = indent;
    }
    out.Write(name);
    column += static_cast<int>(name.size());
  }
  out.Write("}\n");
}

}  // namespace

std::string ConditionTestText(const Problem& problem, const Condition& condition) {
  const Attribute& att = problem.attributes[condition.TestAtt];
  // Tested before the kind, so a negative outcome reads the same for every kind of test.
  if (condition.Outcome < 0) return " is unknown";
  switch (condition.Kind) {
    case ValueTest:
      return " = " + ValueName(att, condition.Outcome);
    case ThresholdTest:
      if (condition.Outcome == 1) return " = N/A";
      return std::string(condition.Outcome == 2 ? " <= " : " > ") +
             FormatValue(condition.Cut, problem, condition.TestAtt);
    case SubsetTest: {
      std::vector<int> values;
      for (int v = 1; v <= att.value_count; ++v) {
        if (InSet(condition.Subset, v)) values.push_back(v);
      }
      // Comes before the ordered case, so a single value reads like a value test even for an
      // ordered attribute.
      if (values.size() == 1) return " = " + ValueName(att, values[0]);
      // Only the two ends are named, so values missing between them would not show.
      if (att.status & StatusOrdered) {
        const int lowest = values.empty() ? 0 : values.front();
        const int highest = values.empty() ? 0 : values.back();
        return " in [" + ValueName(att, lowest) + "-" + ValueName(att, highest) + "]";
      }
      std::string text = " in {";
      for (size_t i = 0; i < values.size(); ++i) text += (i > 0 ? ", " : "") + ValueName(att, values[i]);
      return text + "}";
    }
    default:
      return "";
  }
}

void WriteCondition(const RuleText& writing, const Condition& condition) {
  Report& out = writing.report;
  const Problem& problem = writing.problem;
  const Attribute& att = problem.attributes[condition.TestAtt];
  out.Printf("\t%s", att.name.c_str());
  // The opening of this text also picks the layout: only the braced form starts with " in {",
  // while ranges and single values stay on one line.
  const std::string text = ConditionTestText(problem, condition);
  // A list of several values wraps at the report's width.
  if (condition.Outcome >= 0 && condition.Kind == SubsetTest && text.compare(0, 5, " in {") == 0) {
    WriteValueList(writing, att, condition.Subset);
    return;
  }
  out.Write(text + "\n");
}

std::vector<int> PrintedConditionOrder(const Rule& rule) {
  // By attribute, then by threshold; equal keys keep the rule's order
  // (an insertion sort, stable whatever the values).
  std::vector<int> order;
  for (int k = 1; k <= rule.ConditionCount; ++k) {
    const Condition& c = rule.Conditions[k];
    auto pos = order.end();
    while (pos != order.begin()) {
      const Condition& prev = rule.Conditions[*(pos - 1)];
      // Strict comparisons stop at an equal key, which keeps stored order. Attributes 3, 1, 3 with
      // cuts 5, 0, 2 give the order 2, 3, 1.
      if (prev.TestAtt > c.TestAtt || (prev.TestAtt == c.TestAtt && prev.Cut > c.Cut)) {
        --pos;
      } else {
        break;
      }
    }
    order.insert(pos, k);
  }
  return order;
}

void WriteRule(const RuleText& writing, const Rule& rule) {
  Report& out = writing.report;
  out.Write("\nRule ");
  if (writing.trials > 1) out.Printf("%d/", rule.TrialNumber);
  out.Printf("%d: (%.8g", rule.Number, OneDecimal(rule.Cover));
  // The error count appears only when it exceeds 0.1: cover 12 with 10 correct gives "(12/2", with
  // 12 correct just "(12".
  if (rule.Cover - 0.1 > rule.Correct) out.Printf("/%.8g", OneDecimal(rule.Cover - rule.Correct));
  // Lift is the Laplace ratio over the prior: (10 + 1) / (12 + 2) / 0.5 prints as 1.6.
  out.Printf(", lift %.1f)\n", static_cast<double>(((rule.Correct + 1) / (rule.Cover + 2)) / rule.Prior));

  const std::vector<int> order = PrintedConditionOrder(rule);
  for (int k : order) WriteCondition(writing, rule.Conditions[k]);

  out.Printf("\t->  class %s  [%.3f]\n", writing.problem.ClassName(rule.Class).c_str(),
             rule.VoteWeight * 0.001);
}

void WriteRuleSet(const RuleText& writing, const RuleSet& ruleset, const std::string& title) {
  writing.report.Printf("\n%s\n", title.c_str());
  for (int r = 1; r <= ruleset.RuleCount; ++r) WriteRule(writing, ruleset.Rules[r]);
}

}  // namespace trevik
