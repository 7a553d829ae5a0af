/*
 * Renders a tree as indented text through a TreeTextOutput, so one walk serves different
 * destinations. TreePrinter::WriteTree sets the subtree heights, then WriteNode and WriteBranch
 * call each other down the tree. A node too wide for its depth becomes a [Sn] mark and is queued,
 * and the queue is printed after the main tree. The heights choose the order of branches and also
 * record which are already printed, so printing overwrites them and they must be set afresh before
 * each print.
 */
#include "run/tree_text.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <utility>

#include "model/value_text.h"
#include "run/job_state.h"

namespace trevik {

namespace {

// Lines are cut into subtrees when they would pass this column.
constexpr int LineWidth = 80;
// Height given to a printed branch so that it is not chosen again.
constexpr float PrintedHeight = 1e10f;

// Declared apart from the definition because GCC does not take the attribute on a definition in
// this place.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  char buffer[64];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  // vsnprintf returns the length it wanted, which can exceed the buffer, so longer text is cut to
  // 63 characters; a negative result gives an empty string.
  return n < 0 ? std::string()
               : std::string(buffer, std::min<size_t>(static_cast<size_t>(n), sizeof buffer - 1));
}

int Length(const std::string& text) { return static_cast<int>(text.size()); }

// Value numbers come from the tree or a classifier file; a number outside
// the attribute's list names nothing.
const std::string& ValueName(const Attribute& att, int v) {
  // Static because a reference to it is returned and must outlive the call.
  static const std::string NoName;
  return v >= 0 && v < static_cast<int>(att.value_names.size()) ? att.value_names[v] : NoName;
}

// Counts are shown to one decimal place. 10 x a float is a float product;
// the error count is a double local, so its product is a double.
double OneDecimal(float x) { return RoundHalfAway(10 * x) / 10; }
double OneDecimal(double x) { return RoundHalfAway(10 * x) / 10; }

// Errors at a leaf: a double local holding a float difference.
double LeafErrors(const TreeNode& leaf) { return leaf.case_weight - leaf.freq[leaf.node_class]; }

// Estimated width of a printed count.
int CountWidth(double x) { return x < 10 ? 3 : static_cast<int>(std::log10(x - 1) + 3); }

// Fixed estimates, not measured text. A soft label holds two values and the three characters of "
// (" and ")": 2 x 10 + 3 = 23 for a date.
int ThresholdLabelWidth(const Attribute& att, bool soft) {
  if (att.status & StatusTimestamp) return soft ? 41 : 19;
  if (att.status & StatusDate) return soft ? 23 : 10;
  if (att.status & StatusTime) return soft ? 19 : 8;
  return soft ? 11 : 4;
}

}  // namespace

std::string LeafCounts(const TreeNode& leaf) {
  std::string text = Format("(%.8g", OneDecimal(leaf.case_weight));
  // A smaller weight is shown as 0, so no error part follows it.
  if (leaf.case_weight >= 0.05) {
    const double errors = LeafErrors(leaf);
    // Tested before rounding: 0.05 is shown as "/0.1", while anything less would read "/0".
    if (errors >= 0.05) text += Format("/%.8g", OneDecimal(errors));
  }
  return text + ")";
}

std::string LeafText(const Problem& problem, const TreeNode& leaf) {
  return " " + problem.ClassName(leaf.node_class) + " " + LeafCounts(leaf);
}

std::vector<int> SubsetValues(const Attribute& att, const TreeNode& node, int v) {
  std::vector<int> values;
  // Only the upper end is checked, so v must not be negative.
  if (v >= static_cast<int>(node.elts.size())) return values;
  for (int value = 1; value <= att.value_count; ++value) {
    if (InSet(node.elts[v], value)) values.push_back(value);
  }
  return values;
}

std::string BranchTestText(const Problem& problem, const TreeNode& node, int v) {
  const Attribute& att = problem.attributes[node.att];
  switch (node.type) {
    case ValueTest:
      return "= " + ValueName(att, v);
    case ThresholdTest:
      if (v == 1) return "= N/A";
      // Equal bounds mean a hard threshold. With unequal ones, branch 2 shows the low bound and
      // branch 3 the high one, each followed by the midpoint.
      if (node.low != node.high) {
        const float bound = v == 2 ? node.low : node.high;
        return std::string(v == 2 ? "<= " : ">= ") + FormatValue(bound, problem, node.att) + " (" +
               FormatValue(node.mid, problem, node.att) + ")";
      }
      return std::string(v == 2 ? "<= " : "> ") + FormatValue(node.cut, problem, node.att);
    case SubsetTest: {
      const std::vector<int> values = SubsetValues(att, node, v);
      if (values.empty()) return "";
      if (values.size() == 1) return "= " + ValueName(att, values[0]);
      // Only the two ends are named, so the text describes the set exactly only when its values
      // are consecutive.
      if (att.status & StatusOrdered) {
        return "in [" + ValueName(att, values.front()) + "-" + ValueName(att, values.back()) + "]";
      }
      std::string text = "in {";
      for (size_t i = 0; i < values.size(); ++i) text += (i > 0 ? ", " : "") + ValueName(att, values[i]);
      return text + "}";
    }
    default:
      return "";
  }
}

