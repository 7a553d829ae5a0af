/*
 * Reads the text format: the header once, then one tree node or one whole ruleset per call, each
 * starting where the last read stopped in file.data. Every line is a run of properties that ends
 * when ReadProperty gives a newline as delimiter. Values are checked as they come, and what
 * depends on several properties is checked after the line. Some properties lean on earlier ones of
 * the same line, so their order matters. The first problem is reported once and ends the read with
 * false or null, and nodes and rulesets are handed out only when complete.
 */
#include "classifier_file/text_reader.h"

#include <cmath>
#include <string>
#include <vector>

#include "classifier_file/format_support.h"
#include "classifier_file/lexer.h"
#include "input/costs.h"
#include "input/item_reader.h"
#include "model/value_text.h"

namespace trevik {
namespace classifier_format {
namespace {

bool ReadIdDate(const ClassifierFileContext& ctx) {
  const std::string& value = ctx.file.value;
  // The date is in the last 11 characters; a shorter value is read whole
  // after its opening quote.
  std::string_view tail(value);
  // In "abc 2024-05-17" the last 11 characters are the ten of the date and the closing quote. For
  // a value of up to 11 characters, size - 1 is taken instead, which drops only the opening quote.
  tail = tail.substr(tail.size() - std::min<size_t>(11, tail.empty() ? 0 : tail.size() - 1));
  size_t pos = 0;
  int year = 0, month = 0, day = 0;
  bool dated = ScanInt(tail, pos, year) && pos < tail.size() && tail[pos++] == '-' &&
               ScanInt(tail, pos, month) && pos < tail.size() && tail[pos++] == '-' &&
               ScanInt(tail, pos, day);
  // An id without a date is accepted and leaves TimestampBase as it was.
  if (!dated) return true;
  // Only the year goes on to TimestampBaseForYear; month and day serve to recognise the date.
  if (year < 1 || year > 9999) return FailProperty(ctx, BadDate);
  ctx.problem.TimestampBase = TimestampBaseForYear(year);
  return true;
}

void ReadCostsOfClassifier(const ClassifierFileContext& ctx) {
  // The costs reader names its own file in messages and counts its lines;
  // later messages are about the classifier file again.
  const std::string file_name = ctx.errors.CurrentFileName;
  const int line_number = ctx.errors.LineNumber;
  TextSource costs;
  // Also makes the costs file the one named in messages, which is wanted even when the text comes
  // from memory.
  const std::string path = ctx.StemPath(".costs");
  // With files held in memory the disk is not tried, even when no ".costs" is held.
  if (ctx.file.memory != nullptr) {
    auto held = ctx.file.memory->find(".costs");
    if (held != ctx.file.memory->end()) {
      costs.OpenText(held->second);
      ReadCostsFile(ctx.problem, ctx.errors, costs, ctx.costs, ctx.options.MinCases);
    }
  } else if (costs.OpenFile(path, &ctx.errors)) {
    ReadCostsFile(ctx.problem, ctx.errors, costs, ctx.costs, ctx.options.MinCases);
  } else if (!costs.missing()) {
    ctx.errors.ReportFileFailure("cannot open file " + ctx.errors.CurrentFileName + ": " + costs.failure());
  }
  ctx.errors.CurrentFileName = file_name;
  ctx.errors.LineNumber = line_number;
}

bool ReadHeaderValues(const ClassifierFileContext& ctx, int att) {
  Problem& problem = ctx.problem;
  // `att` is 0 when no attribute was named just before this list. A list is accepted only for an
  // attribute whose values are collected from data, and not for the class attribute.
  if (att == 0 || !(problem.attributes[att].status & StatusCollect) || att == problem.ClassAttribute) {
    return Fail(ctx, ValuesNotCollected, att == 0 ? std::string() : problem.attributes[att].name);
  }
  Attribute& attribute = problem.attributes[att];
  std::vector<std::string> names;
  if (!SplitNameList(ctx.file.value, names)) return FailProperty(ctx, BadValue);
  // "N/A" takes one value besides the names, so a limit of 5 leaves room for 4 names, which give a
  // value_count of 5.
  if (static_cast<long long>(names.size()) > attribute.value_limit - 1LL) {
    return Fail(ctx, TooManyValues, attribute.name);
  }
  RebuildCollectedValues(problem, attribute, names);
  return true;
}

// With three classes, "5,0,2" sets freq[1] to 5, freq[2] to 0 and freq[3] to 2, and case_weight to
// 7. node.freq must already have ClassCount + 1 entries.
bool ReadFreq(const ClassifierFileContext& ctx, TreeNode& node) {
  const std::string& value = ctx.file.value;
  const int class_count = ctx.problem.ClassCount;
  if (value.empty() || value[0] != '"') return FailProperty(ctx, BadClassDistribution);
  size_t pos = 1;
  // Summed in float, into the node's own field.
  node.case_weight = 0;
  for (int c = 1; c <= class_count; ++c) {
    // A comma is required before each number but the first, so a list with too few numbers fails
    // here.
    if (c > 1 && (pos >= value.size() || value[pos++] != ',')) return FailProperty(ctx, BadClassDistribution);
    float x = 0;
    if (!ScanReal(value, pos, x) || !std::isfinite(x) || x < 0)
      return FailProperty(ctx, BadClassDistribution);
    node.freq[c] = x;
    node.case_weight += x;
  }
  // Exactly ClassCount numbers, then the closing quote.
  if (pos >= value.size() || value[pos] != '"' || !std::isfinite(node.case_weight)) {
    return FailProperty(ctx, BadClassDistribution);
  }
  return true;
}

bool ReadNodeProperty(const ClassifierFileContext& ctx, int keyword, TreeNode& node, bool& has_freq) {
  const Problem& problem = ctx.problem;
  std::string name;
  int n = 0;
  switch (keyword) {
    case KeywordUnknown:
      // The end of the file was already reported by ReadProperty; reporting it again would raise a
      // second message.
      return ctx.file.read_error ? false : Fail(ctx, UnknownKeyword, ctx.file.keyword);
    case KeywordType:
      if (!IntValue(ctx, n)) return false;
      // Checked before the cast to uint8_t, where a number such as 257 would wrap round to a valid
      // type.
      if (n < LeafNode || n > SubsetTest) return FailProperty(ctx, BadNodeType);
      node.type = static_cast<uint8_t>(n);
      return true;
    case KeywordClass:
      if (!QuotedValue(ctx, name)) return false;
      node.node_class = FindName(name, problem.ClassNames(), 1, problem.ClassCount);
      return node.node_class != 0 || Fail(ctx, UndefinedClass, name);
    case KeywordAtt:
      if (!QuotedValue(ctx, name)) return false;
      node.att = FindAttribute(problem, name);
      if (node.att == 0 || (problem.attributes[node.att].status & StatusIgnore)) {
        return Fail(ctx, UndefinedAttribute, name);
      }
      return true;
    case KeywordForks:
      return IntValue(ctx, node.forks);
    case KeywordCut:
      if (!FloatValue(ctx, node.cut, true)) return false;
      // A plain cut is a threshold with no width. Any low, mid or high must therefore follow cut
      // on the line, or this would overwrite it.
      node.low = node.high = node.mid = node.cut;
      return true;
    case KeywordLow:
      return FloatValue(ctx, node.low, true);
    case KeywordMid:
      return FloatValue(ctx, node.mid, true);
    case KeywordHigh:
      return FloatValue(ctx, node.high, true);
    case KeywordFreq:
      has_freq = true;
      return ReadFreq(ctx, node);
    case KeywordElts: {
      if (node.elts.empty()) node.elts.emplace_back();  // [0] unused
      ValueSet set;
      // The names are looked up among the values of node.att, so att has to stand before elts on
      // the line.
      if (!ReadValueSubset(ctx, node.att, set)) return false;
      // Each elts property adds one set, so a subset test with forks="3" carries three of them.
      node.elts.push_back(std::move(set));
      return true;
    }
    default:
      return true;  // keywords of the rule format and the header
  }
}

// A test must suit its attribute and have the branches its type implies:
// a value test one per value at most, a threshold test three, a subset
// test one per value set.
bool CheckNode(const ClassifierFileContext& ctx, TreeNode& node) {
  const Problem& problem = ctx.problem;
  // Entry 0 of elts is a filler and is not counted.
  const int set_count = node.elts.empty() ? 0 : static_cast<int>(node.elts.size()) - 1;
  if (node.node_class == 0) return Fail(ctx, UndefinedClass, "");  // every node names its class
  if (node.IsLeaf()) {
    if (node.forks != 0) return Fail(ctx, BadBranchCount, FormatInt(node.forks));
    if (set_count != 0) return Fail(ctx, BadValueSet, "");
    // A leaf tests nothing, so an attribute named on its line is dropped.
    node.att = 0;
    return true;
  }
  // Without an att on the line this is entry 0, used only for the name in the message, as node.att
  // != 0 below refuses the node.
  const Attribute& attribute = problem.attributes[node.att];
  const bool kind_fits =
      node.att != 0 && (node.type == ThresholdTest ? attribute.IsContinuous() : attribute.IsDiscrete());
  if (!kind_fits) return Fail(ctx, BadTest, attribute.name);
  bool forks_fit = false;
  switch (node.type) {
    case ValueTest:
      // An attribute with a value_count of 4 may have 1 to 4 branches here, and no value sets.
      forks_fit = node.forks >= 1 && node.forks <= attribute.value_count && set_count == 0;
      break;
    case ThresholdTest:
      forks_fit = node.forks == 3 && set_count == 0;
      break;
    default:
      // forks is bounded by the number of sets really read, so it cannot announce branches that
      // have none.
      forks_fit = node.forks >= 1 && node.forks == set_count;
      break;
  }
  if (!forks_fit) return Fail(ctx, BadBranchCount, FormatInt(node.forks));
  return true;
}

// Reads the line that opens a rule; its conditions follow on lines of their own, as many as conds
// says.
bool ReadRuleLine(const ClassifierFileContext& ctx, Rule& rule) {
  const Problem& problem = ctx.problem;
  char delimiter = 0;
  do {
    int keyword = ReadProperty(ctx.file, ctx.errors, delimiter);
    std::string name;
    float lift = 0;
    switch (keyword) {
      case KeywordUnknown:
        return ctx.file.read_error ? false : Fail(ctx, UnknownKeyword, ctx.file.keyword);
      case KeywordConds:
        if (!IntValue(ctx, rule.ConditionCount)) return false;
        // The upper limit keeps a damaged count from driving an almost endless loop over condition
        // lines.
        if (rule.ConditionCount < 1 || rule.ConditionCount > MaxTreeDepth)
          return FailProperty(ctx, BadConditionCount);
        break;
      case KeywordCover:
        if (!FloatValue(ctx, rule.Cover, false)) return false;
        // With cover at 0 or more, cover + 2 stays positive, and the divisions for Prior and the
        // vote weight are defined.
        if (rule.Cover < 0) return FailProperty(ctx, BadRuleStatistics);
        break;
      case KeywordOk:
        if (!FloatValue(ctx, rule.Correct, false)) return false;
        break;
      // The prior of the class is not stored but recovered from the lift. With 9 correct of 10
      // covered and a lift of 2 it is 10 / (12 * 2) = 0.417. Cover and ok must stand before lift
      // on the line, since their values are used at once.
      case KeywordLift:
        if (!FloatValue(ctx, lift, false)) return false;
        if (!(lift > 0)) return FailProperty(ctx, BadRuleStatistics);
        // Single precision throughout, as the rule's fields are held.
        rule.Prior = (rule.Correct + 1) / ((rule.Cover + 2) * lift);
        break;
      case KeywordClass:
        if (!QuotedValue(ctx, name)) return false;
        rule.Class = FindName(name, problem.ClassNames(), 1, problem.ClassCount);
        if (rule.Class == 0) return Fail(ctx, UndefinedClass, name);
        break;
      default:
        break;
    }
  } while (delimiter != '\n');
  // Made after the loop because a line may end without conds or class.
  if (rule.ConditionCount < 1) return Fail(ctx, BadConditionCount, "");
  if (rule.Class == 0) return Fail(ctx, UndefinedClass, "");
  return true;
}

bool ReadConditionLine(const ClassifierFileContext& ctx, Condition& condition) {
  const Problem& problem = ctx.problem;
  bool has_val = false, has_elts = false;
  char delimiter = 0;
  do {
    int keyword = ReadProperty(ctx.file, ctx.errors, delimiter);
    // Bound anew for each property, so it shows the attribute named by an earlier one; att must
    // come before val and elts on the line.
    const Attribute& attribute = problem.attributes[condition.TestAtt];
    std::string name;
    switch (keyword) {
      case KeywordUnknown:
        return ctx.file.read_error ? false : Fail(ctx, UnknownKeyword, ctx.file.keyword);
      case KeywordType:
        if (!IntValue(ctx, condition.Kind)) return false;
        if (condition.Kind < ValueTest || condition.Kind > SubsetTest)
          return FailProperty(ctx, BadConditionType);
        break;
      case KeywordAtt:
        if (!QuotedValue(ctx, name)) return false;
        condition.TestAtt = FindAttribute(problem, name);
        if (condition.TestAtt == 0 || (problem.attributes[condition.TestAtt].status & StatusIgnore)) {
          return Fail(ctx, UndefinedAttribute, name);
        }
        break;
      case KeywordCut:
        if (!FloatValue(ctx, condition.Cut, true)) return false;
        break;
      case KeywordResult:
        if (ctx.file.value.empty() || ctx.file.value[0] != '"') return FailProperty(ctx, BadValue);
        // "<" gives outcome 2 and other text, such as ">", gives 3. With the 1 that val gives for
        // a continuous attribute, these are the three branches of a threshold test.
        condition.Outcome = ctx.file.value.size() > 1 && ctx.file.value[1] == '<' ? 2 : 3;
        break;
      case KeywordVal:
        if (!QuotedValue(ctx, name)) return false;
        has_val = true;
        // A discrete value is looked up and its number becomes the outcome. For a continuous
        // attribute the text is not looked up, and the outcome is 1 whatever it says.
        if (attribute.IsDiscrete()) {
          condition.Outcome = FindName(name, attribute.value_names, 1, attribute.value_count);
          if (condition.Outcome == 0) return Fail(ctx, UndefinedValue, name);
        } else {
          condition.Outcome = 1;
        }
        break;
      case KeywordElts:
        if (!ReadValueSubset(ctx, condition.TestAtt, condition.Subset)) return false;
        has_elts = true;
        // The values are in Subset, so the outcome is the same for all subset conditions.
        condition.Outcome = 1;
        break;
      default:
        break;
    }
  } while (delimiter != '\n');
  // Kind and attribute are compared only now, because type and att are separate properties and
  // either may come first.
  const Attribute& attribute = problem.attributes[condition.TestAtt];
  bool fits = false;
  switch (condition.Kind) {
    case ValueTest:
      // has_val tells an outcome that was looked up from one that no val property set.
      fits = attribute.IsDiscrete() && has_val;
      break;
    case ThresholdTest:
      fits = attribute.IsContinuous();
      break;
    case SubsetTest:
      fits = attribute.IsDiscrete() && has_elts;
      break;
    default:
      return Fail(ctx, BadConditionType, "");
  }
  if (condition.TestAtt == 0 || !fits) return Fail(ctx, BadTest, attribute.name);
  return true;
}

}  // namespace

// Reads properties up to `entries`, not up to a newline, so the header may run over several lines.
// It leaves file.pos at the first classifier.
bool ReadTextHeader(const ClassifierFileContext& ctx) {
  ClassifierFileState& file = ctx.file;
  Problem& problem = ctx.problem;
  file.pos = 0;
  int att = 0;  // the attribute named by the last header `att`
  char delimiter = 0;
  for (;;) {
    int keyword = ReadProperty(file, ctx.errors, delimiter);
    std::string name;
    switch (keyword) {
      case KeywordUnknown:
        // The header ends with `entries`; anything else cannot be read.
        return file.read_error ? false : Fail(ctx, UnknownKeyword, file.keyword);
      case KeywordId:
        if (!ReadIdDate(ctx)) return false;
        break;
      case KeywordCosts:
        // The property is only a flag: its value is not looked at, and the costs come from their
        // own file.
        ReadCostsOfClassifier(ctx);
        break;
      case KeywordSample:
        if (!FloatValue(ctx, ctx.options.SampleFraction, false)) return false;
        break;
      case KeywordInit:
        if (!IntValue(ctx, ctx.options.SampleSeed)) return false;
        break;
      case KeywordAtt:
        if (!QuotedValue(ctx, name)) return false;
        att = FindAttribute(problem, name);
        if (att == 0 || (problem.attributes[att].status & StatusIgnore))
          return Fail(ctx, UndefinedAttribute, name);
        break;
      case KeywordElts:
        // Must happen in the header, before trees and rules are read, because their value names
        // are looked up in the table rebuilt here.
        if (!ReadHeaderValues(ctx, att)) return false;
        // Each list needs its own att before it; a second elts without one is refused rather than
        // replacing the values of the same attribute.
        att = 0;
        break;
      case KeywordEntries: {
        int trials = 0;
        if (!IntValue(ctx, trials)) return false;
        if (trials < 1 || trials > MaxClassifiers) return FailProperty(ctx, BadClassifierCount);
        ctx.options.Trials = trials;
        // Trial numbers start at 0 again for each file opened.
        file.rulesets_read = 0;
        return true;
      }
      default:
        break;
    }
  }
}

bool ReadTextNode(const ClassifierFileContext& ctx, Tree& out) {
  auto node = std::make_unique<TreeNode>();
  // ReadFreq writes entries 1 to ClassCount directly, so the room must be there before the first
  // property is read.
  node->freq.assign(static_cast<size_t>(ctx.problem.ClassCount) + 1, 0.0f);
  bool has_freq = false;
  char delimiter = 0;
  do {
    int keyword = ReadProperty(ctx.file, ctx.errors, delimiter);
    // Leaves the loop before the delimiter is tested, which a failed read has not set.
    if (!ReadNodeProperty(ctx, keyword, *node, has_freq)) return false;
  } while (delimiter != '\n');
  // Guarantees a class number other than 0 before it is used as an index. With freq "5,0,2" and
  // class 1, the error weight is 7 - 5 = 2.
  if (!CheckNode(ctx, *node)) return false;
  // Without a freq the node had no cases: all weights stay 0.
  if (has_freq) node->error_weight = node->case_weight - node->freq[node->node_class];
  // CheckNode has limited forks to the number of values, to three or to the number of sets, so a
  // damaged file cannot ask for a huge vector. The branches stay empty here, as only this node's
  // own line is read.
  if (!node->IsLeaf()) node->branches.resize(static_cast<size_t>(node->forks) + 1);
  out = std::move(node);
  return true;
}

// Reads the ruleset line, then each rule line followed directly by its condition lines. Two rules
// with 1 and 2 conditions take 1 + 2 + 3 = 6 lines.
std::unique_ptr<RuleSet> ReadTextRuleSet(const ClassifierFileContext& ctx) {
  ClassifierFileState& file = ctx.file;
  const Problem& problem = ctx.problem;
  auto ruleset = std::make_unique<RuleSet>();
  bool has_count = false;
  char delimiter = 0;
  do {
    int keyword = ReadProperty(file, ctx.errors, delimiter);
    std::string name;
    switch (keyword) {
      case KeywordUnknown:
        if (!file.read_error) Fail(ctx, UnknownKeyword, file.keyword);
        return nullptr;
      case KeywordRules:
        if (!IntValue(ctx, ruleset->RuleCount)) return nullptr;
        // Every rule takes more than one byte of what is left.
        if (ruleset->RuleCount < 0 || static_cast<size_t>(ruleset->RuleCount) > file.data.size() - file.pos) {
          FailProperty(ctx, BadRuleCount);
          return nullptr;
        }
        has_count = true;
        break;
      case KeywordDefault:
        if (!QuotedValue(ctx, name)) return nullptr;
        ruleset->DefaultClass = FindName(name, problem.ClassNames(), 1, problem.ClassCount);
        if (ruleset->DefaultClass == 0) {
          Fail(ctx, UndefinedClass, name);
          return nullptr;
        }
        break;
      default:
        break;
    }
  } while (delimiter != '\n');
  // When both are missing, the count is the one reported.
  if (!has_count || ruleset->DefaultClass == 0) {
    Fail(ctx, has_count ? UndefinedClass : BadRuleCount, "");
    return nullptr;
  }
  for (int r = 1; r <= ruleset->RuleCount; ++r) {
    Rule rule;
    if (!ReadRuleLine(ctx, rule)) return nullptr;
    rule.Conditions.resize(1);  // [0] unused
    for (int d = 1; d <= rule.ConditionCount; ++d) {
      Condition condition;
      if (!ReadConditionLine(ctx, condition)) return nullptr;
      rule.Conditions.push_back(std::move(condition));
    }
    // Rules are numbered from 1 in file order, while trials are numbered from 0.
    rule.Number = r;
    rule.TrialNumber = file.rulesets_read;
    // Needs the Cover and Correct that ReadRuleLine has filled in; the file does not store the
    // weight.
    rule.VoteWeight = VoteWeightOf(rule);
    ruleset->Rules.push_back(std::move(rule));
  }
  // Raised only after a complete ruleset, so all rules of the first one carry trial 0 and those of
  // the second trial 1.
  ++file.rulesets_read;
  return ruleset;
}

}  // namespace classifier_format

using namespace classifier_format;

bool ReadValueSubset(const ClassifierFileContext& ctx, int att, ValueSet& set) {
  const Attribute& attribute = ctx.problem.attributes[att];
  std::vector<std::string> names;
  if (!SplitNameList(ctx.file.value, names)) return FailProperty(ctx, BadValue);
  // Sized for the attribute's present value_count, so collected values must have been rebuilt from
  // the header before. An empty list leaves the set without members.
  set = MakeValueSet(attribute.value_count);
  for (const std::string& name : names) {
    int v = FindName(name, attribute.value_names, 1, attribute.value_count);
    // The set may be partly filled at this point; callers drop it together with the node or
    // condition.
    if (v == 0) return Fail(ctx, UndefinedValue, name);
    SetBit(set, v);
  }
  return true;
}

}  // namespace trevik
