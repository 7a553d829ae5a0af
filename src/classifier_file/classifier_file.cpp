#include "classifier_file/classifier_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "input/costs.h"
#include "input/item_reader.h"
#include "model/release.h"
#include "model/value_text.h"
#include "platform/files.h"

namespace trevik {
namespace {

// Detail texts of IncompatibleClassifier: failed name lookups and the end of the file,
// then what else makes a file unusable.
constexpr const char* kUnexpectedEof = "unexpected eof";
constexpr const char* kUndefinedClass = "undefined class";
constexpr const char* kUndefinedAttribute = "undefined or excluded attribute";
constexpr const char* kUndefinedValue = "undefined attribute value";
constexpr const char* kUnknownKeyword = "unknown keyword";
constexpr const char* kBadValue = "bad value";
constexpr const char* kBadDate = "bad date";
constexpr const char* kBadClassifierCount = "bad number of classifiers";
constexpr const char* kValuesNotCollected = "attribute values not collected from data";
constexpr const char* kTooManyValues = "too many values for attribute";
constexpr const char* kBadNodeType = "bad node type";
constexpr const char* kBadTest = "test does not suit attribute";
constexpr const char* kBadBranchCount = "bad number of branches";
constexpr const char* kBadValueSet = "bad value set";
constexpr const char* kBadClassDistribution = "bad class distribution";
constexpr const char* kTreeTooDeep = "tree too deep";
constexpr const char* kBadRuleCount = "bad number of rules";
constexpr const char* kBadConditionCount = "bad number of conditions";
constexpr const char* kBadConditionType = "bad condition type";
constexpr const char* kBadRule = "bad rule statistics";

// Keyword table; entry 0 matches nothing.
constexpr const char* kKeywords[] = {"null", "att",  "class", "cut", "conds",   "elts",  "entries", "forks",
                                     "freq", "id",   "type",  "low", "mid",     "high",  "result",  "rules",
                                     "val",  "lift", "cover", "ok",  "default", "costs", "sample",  "init"};
constexpr int kKeywordCount = static_cast<int>(sizeof kKeywords / sizeof kKeywords[0]) - 1;
constexpr size_t kMaxKeywordLength = 19;

// The smallest number of bytes a stored binary tree node can take with
// `class_count` classes: type, class, two weights and the class weights.
size_t MinBinaryNodeBytes(int class_count) {
  return 1 + 4 + 4 + 4 + 4 * (static_cast<size_t>(class_count) + 1);
}

void CloseAndRemoveTemporary(ClassifierFileState& file) {
  if (file.out != nullptr) {
    std::fclose(file.out);
    file.out = nullptr;
  }
  if (!file.temp_path.empty()) RemoveFile(file.temp_path);
  file.temp_path.clear();
}

void ResetState(ClassifierFileState& file) {
  CloseAndRemoveTemporary(file);
  file.extension.clear();
  file.writing = false;
  file.binary = false;
  file.final_path.clear();
  file.write_failed = false;
  file.data.clear();
  file.data.shrink_to_fit();
  file.pos = 0;
  file.read_error = false;
  file.keyword.clear();
  file.value.clear();
  file.rulesets_read = 0;
}

// Reports IncompatibleClassifier; always false so that a reader can `return Fail(...)`.
bool Fail(const ClassifierFileContext& ctx, const char* detail, const std::string& name) {
  ctx.errors.ReportError(ErrorCode::IncompatibleClassifier, detail, name);
  return false;
}

// The property just read, as it stands in the file, for messages; long
// values are cut short.
std::string PropertyText(const ClassifierFileState& file) {
  std::string text = file.keyword + "=" + file.value;
  if (text.size() > 60) text = text.substr(0, 57) + "...";
  return text;
}

bool FailProperty(const ClassifierFileContext& ctx, const char* detail) {
  return Fail(ctx, detail, PropertyText(ctx.file));
}

int FindAttribute(const Problem& problem, const std::string& name) {
  for (int a = 1; a <= problem.AttributeCount; ++a) {
    if (problem.attributes[a].name == name) return a;
  }
  return 0;
}

// ------------------------------------------------------------------ writing

void WriteText(ClassifierFileState& file, const std::string& text) {
  if (file.memory != nullptr && file.writing) {
    (*file.memory)[file.extension] += text;
    return;
  }
  if (file.out == nullptr) return;
  if (std::fwrite(text.data(), 1, text.size(), file.out) != text.size()) file.write_failed = true;
}

void StartProperty(std::string& line) {
  if (!line.empty()) line += ' ';
}

void AddQuoted(std::string& line, const char* keyword, const std::string& text) {
  StartProperty(line);
  WriteQuoted(line, std::string(keyword) + "=", text);
}

std::string FormatNumber(const char* format, double x) {
  char text[64];
  std::snprintf(text, sizeof text, format, x);
  return text;
}

std::string FormatInt(int n) { return std::to_string(n); }

// elts="a","b",... : the names of the values in the set, in value order.
void AddValueNames(std::string& line, const Attribute& attribute, const ValueSet& set) {
  StartProperty(line);
  line += "elts=";
  bool first = true;
  for (int v = 1; v <= attribute.value_count; ++v) {
    if (!InSet(set, v)) continue;
    if (!first) line += ',';
    WriteQuoted(line, "", attribute.value_names[v]);
    first = false;
  }
}

void WriteHeader(const ClassifierFileContext& ctx) {
  ClassifierFileState& file = ctx.file;
  const Problem& problem = ctx.problem;
  char id[128];
  std::snprintf(id, sizeof id, "id=\"Trevik/Mallo %s %d-%d%d-%d%d\"\n", Release, ctx.year, ctx.month / 10,
                ctx.month % 10, ctx.day / 10, ctx.day % 10);
  WriteText(file, id);
  if (ctx.costs.present()) WriteText(file, "costs=\"1\"\n");
  if (ctx.options.SampleFraction > 0) {
    std::string line;
    AddQuoted(line, "sample", FormatNumber("%g", ctx.options.SampleFraction));
    AddQuoted(line, "init", FormatInt(ctx.options.SampleSeed));
    WriteText(file, line + "\n");
  }
  for (int a = 1; a <= problem.AttributeCount; ++a) {
    const Attribute& attribute = problem.attributes[a];
    if (!(attribute.status & StatusCollect) || attribute.value_count < 2) continue;
    std::string line;
    AddQuoted(line, "att", attribute.name);
    line += " elts=";
    for (int v = 2; v <= attribute.value_count; ++v) {
      if (v > 2) line += ',';
      WriteQuoted(line, "", attribute.value_names[v]);
    }
    WriteText(file, line + "\n");
  }
  WriteText(file, "entries=\"" + FormatInt(ctx.options.Trials) + "\"\n");
}

std::string NodeLine(const ClassifierFileContext& ctx, const TreeNode& node) {
  const Problem& problem = ctx.problem;
  std::string line;
  AddQuoted(line, "type", FormatInt(node.type));
  AddQuoted(line, "class", problem.ClassName(node.node_class));
  if (node.case_weight > 0) {
    std::string freq;
    for (int c = 1; c <= problem.ClassCount; ++c) {
      if (c > 1) freq += ',';
      freq += FormatNumber("%g", node.freq[c]);
    }
    AddQuoted(line, "freq", freq);
  }
  if (node.IsLeaf()) return line + "\n";

  const Attribute& attribute = problem.attributes[node.att];
  AddQuoted(line, "att", attribute.name);
  AddQuoted(line, "forks", FormatInt(node.forks));
  if (node.type == ThresholdTest) {
    // "%.9g" gives back every float exactly; fewer digits would not.
    AddQuoted(line, "cut", FormatNumber("%.9g", node.cut));
    if (node.high > node.cut) {
      AddQuoted(line, "low", FormatNumber("%.9g", node.low));
      AddQuoted(line, "mid", FormatNumber("%.9g", node.mid));
      AddQuoted(line, "high", FormatNumber("%.9g", node.high));
    }
  } else if (node.type == SubsetTest) {
    for (int b = 1; b <= node.forks; ++b) AddValueNames(line, attribute, node.elts[b]);
  }
  return line + "\n";
}

std::string ConditionLine(const ClassifierFileContext& ctx, const Condition& condition) {
  const Attribute& attribute = ctx.problem.attributes[condition.TestAtt];
  std::string line;
  AddQuoted(line, "type", FormatInt(condition.Kind));
  AddQuoted(line, "att", attribute.name);
  switch (condition.Kind) {
    case ValueTest:
      AddQuoted(line, "val", attribute.value_names[condition.Outcome]);
      break;
    case ThresholdTest:
      if (condition.Outcome == 1) {
        AddQuoted(line, "val", "N/A");
      } else {
        AddQuoted(line, "cut", FormatNumber("%.9g", condition.Cut));
        AddQuoted(line, "result", condition.Outcome == 2 ? "<" : ">");
      }
      break;
    default:
      AddValueNames(line, attribute, condition.Subset);
      break;
  }
  return line + "\n";
}

std::string TemporaryName(const std::string& final_path, std::mt19937& random) {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string name = final_path + ".tmp-";
  for (int i = 0; i < 6; ++i) name += kChars[random() % (sizeof kChars - 1)];
  return name;
}

bool OpenForWriting(const ClassifierFileContext& ctx, const std::string& extension) {
  ClassifierFileState& file = ctx.file;
  const std::string final_path = ctx.StemPath(extension);
  if (file.memory != nullptr) {
    file.extension = extension;
    file.writing = true;
    (*file.memory)[extension].clear();
    WriteHeader(ctx);
    return true;
  }
  std::random_device seed;
  std::mt19937 random(seed());
  std::FILE* out = nullptr;
  std::string temp_path;
  for (int attempt = 0; attempt < 100 && out == nullptr; ++attempt) {
    temp_path = TemporaryName(final_path, random);
    bool exists = false;
    out = CreateExclusive(temp_path, exists);
    if (out == nullptr && !exists) break;
  }
  if (out == nullptr) {
    ctx.errors.ReportError(ErrorCode::CannotOpenFile, "", " for writing");
    return false;
  }
  file.extension = extension;
  file.writing = true;
  file.out = out;
  file.temp_path = temp_path;
  file.final_path = final_path;
  WriteHeader(ctx);
  return true;
}

// ------------------------------------------------------- reading: values

bool QuotedValue(const ClassifierFileContext& ctx, std::string& text) {
  const std::string& value = ctx.file.value;
  if (value.empty() || value[0] != '"') return FailProperty(ctx, kBadValue);
  text = Unquote(value);
  return true;
}

// "\"%d\"", "\"%lf\"" and "\"%f\"": the number after the opening quote.
bool IntValue(const ClassifierFileContext& ctx, int& n) {
  const std::string& value = ctx.file.value;
  size_t pos = 1;
  if (value.empty() || value[0] != '"' || !ScanInt(value, pos, n)) return FailProperty(ctx, kBadValue);
  return true;
}

// A real value that must be a finite float once stored.
bool FloatValue(const ClassifierFileContext& ctx, float& x, bool read_as_double) {
  const std::string& value = ctx.file.value;
  size_t pos = 1;
  bool ok = value.size() > 1 && value[0] == '"';
  if (ok && read_as_double) {
    double d = 0;
    ok = ScanReal(value, pos, d);
    x = static_cast<float>(d);
  } else if (ok) {
    ok = ScanReal(value, pos, x);
  }
  if (!ok || !std::isfinite(x)) return FailProperty(ctx, kBadValue);
  return true;
}

// The quoted names of a comma-separated list; false when the list is not
// made of quoted names. An empty value is the empty list (an empty value set
// is written that way).
bool SplitNameList(std::string_view value, std::vector<std::string>& names) {
  size_t pos = 0;
  while (pos < value.size()) {
    if (value[pos] != '"') return false;
    std::string name;
    ++pos;
    while (pos < value.size() && value[pos] != '"') {
      if (value[pos] == '\\' && pos + 1 < value.size()) ++pos;
      name += value[pos++];
    }
    if (pos >= value.size()) return false;
    ++pos;  // the closing quote
    names.push_back(std::move(name));
    if (pos < value.size() && value[pos] == ',') ++pos;
  }
  return true;
}

// --------------------------------------------------- reading: text header

bool ReadIdDate(const ClassifierFileContext& ctx) {
  const std::string& value = ctx.file.value;
  // The date is in the last 11 characters; a shorter value is read whole
  // after its opening quote.
  std::string_view tail(value);
  tail = tail.substr(tail.size() - std::min<size_t>(11, tail.empty() ? 0 : tail.size() - 1));
  size_t pos = 0;
  int year = 0, month = 0, day = 0;
  bool dated = ScanInt(tail, pos, year) && pos < tail.size() && tail[pos++] == '-' &&
               ScanInt(tail, pos, month) && pos < tail.size() && tail[pos++] == '-' &&
               ScanInt(tail, pos, day);
  if (!dated) return true;
  if (year < 1 || year > 9999) return FailProperty(ctx, kBadDate);
  ctx.problem.TimestampBase = TimestampBaseForYear(year);
  return true;
}

void ReadCostsOfClassifier(const ClassifierFileContext& ctx) {
  // The costs reader names its own file in messages and counts its lines;
  // later messages are about the classifier file again.
  const std::string file_name = ctx.errors.CurrentFileName;
  const int line_number = ctx.errors.LineNumber;
  TextSource costs;
  const std::string path = ctx.StemPath(".costs");
  if (ctx.file.memory != nullptr) {
    auto held = ctx.file.memory->find(".costs");
    if (held != ctx.file.memory->end()) costs.OpenText(held->second);
  } else {
    costs.OpenFile(path);
  }
  if (costs.IsOpen()) ReadCostsFile(ctx.problem, ctx.errors, costs, ctx.costs, ctx.options.MinCases);
  ctx.errors.CurrentFileName = file_name;
  ctx.errors.LineNumber = line_number;
}

// Values 2, 3, ... of a collected attribute from the names in `names`;
// value 1 is "N/A" and the one after the last "<other>".
void RebuildCollectedValues(Problem& problem, Attribute& attribute, std::vector<std::string>& names) {
  const int n = static_cast<int>(names.size());
  // Keeps the room the names reader gave for every value it may collect.
  std::vector<std::string> table(std::max(static_cast<size_t>(n) + 3, attribute.value_names.size()));
  table[1] = "N/A";
  for (int i = 0; i < n; ++i) table[i + 2] = std::move(names[i]);
  table[n + 2] = "<other>";
  attribute.value_names = std::move(table);
  attribute.value_count = n + 1;
  if (attribute.value_count > problem.max_value_count) problem.max_value_count = attribute.value_count;
}

bool ReadHeaderValues(const ClassifierFileContext& ctx, int att) {
  Problem& problem = ctx.problem;
  if (att == 0 || !(problem.attributes[att].status & StatusCollect) || att == problem.ClassAttribute) {
    return Fail(ctx, kValuesNotCollected, att == 0 ? std::string() : problem.attributes[att].name);
  }
  Attribute& attribute = problem.attributes[att];
  std::vector<std::string> names;
  if (!SplitNameList(ctx.file.value, names)) return FailProperty(ctx, kBadValue);
  if (static_cast<long long>(names.size()) > attribute.value_limit - 1LL) {
    return Fail(ctx, kTooManyValues, attribute.name);
  }
  RebuildCollectedValues(problem, attribute, names);
  return true;
}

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
        return file.read_error ? false : Fail(ctx, kUnknownKeyword, file.keyword);
      case KeywordId:
        if (!ReadIdDate(ctx)) return false;
        break;
      case KeywordCosts:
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
          return Fail(ctx, kUndefinedAttribute, name);
        break;
      case KeywordElts:
        if (!ReadHeaderValues(ctx, att)) return false;
        att = 0;
        break;
      case KeywordEntries: {
        int trials = 0;
        if (!IntValue(ctx, trials)) return false;
        if (trials < 1 || trials > MaxClassifiers) return FailProperty(ctx, kBadClassifierCount);
        ctx.options.Trials = trials;
        file.rulesets_read = 0;
        return true;
      }
      default:
        break;
    }
  }
}

