/*
 * Decodes the binary classifier format, from bytes already in memory, into attribute values, tree
 * nodes, rulesets and sampling options. The read position lives in the shared file state, not in
 * the reader, so each entry point makes its own BinaryReader and carries on where the last one
 * stopped. The order of calls therefore matters: the header first, then the nodes or rulesets,
 * then the sample bytes. Counts taken from the file are checked before they size anything. A
 * failed read does not put the position back, so it cannot be resumed.
 */
#include "classifier_file/binary_reader.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "classifier_file/format_support.h"
#include "model/value_text.h"

namespace trevik {
namespace classifier_format {
namespace {

// The smallest number of bytes a stored binary tree node can take with
// `class_count` classes: type, class, two weights and the class weights.
size_t MinBinaryNodeBytes(int class_count) {
  // The class weights include a slot 0, hence the extra one. With 3 classes a node takes at least
  // 1 + 12 + 16 = 29 bytes.
  return 1 + 4 + 4 + 4 + 4 * (static_cast<size_t>(class_count) + 1);
}

// Little-endian 4-byte integers and floats, bytes and names from the file
// held in memory; a short read is IncompatibleClassifier "unexpected eof".
class BinaryReader {
 public:
  explicit BinaryReader(const ClassifierFileContext& ctx) : ctx_(ctx), file_(ctx.file) {}

  // The subtraction is unsigned and would wrap if `pos` passed the end, so every advance in this
  // class comes after a Have check.
  size_t Remaining() const { return file_.data.size() - file_.pos; }
  bool Have(size_t bytes) { return Remaining() >= bytes || Fail(ctx_, UnexpectedEof, ""); }