void SetSubtreeHeights(TreeNode& root) {
  // An explicit stack: a grown tree can be as deep as it has cases.
  std::vector<std::pair<TreeNode*, int>> stack;  // node, next branch to visit
  stack.emplace_back(&root, 1);
  while (!stack.empty()) {
    auto& [node, next] = stack.back();
    if (!node->IsLeaf() && next <= node->forks) {
      // The branch counter is advanced before the push below: emplace_back may move the stack's
      // storage, after which `node` and `next` must not be used.
      TreeNode* child = node->branches[next++].get();
      stack.emplace_back(child, 1);
      continue;
    }
    // Reached once all branches have been visited, so their heights are final. A test over two
    // leaves gets 1 + 1 = 2.
    float highest = 0;
    if (!node->IsLeaf()) {
      for (int v = 1; v <= node->forks; ++v) highest = std::max(highest, node->branches[v]->subtree_height);
    }
    node->subtree_height = 1 + highest;
    stack.pop_back();
  }
}

// For example, a five-letter attribute with a hard numeric threshold (4) and a six-letter class (6
// + 6) gives 5 + 4 + 16 = 25.
int TreeTextWidth(const Problem& problem, const TreeNode& node) {
  const Attribute& att = problem.attributes[node.att];
  int widest = 0;
  for (int v = 1; v <= node.forks; ++v) {
    int label = 0;
    switch (node.type) {
      case ValueTest:
        label = Length(ValueName(att, v)) + 1;
        break;
      case ThresholdTest:
        label = ThresholdLabelWidth(att, node.low != node.high);
        break;
      case SubsetTest:
        // Only the longest single value counts, since WriteValueList can wrap the list.
        for (int value : SubsetValues(att, node, v))
          label = std::max(label, Length(ValueName(att, value)) + 6);
        break;
    }
    const TreeNode& branch = *node.branches[v];
    int leaf = 0;
    // A nearly empty branch 1 adds no leaf text, as WriteNode leaves such a branch out.
    if (branch.IsLeaf() && (v > 1 || branch.case_weight > 0.01)) {
      leaf = Length(problem.ClassName(branch.node_class)) + 6;
    }
    widest = std::max(widest, label + leaf);
  }
  return Length(att.name) + 4 + widest;
}

bool TreePrinter::LastBranch(int level) const {
  return level < static_cast<int>(last_branch_.size()) && last_branch_[level];
}

void TreePrinter::SetLastBranch(int level, bool last) {
  if (level >= static_cast<int>(last_branch_.size())) last_branch_.resize(level + 1, false);
  last_branch_[level] = last;
}

void TreePrinter::WriteTree(TreeNode& tree, const std::string* title) {
  SetSubtreeHeights(tree);
  subtree_list_.clear();
  last_branch_.clear();
  if (title != nullptr) {
    out_.NewLine();
    out_.Text(*title);
    out_.NewLine();
  }
  WriteNode(tree, 0);
  out_.NewLine();
  // The list grows while its members are printed.
  for (size_t i = 0; i < subtree_list_.size(); ++i) {
    // The pointer is copied out first because WriteNode may append to the list and move its
    // storage.
    TreeNode* subtree = subtree_list_[i];
    out_.NewLine();
    out_.Text(Format("SubTree [S%d]", static_cast<int>(i + 1)));
    out_.NewLine();
    // Depth 0 exempts the node from the width test; otherwise it could be cut off again instead of
    // printed.
    WriteNode(*subtree, 0);
    out_.NewLine();
  }
}