// ------------------------------------------------------ reading: text tree

// Frees a tree without recursion, so that a deep tree read in part can be
// given up on any stack.
void FreeTreeIteratively(Tree tree) {
  std::vector<Tree> pending;
  pending.push_back(std::move(tree));
  while (!pending.empty()) {
    Tree node = std::move(pending.back());
    pending.pop_back();
    if (node == nullptr) continue;
    for (Tree& branch : node->branches) pending.push_back(std::move(branch));
  }
}

bool ReadFreq(const ClassifierFileContext& ctx, TreeNode& node) {
  const std::string& value = ctx.file.value;
  const int class_count = ctx.problem.ClassCount;
  if (value.empty() || value[0] != '"') return FailProperty(ctx, kBadClassDistribution);
  size_t pos = 1;
  // Summed in float, into the node's own field.
  node.case_weight = 0;
  for (int c = 1; c <= class_count; ++c) {
    if (c > 1 && (pos >= value.size() || value[pos++] != ','))
      return FailProperty(ctx, kBadClassDistribution);
    float x = 0;
    if (!ScanReal(value, pos, x) || !std::isfinite(x) || x < 0)
      return FailProperty(ctx, kBadClassDistribution);
    node.freq[c] = x;
    node.case_weight += x;
  }
  // Exactly ClassCount numbers, then the closing quote.
  if (pos >= value.size() || value[pos] != '"' || !std::isfinite(node.case_weight)) {
    return FailProperty(ctx, kBadClassDistribution);
  }
  return true;
}