  bool Byte(int& b) {
    if (!Have(1)) return false;
    b = static_cast<unsigned char>(file_.data[file_.pos++]);
    return true;
  }
  bool Bits(uint32_t& bits) {
    if (!Have(4)) return false;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(file_.data.data()) + file_.pos;
    // Putting the bytes together by shifts gives the same result on any host byte order and needs
    // no alignment. The bytes 1, 2, 0, 0 give 1 + 2 * 256 = 513.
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
    // Copies the bit pattern; a cast would convert the integer's value instead. Infinities and NaN
    // pass here, and Number is the one that refuses them.
    std::memcpy(&x, &bits, sizeof x);
    return true;
  }
  // A float that must be finite (and, with `non_negative`, at least 0).
  bool Number(float& x, bool non_negative) {
    if (!Float(x)) return false;
    if (!std::isfinite(x) || (non_negative && x < 0)) return Fail(ctx_, BadValue, FormatNumber("%g", x));
    return true;
  }
  // An int length, then that many bytes holding a name and its terminating zero.
  bool Name(std::string& name) {
    int length = 0;
    if (!Int(length)) return false;
    if (length < 0) return Fail(ctx_, UnexpectedEof, "");
    if (!Have(static_cast<size_t>(length))) return false;
    const char* p = file_.data.data() + file_.pos;
    // The name ends at the first zero byte, or at `length` if there is none, but the position
    // always moves by the full length. A length of 4 holding "red" and its zero gives a name of
    // three characters.
    name.assign(p, strnlen(p, static_cast<size_t>(length)));
    file_.pos += static_cast<size_t>(length);
    return true;
  }
  // A stored value set of attribute `att` (its values other than N/A, from
  // 1) moved up by one to this system's numbering.
  bool ShiftedSet(int att, ValueSet& set) {
    const Attribute& attribute = ctx_.problem.attributes[att];
    const int stored_values = attribute.value_count - 1;
    // Stored values count from 1 but bits from 0, so stored_values + 1 bits are needed: 7 values
    // fit in one byte, 8 take two.
    const size_t bytes = static_cast<size_t>(stored_values) / 8 + 1;
    if (!Have(bytes)) return false;
    set = MakeValueSet(attribute.value_count);
    for (size_t i = 0; i < bytes; ++i) {
      const unsigned char byte = static_cast<unsigned char>(file_.data[file_.pos + i]);
      for (int bit = 0; bit < 8; ++bit) {
        if (!((byte >> bit) & 1)) continue;
        // Bit 3 of byte 1 is stored value 11 and becomes value 12 here. A bit beyond the last
        // stored value is refused, even in the padding of the last byte.
        const int v = static_cast<int>(i) * 8 + bit;
        if (v > stored_values) return Fail(ctx_, BadValueSet, attribute.name);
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
    // The range is tested first because the status lookup uses `att` as an index.
    if (att < 1 || att > problem.AttributeCount || (problem.attributes[att].status & StatusIgnore)) {
      return Fail(ctx_, UndefinedAttribute, FormatInt(att));
    }
    return true;
  }
  bool ClassNumber(int& c) {
    if (!Int(c)) return false;
    if (c < 1 || c > ctx_.problem.ClassCount) return Fail(ctx_, UndefinedClass, FormatInt(c));
    return true;
  }

 private:
  const ClassifierFileContext ctx_;
  // A reference, so the position one reader reaches is where the next one starts.
  ClassifierFileState& file_;
};

// Reads the fields in file order: kind, attribute, an integer that is dropped, cut, the value set
// for a subset test, then the outcome. The kind and the attribute are checked against each other
// before the later fields are used.
bool ReadBinaryCondition(const ClassifierFileContext& ctx, BinaryReader& in, Condition& condition) {
  const Problem& problem = ctx.problem;
  int skipped = 0, outcome = 0;
  if (!in.Byte(condition.Kind)) return false;
  if (condition.Kind < ValueTest || condition.Kind > SubsetTest) {
    return Fail(ctx, BadConditionType, FormatInt(condition.Kind));
  }
  if (!in.AttributeNumber(condition.TestAtt)) return false;
  const Attribute& attribute = problem.attributes[condition.TestAtt];
  const bool kind_fits = condition.Kind == ThresholdTest ? attribute.IsContinuous() : attribute.IsDiscrete();
  if (!kind_fits) return Fail(ctx, BadTest, attribute.name);
  // The first integer is read merely to move past it. The cut is present for every kind of
  // condition, not just for thresholds.
  if (!in.Int(skipped) || !in.Number(condition.Cut, false)) return false;
  if (condition.Kind == SubsetTest && !in.ShiftedSet(condition.TestAtt, condition.Subset)) return false;
  if (!in.Int(outcome)) return false;
  // The upper bound keeps `outcome + 1` below from overflowing an int.
  bool outcome_fits = outcome >= 0 && outcome < INT32_MAX;
  if (condition.Kind == ValueTest) outcome_fits = outcome_fits && outcome + 1 <= attribute.value_count;
  if (condition.Kind == ThresholdTest) outcome_fits = outcome_fits && outcome + 1 <= 3;
  if (!outcome_fits) return Fail(ctx, BadValue, FormatInt(outcome));
  // Outcomes move up by one, as branches do, because number 1 is taken by N/A. A threshold
  // condition stores 0 to 2 and gets 1 to 3.
  condition.Outcome = outcome + 1;
  return true;
}

bool ReadBinaryRule(const ClassifierFileContext& ctx, BinaryReader& in, Rule& rule) {
  // A condition takes at least its kind, attribute, skipped field, cut and outcome.
  constexpr size_t MinConditionBytes = 1 + 4 + 4 + 4 + 4;
  if (!in.Int(rule.Number) || !in.Int(rule.TrialNumber) || !in.Int(rule.ConditionCount)) return false;
  // Dividing the bytes left, rather than multiplying the count, cannot overflow. With 40 bytes
  // left and 17 per condition, a count above 2 is refused before the resize.
  if (rule.ConditionCount < 1 || rule.ConditionCount > MaxTreeDepth ||
      static_cast<size_t>(rule.ConditionCount) > in.Remaining() / MinConditionBytes) {
    return Fail(ctx, BadConditionCount, FormatInt(rule.ConditionCount));
  }
  // Conditions are numbered from 1, so slot 0 stays unused.
  rule.Conditions.resize(static_cast<size_t>(rule.ConditionCount) + 1);
  for (int d = 1; d <= rule.ConditionCount; ++d) {
    if (!ReadBinaryCondition(ctx, in, rule.Conditions[d])) return false;
  }
  // Read without a check because its meaning depends on Correct: it is either a number or the bits
  // of an integer, which need not make a sensible float.
  float fourth = 0;
  if (!in.ClassNumber(rule.Class) || !in.Number(rule.Cover, true) || !in.Number(rule.Correct, false) ||
      !in.Float(fourth)) {
    return false;
  }
  // Correct tells the two layouts apart: a count of at least 1 in the newer one, an error rate
  // below 1 in the older one.
  if (rule.Correct >= 1) {
    if (!std::isfinite(fourth) || !(fourth > 0))
      return Fail(ctx, BadRuleStatistics, FormatNumber("%g", fourth));
    rule.Prior = fourth;
    rule.VoteWeight = VoteWeightOf(rule);
  } else {
    // Older files: Correct holds an error rate and the fourth field the
    // vote weight's bits.
    std::memcpy(&rule.VoteWeight, &fourth, sizeof rule.VoteWeight);
    if (rule.VoteWeight < 0 || rule.VoteWeight > 1000)
      return Fail(ctx, BadRuleStatistics, FormatInt(rule.VoteWeight));
    // Turns the error rate back into a count by undoing rate = 1 - (Correct + 1) / (Cover + 2). A
    // cover of 8 and a rate of 0.2 give 10 * 0.8 - 1 = 7.
    rule.Correct = (rule.Cover + 2) * (1 - rule.Correct) - 1;
    rule.Prior = 1e38;
  }
  return true;
}

}  // namespace

bool ReadBinaryHeader(const ClassifierFileContext& ctx) {
  Problem& problem = ctx.problem;
  BinaryReader in(ctx);
  int trials = 0;
  if (!in.Int(trials)) return false;
  if (trials < 1 || trials > MaxClassifiers) return Fail(ctx, BadClassifierCount, FormatInt(trials));
  ctx.options.Trials = trials;
  for (int a = 1; a <= problem.AttributeCount; ++a) {
    Attribute& attribute = problem.attributes[a];
    // Just the attributes whose values are collected from the data have names in the file; for the
    // others nothing is stored, so nothing may be read.
    if (!(attribute.status & StatusCollect)) continue;
    int k = 0;
    if (!in.Int(k)) return false;
    // Each name takes at least its 4-byte length.
    if (k < 0 || k > attribute.value_limit - 1LL || static_cast<size_t>(k) > in.Remaining() / 4) {
      return Fail(ctx, TooManyValues, attribute.name);
    }
    // All the names are read before the attribute is changed, so a file that ends among them
    // leaves this attribute's values as they were.
    std::vector<std::string> names(static_cast<size_t>(k));
    for (std::string& name : names) {
      if (!in.Name(name)) return false;
    }
    RebuildCollectedValues(problem, attribute, names);
  }
  // ReadBinaryRuleSet counts up from here.
  ctx.file.rulesets_read = 0;
  return true;
}

// Reads a single node and none of its children; LoadTree calls it again for each stored branch, in
// preorder. `out` is set only when the node is complete.
bool ReadBinaryNode(const ClassifierFileContext& ctx, Tree& out) {
  const Problem& problem = ctx.problem;
  BinaryReader in(ctx);
  auto node = std::make_unique<TreeNode>();
  int type = 0;
  if (!in.Byte(type)) return false;
  // Byte gives 0 to 255, so only the upper end needs a test.
  if (type > SubsetTest) return Fail(ctx, BadNodeType, FormatInt(type));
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
  if (!kind_fits) return Fail(ctx, BadTest, attribute.name);
  // Each stored branch needs at least one smallest node in the bytes left. With 3 classes and 100
  // bytes left, 100 / 29 allows 3 branches.
  bool count_fits =
      stored >= 0 && static_cast<size_t>(stored) <= in.Remaining() / MinBinaryNodeBytes(problem.ClassCount);
  if (node->type == ValueTest) count_fits = count_fits && stored + 1 <= attribute.value_count;
  // This replaces the size check instead of adding to it: a threshold test has exactly two stored
  // branches, so `forks` is 3, and a missing child shows up as an unexpected end when it is read.
  if (node->type == ThresholdTest) count_fits = stored == 2;
  if (!count_fits) return Fail(ctx, BadBranchCount, FormatInt(stored));
  node->forks = stored + 1;

  if (node->type == ThresholdTest) {
    if (!in.Number(node->cut, false) || !in.Number(node->low, false) || !in.Number(node->high, false) ||
        !in.Number(node->mid, false)) {
      return false;
    }
  } else if (node->type == SubsetTest) {
    // Sets are numbered like the branches: slot 0 is unused, slot 1 is the N/A set made here, and
    // the file fills 2 to `forks`.
    node->elts.resize(static_cast<size_t>(node->forks) + 1);
    node->elts[1] = MakeValueSet(attribute.value_count);
    SetBit(node->elts[1], 1);
    for (int b = 2; b <= node->forks; ++b) {
      if (!in.ShiftedSet(node->att, node->elts[b])) return false;
    }
  }
  node->branches.resize(static_cast<size_t>(node->forks) + 1);
  // The caller starts filling at branch 2, so branch 1 must be set here, before `node` is moved
  // into `out`.
  auto na_leaf = std::make_unique<TreeNode>();
  na_leaf->freq = node->freq;
  na_leaf->node_class = node->node_class;
  node->branches[1] = std::move(na_leaf);
  out = std::move(node);
  return true;
}

std::unique_ptr<RuleSet> ReadBinaryRuleSet(const ClassifierFileContext& ctx) {
  // A rule takes at least its three counts, one condition and its class and statistics.
  constexpr size_t MinRuleBytes = 3 * 4 + 17 + 4 * 4;
  BinaryReader in(ctx);
  auto ruleset = std::make_unique<RuleSet>();
  if (!in.Int(ruleset->RuleCount)) return nullptr;
  // The smallest rule takes 12 + 17 + 16 = 45 bytes, so with 100 bytes left a count above 2 is
  // refused before the rules are allocated.
  if (ruleset->RuleCount < 0 || static_cast<size_t>(ruleset->RuleCount) > in.Remaining() / MinRuleBytes) {
    Fail(ctx, BadRuleCount, FormatInt(ruleset->RuleCount));
    return nullptr;
  }
  if (!in.ClassNumber(ruleset->DefaultClass)) return nullptr;
  ruleset->Rules.resize(static_cast<size_t>(ruleset->RuleCount) + 1);
  for (int r = 1; r <= ruleset->RuleCount; ++r) {
    if (!ReadBinaryRule(ctx, in, ruleset->Rules[r])) return nullptr;
  }
  // Counted only once the whole ruleset has been read.
  ++ctx.file.rulesets_read;
  return ruleset;
}

}  // namespace classifier_format

using namespace classifier_format;

// Call this after the last classifier has been read; any earlier and it would take classifier
// bytes for the sample fields. A file that is closed, being written or in text form has nothing to
// read here, which counts as success.
bool ReadSampleBytes(const ClassifierFileContext& ctx) {
  ClassifierFileState& file = ctx.file;
  if (!file.IsOpen() || file.writing || !file.binary) return true;
  BinaryReader in(ctx);
  // A file may end right after its last classifier; the sample options then keep their values.
  if (in.Remaining() == 0) return true;
  float fraction = 0;
  int seed = 0;
  // Both fields are read before either is stored, so a cut-off pair changes no option.
  if (!in.Float(fraction) || !in.Int(seed)) return false;
  ctx.options.SampleFraction = fraction;
  ctx.options.SampleSeed = seed;
  return true;
}

}  // namespace trevik
