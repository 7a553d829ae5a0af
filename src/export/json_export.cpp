/*
 * Turns a classifier into one JSON document by walking its structures and feeding a single
 * JsonWriter. ClassifierJson writes the header fields, the names and the costs, then hands each
 * trial to WriteTrial, which descends through WriteNode for a tree or WriteRule and WriteCondition
 * for a ruleset. The writer holds the nesting state, so each function must close what it opens and
 * follow each key with exactly one value. Classes, attributes, values and rules are numbered from
 * 1 in the loops here.
 */
#include "export/json_export.h"

#include "export/json_writer.h"
#include "model/release.h"
#include "model/value_text.h"
#include "rules/ruleset_text.h"
#include "run/tree_text.h"

namespace trevik {
namespace {

// Gives an empty name for a number outside the table. The static string lets the function return a
// reference in that case too.
const std::string& ValueName(const Attribute& att, int v) {
  static const std::string EmptyName;
  return v >= 0 && v < static_cast<int>(att.value_names.size()) ? att.value_names[v] : EmptyName;
}

// The first match wins: the label attribute is "label" whatever its status bits, and an ignored
// attribute is "ignore" even if it is also discrete or a date.
const char* AttributeType(const Problem& problem, int a) {
  const Attribute& att = problem.attributes[a];
  if (a == problem.LabelAttribute) return "label";
  if (att.status & StatusIgnore) return "ignore";
  if (att.IsDiscrete()) return "discrete";
  if (att.status & StatusTimestamp) return "timestamp";
  if (att.status & StatusDate) return "date";
  if (att.status & StatusTime) return "time";
  return "continuous";
}

void WriteNames(JsonWriter& json, const Problem& problem) {
  json.Key("names");
  json.BeginObject();
  json.Key("classes");
  json.BeginArray(true);
  for (int c = 1; c <= problem.ClassCount; ++c) json.String(problem.ClassName(c));
  json.EndArray();
  json.Key("attributes");
  json.BeginArray();
  for (int a = 1; a <= problem.AttributeCount; ++a) {
    const Attribute& att = problem.attributes[a];
    json.BeginObject(true);
    json.Key("name");
    json.String(att.name);
    json.Key("type");
    json.String(AttributeType(problem, a));
    // This key and the two after it are written only when true, so a reader must take a missing
    // one as false.
    if (a == problem.ClassAttribute) {
      json.Key("target");
      json.Bool(true);
    }
    if (att.IsImplicit()) {
      json.Key("defined");
      json.Bool(true);
    }
    if (att.status & StatusExcluded) {
      json.Key("excluded");
      json.Bool(true);
    }
    // An ignored attribute gets neither key, even when it is discrete.
    if (att.IsDiscrete() && !(att.status & StatusIgnore)) {
      json.Key("ordered");
      json.Bool((att.status & StatusOrdered) != 0);
      json.Key("values");
      json.BeginArray(true);
      // Value 1 is "N/A", which every discrete attribute has.
      for (int v = 2; v <= att.value_count; ++v) json.String(ValueName(att, v));
      json.EndArray();
    }
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
}

void WriteCosts(JsonWriter& json, const Problem& problem, const Costs& costs) {
  json.Key("costs");
  // Without costs the key is still written, with null in place of the matrix.
  if (!costs.present()) {
    json.Null();
    return;
  }
  // Rows: the predicted class; columns: the real class.
  json.BeginArray();
  for (int predicted = 1; predicted <= problem.ClassCount; ++predicted) {
    json.BeginArray(true);
    for (int real = 1; real <= problem.ClassCount; ++real) json.Number(costs.Cost(predicted, real));
    json.EndArray();
  }
  json.EndArray();
}

// The switch covers the four node types known here; the default keeps the field a string for any
// other number.
const char* NodeKind(const TreeNode& node) {
  switch (node.type) {
    case LeafNode:
      return "leaf";
    case ValueTest:
      return "value";
    case ThresholdTest:
      return "threshold";
    case SubsetTest:
      return "subset";
    default:
      return "unknown";
  }
}

void WriteValueNames(JsonWriter& json, const Attribute& att, const std::vector<int>& values) {
  json.Key("values");
  json.BeginArray(true);
  for (int v : values) json.String(ValueName(att, v));
  json.EndArray();
}

// Recursive: the command-line tool runs it on a large stack.
void WriteNode(JsonWriter& json, const Problem& problem, const TreeNode& node) {
  // Writes the fields shared by leaves and tests first, then stops for a leaf. For a test, the
  // node's object stays open while its branches are written, so the JSON nests as deeply as the
  // tree.
  json.BeginObject();
  json.Key("kind");
  json.String(NodeKind(node));
  json.Key("class");
  json.String(node.node_class >= 0 && node.node_class <= problem.ClassCount
                  ? problem.ClassName(node.node_class)
                  : "");
  json.Key("cases");
  json.Number(node.case_weight);
  // A class number outside freq counts as weight 0, which makes all the node's cases errors.
  const float class_weight = node.node_class >= 0 && node.node_class < static_cast<int>(node.freq.size())
                                 ? node.freq[node.node_class]
                                 : 0;
  json.Key("errors");
  // The weight of cases not in the node's class: 10 cases, 8 of them in the class, give 2 errors.
  json.Number(node.case_weight - class_weight);
  json.Key("freq");
  json.BeginArray(true);
  // Element 0 of the array is class 1. Classes beyond the end of freq are written as 0, so the
  // array has ClassCount elements in every node.
  for (int c = 1; c <= problem.ClassCount; ++c)
    json.Number(c < static_cast<int>(node.freq.size()) ? node.freq[c] : 0.0f);
  json.EndArray();
  if (node.IsLeaf()) {
    json.EndObject();
    return;
  }
  const Attribute& att = problem.attributes[node.att];
  json.Key("attribute");
  json.String(att.name);
  if (node.type == ThresholdTest) {
    json.Key("threshold");
    json.Number(node.cut);
    json.Key("threshold_text");
    json.String(FormatValue(node.cut, problem, node.att));
    // Equal bounds mean a sharp threshold, and "soft" is then left out.
    if (node.low != node.high) {
      json.Key("soft");
      json.BeginObject(true);
      json.Key("low");
      json.Number(node.low);
      json.Key("mid");
      json.Number(node.mid);
      json.Key("high");
      json.Number(node.high);
      json.EndObject();
    }
  }
  json.Key("branches");
  json.BeginArray();
  // Branches count from 1 and null ones are skipped, so the array may have gaps. A reader must
  // match branches by the "branch" number, not by position.
  for (int v = 1; v <= node.forks && v < static_cast<int>(node.branches.size()); ++v) {
    if (node.branches[v] == nullptr) continue;
    json.BeginObject();
    json.Key("branch");
    json.Integer(v);
    json.Key("label");
    json.String(BranchTestText(problem, node, v));
    // In a value test the branch number is itself the value number, so the list has one name; a
    // subset branch may list several.
    if (node.type == ValueTest) WriteValueNames(json, att, {v});
    if (node.type == SubsetTest) WriteValueNames(json, att, SubsetValues(att, node, v));
    json.Key("node");
    WriteNode(json, problem, *node.branches[v]);
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
}

void WriteCondition(JsonWriter& json, const Problem& problem, const Condition& condition) {
  const Attribute& att = problem.attributes[condition.TestAtt];
  json.BeginObject(true);
  json.Key("attribute");
  json.String(att.name);
  json.Key("kind");
  json.String(condition.Kind == ValueTest       ? "value"
              : condition.Kind == ThresholdTest ? "threshold"
                                                : "subset");
  // Tested before the kind, since a negative outcome matches no branch; only the operator
  // "unknown" is written for it, with no value or threshold.
  if (condition.Outcome < 0) {
    json.Key("op");
    json.String("unknown");
  } else if (condition.Kind == ValueTest) {
    json.Key("op");
    json.String("=");
    json.Key("value");
    json.String(ValueName(att, condition.Outcome));
  } else if (condition.Kind == ThresholdTest) {
    json.Key("op");
    // Outcome 1 is the N/A branch, which compares with nothing and so has no threshold; 2 is "<="
    // and anything else ">".
    json.String(condition.Outcome == 1 ? "N/A" : condition.Outcome == 2 ? "<=" : ">");
    if (condition.Outcome != 1) {
      json.Key("threshold");
      json.Number(condition.Cut);
      json.Key("threshold_text");
      json.String(FormatValue(condition.Cut, problem, condition.TestAtt));
    }
  } else {
    json.Key("op");
    json.String("in");
    // Tests every value number from 1 against the set, so the names come out in the attribute's
    // own order, "N/A" included when it is a member.
    std::vector<int> values;
    for (int v = 1; v <= att.value_count; ++v) {
      if (InSet(condition.Subset, v)) values.push_back(v);
    }
    WriteValueNames(json, att, values);
  }
  json.Key("text");
  json.String(att.name + ConditionTestText(problem, condition));
  json.EndObject();
}

void WriteRule(JsonWriter& json, const Problem& problem, const Rule& rule) {
  json.BeginObject();
  json.Key("number");
  json.Integer(rule.Number);
  json.Key("class");
  json.String(rule.Class >= 0 && rule.Class <= problem.ClassCount ? problem.ClassName(rule.Class) : "");
  json.Key("cover");
  json.Number(rule.Cover);
  json.Key("correct");
  json.Number(rule.Correct);
  json.Key("errors");
  json.Number(rule.Cover - rule.Correct);
  json.Key("confidence");
  // The vote weight is held in thousandths: 850 becomes 0.85.
  json.Number(rule.VoteWeight / 1000.0);
  json.Key("lift");
  // The rule's smoothed accuracy over the prior of its class. With cover 10, correct 8 and prior
  // 0.5 it is (9 / 12) / 0.5 = 1.5, so the class is half as frequent again among the covered cases
  // as overall.
  json.Number(((rule.Correct + 1) / (rule.Cover + 2)) / rule.Prior);
  json.Key("conditions");
  json.BeginArray();
  // Follows the order used for printing rather than the storage order, so k is an index into
  // rule.Conditions.
  for (int k : PrintedConditionOrder(rule)) WriteCondition(json, problem, rule.Conditions[k]);
  json.EndArray();
  json.EndObject();
}

void WriteTrial(JsonWriter& json, const Problem& problem, const ExportedTrial& trial) {
  json.BeginObject();
  json.Key("trial");
  json.Integer(trial.trial);
  // A reader tells the two kinds of trial apart by which keys are present: "tree", or "default"
  // with "rules".
  if (trial.tree != nullptr) {
    json.Key("tree");
    WriteNode(json, problem, *trial.tree);
  }
  if (trial.ruleset != nullptr) {
    const RuleSet& ruleset = *trial.ruleset;
    json.Key("default");
    json.String(ruleset.DefaultClass >= 0 && ruleset.DefaultClass <= problem.ClassCount
                    ? problem.ClassName(ruleset.DefaultClass)
                    : "");
    json.Key("rules");
    json.BeginArray();
    // Rules[0] is not used; the rules occupy 1 .. RuleCount.
    for (int r = 1; r <= ruleset.RuleCount; ++r) WriteRule(json, problem, ruleset.Rules[r]);
    json.EndArray();
  }
  json.EndObject();
}

}  // namespace

// Closing the outermost object also adds the final line feed, so the text returned is a complete
// document.
std::string ClassifierJson(const ExportedClassifier& classifier) {
  const Problem& problem = *classifier.problem;
  JsonWriter json;
  json.BeginObject();
  json.Key("trevik");
  json.String(Release);
  json.Key("version");
  json.Integer(JsonSchemaVersion);
  json.Key("stem");
  json.String(classifier.stem);
  json.Key("file");
  json.String(classifier.file);
  json.Key("classifier");
  json.String(classifier.rulesets ? "rules" : "tree");
  json.Key("trial_count");
  json.Integer(classifier.trial_count);
  WriteNames(json, problem);
  WriteCosts(json, problem, *classifier.costs);
  json.Key("trials");
  json.BeginArray();
  for (const ExportedTrial& trial : classifier.trials) WriteTrial(json, problem, trial);
  json.EndArray();
  json.EndObject();
  return json.text();
}

}  // namespace trevik