bool ReadNodeProperty(const ClassifierFileContext& ctx, int keyword, TreeNode& node, bool& has_freq) {
  const Problem& problem = ctx.problem;
  std::string name;
  int n = 0;
  switch (keyword) {
    case KeywordUnknown:
      return ctx.file.read_error ? false : Fail(ctx, kUnknownKeyword, ctx.file.keyword);
    case KeywordType:
      if (!IntValue(ctx, n)) return false;
      if (n < LeafNode || n > SubsetTest) return FailProperty(ctx, kBadNodeType);
      node.type = static_cast<uint8_t>(n);
      return true;
    case KeywordClass:
      if (!QuotedValue(ctx, name)) return false;
      node.node_class = FindName(name, problem.ClassNames(), 1, problem.ClassCount);
      return node.node_class != 0 || Fail(ctx, kUndefinedClass, name);
    case KeywordAtt:
      if (!QuotedValue(ctx, name)) return false;
      node.att = FindAttribute(problem, name);
      if (node.att == 0 || (problem.attributes[node.att].status & StatusIgnore)) {
        return Fail(ctx, kUndefinedAttribute, name);
      }
      return true;
    case KeywordForks:
      return IntValue(ctx, node.forks);
    case KeywordCut:
      if (!FloatValue(ctx, node.cut, true)) return false;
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
      if (!ReadValueSubset(ctx, node.att, set)) return false;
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
  const int set_count = node.elts.empty() ? 0 : static_cast<int>(node.elts.size()) - 1;
  if (node.node_class == 0) return Fail(ctx, kUndefinedClass, "");  // every node names its class
  if (node.IsLeaf()) {
    if (node.forks != 0) return Fail(ctx, kBadBranchCount, FormatInt(node.forks));
    if (set_count != 0) return Fail(ctx, kBadValueSet, "");
    node.att = 0;
    return true;
  }
  const Attribute& attribute = problem.attributes[node.att];
  const bool kind_fits =
      node.att != 0 && (node.type == ThresholdTest ? attribute.IsContinuous() : attribute.IsDiscrete());
  if (!kind_fits) return Fail(ctx, kBadTest, attribute.name);
  bool forks_fit = false;
  switch (node.type) {
    case ValueTest:
      forks_fit = node.forks >= 1 && node.forks <= attribute.value_count && set_count == 0;
      break;
    case ThresholdTest:
      forks_fit = node.forks == 3 && set_count == 0;
      break;
    default:
      forks_fit = node.forks >= 1 && node.forks == set_count;
      break;
  }
  if (!forks_fit) return Fail(ctx, kBadBranchCount, FormatInt(node.forks));
  return true;
}

// One node line: properties up to the newline.
bool ReadTextNode(const ClassifierFileContext& ctx, Tree& out) {
  auto node = std::make_unique<TreeNode>();
  node->freq.assign(static_cast<size_t>(ctx.problem.ClassCount) + 1, 0.0f);
  bool has_freq = false;
  char delimiter = 0;
  do {
    int keyword = ReadProperty(ctx.file, ctx.errors, delimiter);
    if (!ReadNodeProperty(ctx, keyword, *node, has_freq)) return false;
  } while (delimiter != '\n');
  if (!CheckNode(ctx, *node)) return false;
  // Without a freq the node had no cases: all weights stay 0.
  if (has_freq) node->error_weight = node->case_weight - node->freq[node->node_class];
  if (!node->IsLeaf()) node->branches.resize(static_cast<size_t>(node->forks) + 1);
  out = std::move(node);
  return true;
}

// Reads a tree in preorder with an explicit stack of the test nodes whose
// branches are still being read. `read_node` reads one node; `first_branch`
// is the first branch it leaves empty for the file to fill.
template <typename ReadNode>
Tree ReadTreeInPreorder(const ClassifierFileContext& ctx, ReadNode read_node, int first_branch) {
  struct Pending {
    TreeNode* node;
    int next_branch;
  };
  Tree root;
  if (!read_node(root)) return nullptr;
  std::vector<Pending> stack;
  if (!root->IsLeaf()) stack.push_back({root.get(), first_branch});
  while (!stack.empty()) {
    Pending& top = stack.back();
    if (top.next_branch > top.node->forks) {
      stack.pop_back();
      continue;
    }
    Tree child;
    if (!read_node(child)) {
      FreeTreeIteratively(std::move(root));
      return nullptr;
    }
    TreeNode* child_node = child.get();
    top.node->branches[top.next_branch++] = std::move(child);
    if (!child_node->IsLeaf()) {
      // The child's depth is stack.size() + 1 (the root has depth 1).
      if (stack.size() + 1 > static_cast<size_t>(MaxTreeDepth) - 1) {
        FreeTreeIteratively(std::move(root));
        Fail(ctx, kTreeTooDeep, FormatInt(MaxTreeDepth));
        return nullptr;
      }
      stack.push_back({child_node, first_branch});
    }
  }
  return root;
}

// --------------------------------------------------- reading: text rules

bool ReadRuleLine(const ClassifierFileContext& ctx, Rule& rule) {
  const Problem& problem = ctx.problem;
  char delimiter = 0;
  do {
    int keyword = ReadProperty(ctx.file, ctx.errors, delimiter);
    std::string name;
    float lift = 0;
    switch (keyword) {
      case KeywordUnknown:
        return ctx.file.read_error ? false : Fail(ctx, kUnknownKeyword, ctx.file.keyword);
      case KeywordConds:
        if (!IntValue(ctx, rule.ConditionCount)) return false;
        if (rule.ConditionCount < 1 || rule.ConditionCount > MaxTreeDepth)
          return FailProperty(ctx, kBadConditionCount);
        break;
      case KeywordCover:
        if (!FloatValue(ctx, rule.Cover, false)) return false;
        if (rule.Cover < 0) return FailProperty(ctx, kBadRule);
        break;
      case KeywordOk:
        if (!FloatValue(ctx, rule.Correct, false)) return false;
        break;
      case KeywordLift:
        if (!FloatValue(ctx, lift, false)) return false;
        if (!(lift > 0)) return FailProperty(ctx, kBadRule);
        // Single precision throughout, as the rule's fields are held.
        rule.Prior = (rule.Correct + 1) / ((rule.Cover + 2) * lift);
        break;
      case KeywordClass:
        if (!QuotedValue(ctx, name)) return false;
        rule.Class = FindName(name, problem.ClassNames(), 1, problem.ClassCount);
        if (rule.Class == 0) return Fail(ctx, kUndefinedClass, name);
        break;
      default:
        break;
    }
  } while (delimiter != '\n');
  if (rule.ConditionCount < 1) return Fail(ctx, kBadConditionCount, "");
  if (rule.Class == 0) return Fail(ctx, kUndefinedClass, "");
  return true;
}

bool ReadConditionLine(const ClassifierFileContext& ctx, Condition& condition) {
  const Problem& problem = ctx.problem;
  bool has_val = false, has_elts = false;
  char delimiter = 0;
  do {
    int keyword = ReadProperty(ctx.file, ctx.errors, delimiter);
    const Attribute& attribute = problem.attributes[condition.TestAtt];
    std::string name;
    switch (keyword) {
      case KeywordUnknown:
        return ctx.file.read_error ? false : Fail(ctx, kUnknownKeyword, ctx.file.keyword);
      case KeywordType:
        if (!IntValue(ctx, condition.Kind)) return false;
        if (condition.Kind < ValueTest || condition.Kind > SubsetTest)
          return FailProperty(ctx, kBadConditionType);
        break;
      case KeywordAtt:
        if (!QuotedValue(ctx, name)) return false;
        condition.TestAtt = FindAttribute(problem, name);
        if (condition.TestAtt == 0 || (problem.attributes[condition.TestAtt].status & StatusIgnore)) {
          return Fail(ctx, kUndefinedAttribute, name);
        }
        break;
      case KeywordCut:
        if (!FloatValue(ctx, condition.Cut, true)) return false;
        break;
      case KeywordResult:
        if (ctx.file.value.empty() || ctx.file.value[0] != '"') return FailProperty(ctx, kBadValue);
        condition.Outcome = ctx.file.value.size() > 1 && ctx.file.value[1] == '<' ? 2 : 3;
        break;
      case KeywordVal:
        if (!QuotedValue(ctx, name)) return false;
        has_val = true;
        if (attribute.IsDiscrete()) {
          condition.Outcome = FindName(name, attribute.value_names, 1, attribute.value_count);
          if (condition.Outcome == 0) return Fail(ctx, kUndefinedValue, name);
        } else {
          condition.Outcome = 1;
        }
        break;
      case KeywordElts:
        if (!ReadValueSubset(ctx, condition.TestAtt, condition.Subset)) return false;
        has_elts = true;
        condition.Outcome = 1;
        break;
      default:
        break;
    }
  } while (delimiter != '\n');
  const Attribute& attribute = problem.attributes[condition.TestAtt];
  bool fits = false;
  switch (condition.Kind) {
    case ValueTest:
      fits = attribute.IsDiscrete() && has_val;
      break;
    case ThresholdTest:
      fits = attribute.IsContinuous();
      break;
    case SubsetTest:
      fits = attribute.IsDiscrete() && has_elts;
      break;
    default:
      return Fail(ctx, kBadConditionType, "");
  }
  if (condition.TestAtt == 0 || !fits) return Fail(ctx, kBadTest, attribute.name);
  return true;
}

int VoteWeightOf(const Rule& rule) {
  // Float products and quotient, then + 0.5 in double, as written.
  return TruncateToInt((rule.Correct + 1) * 1000 / (rule.Cover + 2) + 0.5);
}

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
        if (!file.read_error) Fail(ctx, kUnknownKeyword, file.keyword);
        return nullptr;
      case KeywordRules:
        if (!IntValue(ctx, ruleset->RuleCount)) return nullptr;
        // Every rule takes more than one byte of what is left.
        if (ruleset->RuleCount < 0 || static_cast<size_t>(ruleset->RuleCount) > file.data.size() - file.pos) {
          FailProperty(ctx, kBadRuleCount);
          return nullptr;
        }
        has_count = true;
        break;
      case KeywordDefault:
        if (!QuotedValue(ctx, name)) return nullptr;
        ruleset->DefaultClass = FindName(name, problem.ClassNames(), 1, problem.ClassCount);
        if (ruleset->DefaultClass == 0) {
          Fail(ctx, kUndefinedClass, name);
          return nullptr;
        }
        break;
      default:
        break;
    }
  } while (delimiter != '\n');
  if (!has_count || ruleset->DefaultClass == 0) {
    Fail(ctx, has_count ? kUndefinedClass : kBadRuleCount, "");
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
    rule.Number = r;
    rule.TrialNumber = file.rulesets_read;
    rule.VoteWeight = VoteWeightOf(rule);
    ruleset->Rules.push_back(std::move(rule));
  }
  ++file.rulesets_read;
  return ruleset;
}

