/*
 * Turns a tree or a ruleset into lines of keyword="value" properties. Each save function first
 * opens the output, and the header goes out as part of that opening, before any node or rule. The
 * line builders only fill strings; WriteText alone decides whether text goes to the in-memory map
 * or to the temporary file, using the state that OpenForWriting set in ctx.file. Nothing here
 * closes the output, so temp_path and final_path stay in that state for the step that does.
 */
#include "classifier_file/text_writer.h"

#include <cerrno>
#include <vector>

#include "classifier_file/format_support.h"
#include "model/release.h"
#include "platform/files.h"

namespace trevik {
namespace classifier_format {
namespace {

// Separates properties with one space but puts none at the start of a line, so callers can add
// optional properties in sequence without tracking which came first.
void StartProperty(std::string& line) {
  if (!line.empty()) line += ' ';
}

void AddQuoted(std::string& line, const char* keyword, const std::string& text) {
  StartProperty(line);
  WriteQuoted(line, std::string(keyword) + "=", text);
}

// elts="a","b",... : the names of the values in the set, in value order.
void AddValueNames(std::string& line, const Attribute& attribute, const ValueSet& set) {
  // With values a, b, c and a set holding 1 and 3, the result is elts="a","c". An empty set still
  // leaves a bare elts= on the line.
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
  // Month and day are printed digit by digit to keep two places: month 7 gives 0 and 7, so "07",
  // and month 12 gives "12".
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
    // The names listed below start at value 2, so an attribute with fewer than two values would
    // have nothing to list and gets no line.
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
  // A node that no cases reached has no freq property at all, rather than a list of zeros.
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
    // The three bounds are written only when high lies above the cut; when they are left out, the
    // cut stands alone on the line.
    if (node.high > node.cut) {
      AddQuoted(line, "low", FormatNumber("%.9g", node.low));
      AddQuoted(line, "mid", FormatNumber("%.9g", node.mid));
      AddQuoted(line, "high", FormatNumber("%.9g", node.high));
    }
  } else if (node.type == SubsetTest) {
    // The elts= keyword repeats once per branch, from 1 to forks, so only its position ties a set
    // to its branch.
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
      // Outcome 1 is not a comparison, so it is written as "N/A" without a cut. Outcome 2 becomes
      // "<" and any other becomes ">".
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

}  // namespace

void WriteText(ClassifierFileState& file, const std::string& text) {
  // In memory, text is appended under the current extension, so file.extension must already be set
  // when this is called.
  if (file.memory != nullptr && file.writing) {
    (*file.memory)[file.extension] += text;
    return;
  }
  if (file.out == nullptr) return;
  // Only the first failure's errno is kept, because later writes may fail for a secondary reason.
  // The caller isn't told; it has to look at write_failed.
  if (std::fwrite(text.data(), 1, text.size(), file.out) != text.size() && !file.write_failed) {
    file.write_failed = true;
    file.write_error = errno;
  }
}

bool OpenForWriting(const ClassifierFileContext& ctx, const std::string& extension) {
  ClassifierFileState& file = ctx.file;
  const std::string final_path = ctx.OutputPath(extension);
  if (file.memory != nullptr) {
    file.extension = extension;
    file.writing = true;
    (*file.memory)[extension].clear();
    WriteHeader(ctx);
    return true;
  }
  std::string temp_path;
  const int fd = CreateTemporaryBeside(final_path, temp_path);
  std::FILE* out = fd >= 0 ? StreamOnDescriptor(fd, "wb") : nullptr;
  if (out == nullptr) {
    // errno is saved before the removal below, which can overwrite it, so the message gives the
    // cause of the failed open.
    const int error_number = errno;
    if (fd >= 0) RemoveFile(temp_path);
    ctx.errors.ReportError(ErrorCode::CannotOpenFile, "", " for writing: " + CreateFailureText(error_number));
    return false;
  }
  // These fields must be filled before WriteHeader, since WriteText finds its destination through
  // them.
  file.extension = extension;
  file.writing = true;
  file.out = out;
  file.temp_path = temp_path;
  file.final_path = final_path;
  WriteHeader(ctx);
  return true;
}

}  // namespace classifier_format

using namespace classifier_format;

void SaveTree(const ClassifierFileContext& ctx, const TreeNode& tree, const std::string& extension) {
  if (!OpenClassifierFile(ctx, extension, true)) return;
  // Preorder with an explicit stack: a node, then its branches in order.
  struct Pending {
    // Points into the caller's tree, which must stay unchanged until the walk ends.
    const TreeNode* node;
    int next_branch;
  };
  ClassifierFileState& file = ctx.file;
  WriteText(file, NodeLine(ctx, tree));
  std::vector<Pending> stack;
  if (!tree.IsLeaf()) stack.push_back({&tree, 1});
  while (!stack.empty()) {
    Pending& top = stack.back();
    // Branches count from 1, so a node is finished once next_branch passes forks. For a root whose
    // branch A has leaves A1 and A2 and whose second branch is leaf B, the lines come out as root,
    // A, A1, A2, B.
    if (top.next_branch > top.node->forks) {
      stack.pop_back();
      continue;
    }
    // next_branch advances before the push below, which may reallocate the stack and leave top
    // dangling; branch refers to the tree itself and stays valid.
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
    // The one string is reused for each rule and must be emptied, or the previous rule's
    // properties would run into this one. With Cover 8, Correct 7 and Prior 0.4, the lift is 8 /
    // (10 * 0.4), written as "2".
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

}  // namespace trevik