void TreePrinter::WriteNode(TreeNode& node, int depth) {
  if (node.IsLeaf()) {
    out_.LeafText(node, LeafText(problem_, node));
    return;
  }
  // Each level takes four columns: a width of 70 fits at depth 2 (78) but is cut off at depth 3
  // (82).
  if (depth > 0 && TreeTextWidth(problem_, node) + 4 * depth > LineWidth) {
    subtree_list_.push_back(&node);
    out_.Text(Format(" [S%d]", static_cast<int>(subtree_list_.size())));
    return;
  }
  if (node.forks < 1) return;
  // An N/A branch that (almost) no case reached is left out.
  const int first = node.branches[1]->case_weight < 0.01 ? 2 : 1;
  const int count = node.forks - first + 1;
  for (int k = 0; k < count; ++k) {
    // Empty leaves first (the last of them wins), then by ascending height;
    // equal heights go to the lower branch number.
    int candidate = first;
    // Branch 1 takes part only as the starting candidate, so it stays out when `first` is 2.
    // Heights 3, 1, 2 print as branches 2, 3, 1.
    for (int j = 2; j <= node.forks; ++j) {
      const TreeNode& branch = *node.branches[j];
      if (branch.subtree_height < node.branches[candidate]->subtree_height ||
          (branch.IsLeaf() && branch.subtree_height == 1 && branch.case_weight == 0)) {
        candidate = j;
      }
    }
    // Set before the branch is written, because the indentation of everything below it reads this
    // flag.
    SetLastBranch(depth + 1, k == count - 1);
    WriteBranch(depth, node, candidate, k == 0);
    // Also stops an empty leaf from winning again, since its height is no longer 1.
    node.branches[candidate]->subtree_height = PrintedHeight;
  }
}

void TreePrinter::WriteIndent(int depth, bool first_branch) {
  out_.NewLine();
  for (int level = 1; level <= depth; ++level) {
    if (level == depth && first_branch) {
      out_.Text(":...");
    } else {
      // The vertical rule stops below a node's last branch, where no sibling is left to connect
      // to.
      out_.Text(LastBranch(level) ? "    " : ":   ");
    }
  }
}

void TreePrinter::WriteBranch(int depth, TreeNode& node, int v, bool first_branch) {
  const Attribute& att = problem_.attributes[node.att];
  if (node.type == SubsetTest) {
    const std::vector<int> values = SubsetValues(att, node, v);
    // A branch that takes no value has no line and nothing below it.
    if (values.empty()) return;
    WriteIndent(depth, first_branch);
    // Only these lists can need wrapping; a single value or an ordered range fits the one-line
    // form.
    if (values.size() > 1 && !(att.status & StatusOrdered)) {
      WriteValueList(depth, node, v, values);
    } else {
      out_.Text(att.name + " " + BranchTestText(problem_, node, v) + ":");
    }
  } else if (node.type == ValueTest || node.type == ThresholdTest) {
    WriteIndent(depth, first_branch);
    out_.Text(att.name + " " + BranchTestText(problem_, node, v) + ":");
  }
  if (!out_.ExpandsBranch(node, v)) {
    out_.Text(" ...");
    return;
  }
  WriteNode(*node.branches[v], depth + 1);
}

void TreePrinter::WriteValueList(int depth, const TreeNode& node, int v, const std::vector<int>& values) {
  const Attribute& att = problem_.attributes[node.att];
  const TreeNode& branch = *node.branches[v];
  // At depth 1 with a five-letter name this is 4 + 5 + 5 = 14.
  const int start = 4 * depth + Length(att.name) + 5;  // just after the opening brace
  int column = start;
  bool first_continuation = true;
  out_.Text(att.name + " in {");
  const size_t last = values.size() - 1;
  for (size_t i = 0; i < values.size(); ++i) {
    const std::string& name = ValueName(att, values[i]);
    if (i > 0) {
      // The last value keeps room for the leaf text that follows it.
      int extra = 1;
      if (i == last && branch.IsLeaf()) {
        const double errors = LeafErrors(branch);
        extra = Length(problem_.ClassName(branch.node_class)) + CountWidth(branch.case_weight) +
                (errors < 0.05 ? 0 : CountWidth(errors) + 1) + 5;
      }
      // At column 70 with one column kept free, an eight-letter name still fits (80) and a
      // nine-letter one wraps. The first value is never wrapped.
      if (column + Length(name) + extra + 1 > LineWidth) {
        WriteIndent(depth, false);
        // Nothing more is printed under this node, so no rule has to run past the continuation
        // line.
        if (LastBranch(depth + 1) && branch.IsLeaf()) {
          out_.Text("    ");
        } else {
          out_.Text(out_.ContinuationUnit(first_continuation));
          first_continuation = false;
        }
        // With the four-column unit before it, this padding brings the text back to `start`.
        out_.Text(std::string(att.name.size() + 1, ' '));
        column = start;
      }
    }
    out_.Text(name + (i == last ? "}" : ","));
    column += Length(name) + 1;
  }
  out_.Text(":");
}

// The tree is not const because printing overwrites its subtree heights.
void WriteTree(JobState& job, TreeNode& tree, const std::string& title) {
  ReportTreeOutput out(job.report);
  TreePrinter printer(job.problem, out);
  printer.WriteTree(tree, &title);
}

}  // namespace trevik