// ------------------------------------------------------ reading: binary

// Little-endian 4-byte integers and floats, bytes and names from the file
// held in memory; a short read is IncompatibleClassifier "unexpected eof".
class BinaryReader {
 public:
  explicit BinaryReader(const ClassifierFileContext& ctx) : ctx_(ctx), file_(ctx.file) {}

  size_t Remaining() const { return file_.data.size() - file_.pos; }
  bool Have(size_t bytes) { return Remaining() >= bytes || Fail(ctx_, kUnexpectedEof, ""); }

  bool Byte(int& b) {
    if (!Have(1)) return false;
    b = static_cast<unsigned char>(file_.data[file_.pos++]);
    return true;
  }
  bool Bits(uint32_t& bits) {
    if (!Have(4)) return false;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(file_.data.data()) + file_.pos;
    bits = p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
    file_.pos += 4;
    return true;
  }
  bool Int(int& n) {
    uint32_t bits = 0;
    if (!Bits(bits)) return false;
    n = static_cast<int32_t>(bits);
    return true;
  }
  bool Float(float& x) {
    uint32_t bits = 0;
    if (!Bits(bits)) return false;
    std::memcpy(&x, &bits, sizeof x);
    return true;
  }
  // A float that must be finite (and, with `non_negative`, at least 0).
  bool Number(float& x, bool non_negative) {
    if (!Float(x)) return false;
    if (!std::isfinite(x) || (non_negative && x < 0)) return Fail(ctx_, kBadValue, FormatNumber("%g", x));
    return true;
  }
  // An int length, then that many bytes holding a name and its terminating zero.
  bool Name(std::string& name) {
    int length = 0;
    if (!Int(length)) return false;
    if (length < 0) return Fail(ctx_, kUnexpectedEof, "");
    if (!Have(static_cast<size_t>(length))) return false;
    const char* p = file_.data.data() + file_.pos;
    name.assign(p, strnlen(p, static_cast<size_t>(length)));
    file_.pos += static_cast<size_t>(length);
    return true;
  }
  // A stored value set of attribute `att` (its values other than N/A, from
  // 1) moved up by one to this system's numbering.
  bool ShiftedSet(int att, ValueSet& set) {
    const Attribute& attribute = ctx_.problem.attributes[att];
    const int stored_values = attribute.value_count - 1;
    const size_t bytes = static_cast<size_t>(stored_values) / 8 + 1;
    if (!Have(bytes)) return false;
    set = MakeValueSet(attribute.value_count);
    for (size_t i = 0; i < bytes; ++i) {
      const unsigned char byte = static_cast<unsigned char>(file_.data[file_.pos + i]);
      for (int bit = 0; bit < 8; ++bit) {
        if (!((byte >> bit) & 1)) continue;
        const int v = static_cast<int>(i) * 8 + bit;
        if (v > stored_values) return Fail(ctx_, kBadValueSet, attribute.name);
        SetBit(set, v + 1);
      }
    }
    file_.pos += bytes;
    return true;
  }
  // An attribute number that names a usable attribute.
  bool AttributeNumber(int& att) {
    if (!Int(att)) return false;
    const Problem& problem = ctx_.problem;
    if (att < 1 || att > problem.AttributeCount || (problem.attributes[att].status & StatusIgnore)) {
      return Fail(ctx_, kUndefinedAttribute, FormatInt(att));
    }
    return true;
  }
  bool ClassNumber(int& c) {
    if (!Int(c)) return false;
    if (c < 1 || c > ctx_.problem.ClassCount) return Fail(ctx_, kUndefinedClass, FormatInt(c));
    return true;
  }

 private:
  const ClassifierFileContext ctx_;
  ClassifierFileState& file_;
};

bool ReadBinaryHeader(const ClassifierFileContext& ctx) {
  Problem& problem = ctx.problem;
  BinaryReader in(ctx);
  int trials = 0;
  if (!in.Int(trials)) return false;
  if (trials < 1 || trials > MaxClassifiers) return Fail(ctx, kBadClassifierCount, FormatInt(trials));
  ctx.options.Trials = trials;
  for (int a = 1; a <= problem.AttributeCount; ++a) {
    Attribute& attribute = problem.attributes[a];
    if (!(attribute.status & StatusCollect)) continue;
    int k = 0;
    if (!in.Int(k)) return false;
    // Each name takes at least its 4-byte length.
    if (k < 0 || k > attribute.value_limit - 1LL || static_cast<size_t>(k) > in.Remaining() / 4) {
      return Fail(ctx, kTooManyValues, attribute.name);
    }
    std::vector<std::string> names(static_cast<size_t>(k));
    for (std::string& name : names) {
      if (!in.Name(name)) return false;
    }
    RebuildCollectedValues(problem, attribute, names);
  }
  ctx.file.rulesets_read = 0;
  return true;
}

// One stored node. A test gets a new branch 1 for N/A (a leaf with the
// node's class weights and no cases, and the set {N/A} for a subset test);
// the stored branches become 2 .. forks, read later by the caller.
bool ReadBinaryNode(const ClassifierFileContext& ctx, Tree& out) {
  const Problem& problem = ctx.problem;
  BinaryReader in(ctx);
  auto node = std::make_unique<TreeNode>();
  int type = 0;
  if (!in.Byte(type)) return false;
  if (type > SubsetTest) return Fail(ctx, kBadNodeType, FormatInt(type));
  node->type = static_cast<uint8_t>(type);
  if (!in.ClassNumber(node->node_class) || !in.Number(node->case_weight, true) ||
      !in.Number(node->error_weight, false)) {
    return false;
  }
  node->freq.assign(static_cast<size_t>(problem.ClassCount) + 1, 0.0f);
  for (float& f : node->freq) {
    if (!in.Number(f, true)) return false;
  }
  if (node->IsLeaf()) {
    out = std::move(node);
    return true;
  }

  int stored = 0;
  if (!in.AttributeNumber(node->att) || !in.Int(stored)) return false;
  const Attribute& attribute = problem.attributes[node->att];
  const bool kind_fits = node->type == ThresholdTest ? attribute.IsContinuous() : attribute.IsDiscrete();
  if (!kind_fits) return Fail(ctx, kBadTest, attribute.name);
  bool count_fits =
      stored >= 0 && static_cast<size_t>(stored) <= in.Remaining() / MinBinaryNodeBytes(problem.ClassCount);
  if (node->type == ValueTest) count_fits = count_fits && stored + 1 <= attribute.value_count;
  if (node->type == ThresholdTest) count_fits = stored == 2;
  if (!count_fits) return Fail(ctx, kBadBranchCount, FormatInt(stored));
  node->forks = stored + 1;

  if (node->type == ThresholdTest) {
    if (!in.Number(node->cut, false) || !in.Number(node->low, false) || !in.Number(node->high, false) ||
        !in.Number(node->mid, false)) {
      return false;
    }
  } else if (node->type == SubsetTest) {
    node->elts.resize(static_cast<size_t>(node->forks) + 1);
    node->elts[1] = MakeValueSet(attribute.value_count);
    SetBit(node->elts[1], 1);
    for (int b = 2; b <= node->forks; ++b) {
      if (!in.ShiftedSet(node->att, node->elts[b])) return false;
    }
  }
  node->branches.resize(static_cast<size_t>(node->forks) + 1);
  auto na_leaf = std::make_unique<TreeNode>();
  na_leaf->freq = node->freq;
  na_leaf->node_class = node->node_class;
  node->branches[1] = std::move(na_leaf);
  out = std::move(node);
  return true;
}

bool ReadBinaryCondition(const ClassifierFileContext& ctx, BinaryReader& in, Condition& condition) {
  const Problem& problem = ctx.problem;
  int skipped = 0, outcome = 0;
  if (!in.Byte(condition.Kind)) return false;
  if (condition.Kind < ValueTest || condition.Kind > SubsetTest) {
    return Fail(ctx, kBadConditionType, FormatInt(condition.Kind));
  }
  if (!in.AttributeNumber(condition.TestAtt)) return false;
  const Attribute& attribute = problem.attributes[condition.TestAtt];
  const bool kind_fits = condition.Kind == ThresholdTest ? attribute.IsContinuous() : attribute.IsDiscrete();
  if (!kind_fits) return Fail(ctx, kBadTest, attribute.name);
  if (!in.Int(skipped) || !in.Number(condition.Cut, false)) return false;
  if (condition.Kind == SubsetTest && !in.ShiftedSet(condition.TestAtt, condition.Subset)) return false;
  if (!in.Int(outcome)) return false;
  bool outcome_fits = outcome >= 0 && outcome < INT32_MAX;
  if (condition.Kind == ValueTest) outcome_fits = outcome_fits && outcome + 1 <= attribute.value_count;
  if (condition.Kind == ThresholdTest) outcome_fits = outcome_fits && outcome + 1 <= 3;
  if (!outcome_fits) return Fail(ctx, kBadValue, FormatInt(outcome));
  condition.Outcome = outcome + 1;
  return true;
}

bool ReadBinaryRule(const ClassifierFileContext& ctx, BinaryReader& in, Rule& rule) {
  // A condition takes at least its kind, attribute, skipped field, cut and outcome.
  constexpr size_t kMinConditionBytes = 1 + 4 + 4 + 4 + 4;
  if (!in.Int(rule.Number) || !in.Int(rule.TrialNumber) || !in.Int(rule.ConditionCount)) return false;
  if (rule.ConditionCount < 1 || rule.ConditionCount > MaxTreeDepth ||
      static_cast<size_t>(rule.ConditionCount) > in.Remaining() / kMinConditionBytes) {
    return Fail(ctx, kBadConditionCount, FormatInt(rule.ConditionCount));
  }
  rule.Conditions.resize(static_cast<size_t>(rule.ConditionCount) + 1);
  for (int d = 1; d <= rule.ConditionCount; ++d) {
    if (!ReadBinaryCondition(ctx, in, rule.Conditions[d])) return false;
  }
  float fourth = 0;
  if (!in.ClassNumber(rule.Class) || !in.Number(rule.Cover, true) || !in.Number(rule.Correct, false) ||
      !in.Float(fourth)) {
    return false;
  }
  if (rule.Correct >= 1) {
    if (!std::isfinite(fourth) || !(fourth > 0)) return Fail(ctx, kBadRule, FormatNumber("%g", fourth));
    rule.Prior = fourth;
    rule.VoteWeight = VoteWeightOf(rule);
  } else {
    // Older files: Correct holds an error rate and the fourth field the
    // vote weight's bits.
    std::memcpy(&rule.VoteWeight, &fourth, sizeof rule.VoteWeight);
    if (rule.VoteWeight < 0 || rule.VoteWeight > 1000) return Fail(ctx, kBadRule, FormatInt(rule.VoteWeight));
    rule.Correct = (rule.Cover + 2) * (1 - rule.Correct) - 1;
    rule.Prior = 1e38;
  }
  return true;
}

std::unique_ptr<RuleSet> ReadBinaryRuleSet(const ClassifierFileContext& ctx) {
  // A rule takes at least its three counts, one condition and its class and statistics.
  constexpr size_t kMinRuleBytes = 3 * 4 + 17 + 4 * 4;
  BinaryReader in(ctx);
  auto ruleset = std::make_unique<RuleSet>();
  if (!in.Int(ruleset->RuleCount)) return nullptr;
  if (ruleset->RuleCount < 0 || static_cast<size_t>(ruleset->RuleCount) > in.Remaining() / kMinRuleBytes) {
    Fail(ctx, kBadRuleCount, FormatInt(ruleset->RuleCount));
    return nullptr;
  }
  if (!in.ClassNumber(ruleset->DefaultClass)) return nullptr;
  ruleset->Rules.resize(static_cast<size_t>(ruleset->RuleCount) + 1);
  for (int r = 1; r <= ruleset->RuleCount; ++r) {
    if (!ReadBinaryRule(ctx, in, ruleset->Rules[r])) return nullptr;
  }
  ++ctx.file.rulesets_read;
  return ruleset;
}

bool OpenForReading(const ClassifierFileContext& ctx, const std::string& extension) {
  ClassifierFileState& file = ctx.file;
  const std::string path = ctx.StemPath(extension);
  if (file.memory != nullptr) {
    auto held = file.memory->find(extension);
    if (held == file.memory->end()) {
      ctx.errors.ReportError(ErrorCode::CannotOpenFile, "", "");
      return false;
    }
    file.data = held->second;
  } else {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) {
      ctx.errors.ReportError(ErrorCode::CannotOpenFile, "", "");
      return false;
    }
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) file.data.append(buffer, n);
    std::fclose(in);
  }
  file.extension = extension;
  file.writing = false;
  file.binary = file.data.compare(0, 3, "id=") != 0;
  file.pos = 0;
  bool ok = file.binary ? ReadBinaryHeader(ctx) : ReadTextHeader(ctx);
  if (!ok) ResetState(file);
  return ok;
}

}  // namespace

ClassifierFileState::~ClassifierFileState() { CloseAndRemoveTemporary(*this); }

bool OpenClassifierFile(const ClassifierFileContext& ctx, const std::string& extension, bool for_writing) {
  ClassifierFileState& file = ctx.file;
  if (file.IsOpen() && file.extension == extension && file.writing == for_writing) return true;
  if (file.IsOpen()) CloseClassifierFile(ctx);
  return for_writing ? OpenForWriting(ctx, extension) : OpenForReading(ctx, extension);
}

void CloseClassifierFile(const ClassifierFileContext& ctx) {
  ClassifierFileState& file = ctx.file;
  if (!file.IsOpen()) return;
  if (!file.writing) {
    ResetState(file);
    return;
  }
  WriteText(file, "\n");
  if (file.memory != nullptr) {
    ResetState(file);
    return;
  }
  bool ok = !file.write_failed && FlushToDisk(file.out);
  ok = std::fclose(file.out) == 0 && ok;
  file.out = nullptr;
  ok = ok && std::rename(file.temp_path.c_str(), file.final_path.c_str()) == 0;
  if (ok) file.temp_path.clear();
  const std::string extension = file.extension;
  ResetState(file);  // removes the temporary file when it was not renamed
  if (!ok) {
    ctx.StemPath(extension);  // names the file in the message
    ctx.errors.ReportError(ErrorCode::CannotOpenFile, "", " for writing");
  }
}

void AbandonClassifierFile(const ClassifierFileContext& ctx) {
  ClassifierFileState& file = ctx.file;
  // Nothing of a file being written is kept, in memory as on disk.
  if (file.memory != nullptr && file.writing) file.memory->erase(file.extension);
  ResetState(file);
}

void SaveTree(const ClassifierFileContext& ctx, const TreeNode& tree, const std::string& extension) {
  if (!OpenClassifierFile(ctx, extension, true)) return;
  // Preorder with an explicit stack: a node, then its branches in order.
  struct Pending {
    const TreeNode* node;
    int next_branch;
  };
  ClassifierFileState& file = ctx.file;
  WriteText(file, NodeLine(ctx, tree));
  std::vector<Pending> stack;
  if (!tree.IsLeaf()) stack.push_back({&tree, 1});
  while (!stack.empty()) {
    Pending& top = stack.back();
    if (top.next_branch > top.node->forks) {
      stack.pop_back();
      continue;
    }
    const TreeNode& branch = *top.node->branches[top.next_branch++];
    WriteText(file, NodeLine(ctx, branch));
    if (!branch.IsLeaf()) stack.push_back({&branch, 1});
  }
}

void SaveRuleSet(const ClassifierFileContext& ctx, const RuleSet& ruleset, const std::string& extension) {
  if (!OpenClassifierFile(ctx, extension, true)) return;
  const Problem& problem = ctx.problem;
  ClassifierFileState& file = ctx.file;
  std::string line;
  AddQuoted(line, "rules", FormatInt(ruleset.RuleCount));
  AddQuoted(line, "default", problem.ClassName(ruleset.DefaultClass));
  WriteText(file, line + "\n");
  for (int r = 1; r <= ruleset.RuleCount; ++r) {
    const Rule& rule = ruleset.Rules[r];
    // Single precision, as the rule's fields are held.
    float lift = (rule.Correct + 1) / ((rule.Cover + 2) * rule.Prior);
    line.clear();
    AddQuoted(line, "conds", FormatInt(rule.ConditionCount));
    AddQuoted(line, "cover", FormatNumber("%g", rule.Cover));
    AddQuoted(line, "ok", FormatNumber("%g", rule.Correct));
    AddQuoted(line, "lift", FormatNumber("%g", lift));
    AddQuoted(line, "class", problem.ClassName(rule.Class));
    WriteText(file, line + "\n");
    for (int d = 1; d <= rule.ConditionCount; ++d) WriteText(file, ConditionLine(ctx, rule.Conditions[d]));
  }
}

Tree LoadTree(const ClassifierFileContext& ctx, const std::string& extension) {
  if (!OpenClassifierFile(ctx, extension, false)) return nullptr;
  if (ctx.file.binary) {
    return ReadTreeInPreorder(
        ctx, [&](Tree& node) { return ReadBinaryNode(ctx, node); }, 2);
  }
  return ReadTreeInPreorder(
      ctx, [&](Tree& node) { return ReadTextNode(ctx, node); }, 1);
}

std::unique_ptr<RuleSet> LoadRuleSet(const ClassifierFileContext& ctx, const std::string& extension) {
  if (!OpenClassifierFile(ctx, extension, false)) return nullptr;
  return ctx.file.binary ? ReadBinaryRuleSet(ctx) : ReadTextRuleSet(ctx);
}

bool ReadSampleBytes(const ClassifierFileContext& ctx) {
  ClassifierFileState& file = ctx.file;
  if (!file.IsOpen() || file.writing || !file.binary) return true;
  BinaryReader in(ctx);
  if (in.Remaining() == 0) return true;
  float fraction = 0;
  int seed = 0;
  if (!in.Float(fraction) || !in.Int(seed)) return false;
  ctx.options.SampleFraction = fraction;
  ctx.options.SampleSeed = seed;
  return true;
}

int ReadProperty(ClassifierFileState& file, ErrorReporter& errors, char& delimiter) {
  const std::string& data = file.data;
  file.keyword.clear();
  file.value.clear();
  file.read_error = false;
  auto fail = [&]() {
    errors.ReportError(ErrorCode::IncompatibleClassifier, kUnexpectedEof, "");
    file.read_error = true;
    return 0;
  };
  for (;;) {
    if (file.pos >= data.size()) return fail();
    char ch = data[file.pos++];
    if (ch == '=') break;
    if (file.keyword.size() >= kMaxKeywordLength) return fail();
    file.keyword += ch;
  }
  bool quoted = false;
  for (;;) {
    if (file.pos >= data.size()) return fail();
    char ch = data[file.pos++];
    if (ch == '\\') {
      if (file.pos >= data.size()) return fail();
      file.value += ch;
      file.value += data[file.pos++];
      continue;
    }
    if (ch == '"') {
      quoted = !quoted;
    } else if (!quoted && (ch == ' ' || ch == '\n')) {
      delimiter = ch;
      break;
    }
    file.value += ch;
  }
  for (int k = 1; k <= kKeywordCount; ++k) {
    if (file.keyword == kKeywords[k]) return k;
  }
  return KeywordUnknown;
}

void WriteQuoted(std::string& line, const std::string& prefix, const std::string& text) {
  line += prefix;
  line += '"';
  for (char ch : text) {
    if (ch == '"' || ch == '\\') line += '\\';
    line += ch;
  }
  line += '"';
}

std::string Unquote(std::string_view value) {
  std::string text;
  for (size_t pos = 1; pos < value.size() && value[pos] != '"'; ++pos) {
    if (value[pos] == '\\' && pos + 1 < value.size()) ++pos;
    text += value[pos];
  }
  return text;
}

bool ReadValueSubset(const ClassifierFileContext& ctx, int att, ValueSet& set) {
  const Attribute& attribute = ctx.problem.attributes[att];
  std::vector<std::string> names;
  if (!SplitNameList(ctx.file.value, names)) return FailProperty(ctx, kBadValue);
  set = MakeValueSet(attribute.value_count);
  for (const std::string& name : names) {
    int v = FindName(name, attribute.value_names, 1, attribute.value_count);
    if (v == 0) return Fail(ctx, kUndefinedValue, name);
    SetBit(set, v);
  }
  return true;
}

}  // namespace trevik
