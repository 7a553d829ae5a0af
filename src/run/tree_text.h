// A decision tree as indented text: one branch test per line with its leaf
// on the same line, wide parts cut off into numbered subtrees printed below
// the main tree. The report and the cross-reference pane share the printer.
#pragma once

#include <string>
#include <vector>

#include "model/problem.h"
#include "model/report.h"
#include "tree/tree_node.h"

namespace trevik {

struct JobState;

// Where the printer's text goes. The report takes the text as it comes; the
// cross-reference pane splits it into lines and overrides the hooks.
class TreeTextOutput {
 public:
  virtual ~TreeTextOutput() = default;
  // Text without line breaks, appended to the current line.
  virtual void Text(const std::string& text) = 0;
  // Ends the current line.
  virtual void NewLine() = 0;
  // The text of a leaf (" class (n/e)"), which ends the current line.
  virtual void LeafText(const TreeNode& leaf, const std::string& text) {
    (void)leaf;
    Text(text);
  }
  // The unit after the indentation on a continuation line of a wrapped value
  // list; not asked for when the list's branch is the last one printed and
  // ends in a leaf (the unit is then four blanks).
  virtual std::string ContinuationUnit(bool first_continuation_line) {
    (void)first_continuation_line;
    return ":   ";
  }
  // False to end branch `branch` of `node` after its test text with " ..."
  // and print nothing below it.
  virtual bool ExpandsBranch(const TreeNode& node, int branch) {
    (void)node;
    (void)branch;
    return true;
  }
};

// Writes everything into the open report.
class ReportTreeOutput : public TreeTextOutput {
 public:
  explicit ReportTreeOutput(Report& report) : report_(report) {}
  void Text(const std::string& text) override { report_.Write(text); }
  void NewLine() override { report_.Write("\n"); }

 private:
  Report& report_;
};

// The printer's working state for one tree. Printing marks every printed
// branch with height 1e10 in `subtree_height`, so heights are recomputed
// before each tree.
class TreePrinter {
 public:
  TreePrinter(const Problem& problem, TreeTextOutput& out) : problem_(problem), out_(out) {}

  // The title line (when `title` is not null), the main tree and then every
  // subtree cut off from it, in the order met.
  void WriteTree(TreeNode& tree, const std::string* title);
  // Prints one node whose test line (if any) has been written; depth 0 is
  // the root of the main tree or of a subtree.
  void WriteNode(TreeNode& node, int depth);
  // The test line of branch v of `node`, then the node it leads to.
  void WriteBranch(int depth, TreeNode& node, int v, bool first_branch);
  // A new line and the indentation units for `depth`.
  void WriteIndent(int depth, bool first_branch);

  // Nodes cut off as subtrees, numbered from 1 in list order.
  const std::vector<TreeNode*>& subtree_list() const { return subtree_list_; }

 private:
  bool LastBranch(int level) const;
  void SetLastBranch(int level, bool last);
  void WriteValueList(int depth, const TreeNode& node, int v, const std::vector<int>& values);

  const Problem& problem_;
  TreeTextOutput& out_;
  std::vector<TreeNode*> subtree_list_;
  // [level]: the branch printed at depth level - 1 is the last of its node.
  // Grows with the depth reached.
  std::vector<bool> last_branch_;
};

// "(n/e)": a leaf's case count and, when at least 0.05, its errors, each to
// one decimal place; "(24.5/1.2)", "(3)".
std::string LeafCounts(const TreeNode& leaf);
// " class (n/e)": the text that ends a leaf's line.
std::string LeafText(const Problem& problem, const TreeNode& leaf);
// The values in branch v's set of a subset test, in value order.
std::vector<int> SubsetValues(const Attribute& att, const TreeNode& node, int v);
// The test of branch v of a test node as it follows the attribute's name in
// the tree text, without the colon: "= N/A", "<= 2.45", "> 2.45", for a soft
// threshold "<= 2.3 (2.45)" and ">= 2.6 (2.45)", "= red", "in [low-high]"
// for an ordered subset; other subsets as "in {a, b}" (the tree text wraps
// those lists itself); "" for a subset branch that takes no value.
std::string BranchTestText(const Problem& problem, const TreeNode& node, int v);

// Prints `tree` into the job's report under `title`.
void WriteTree(JobState& job, TreeNode& tree, const std::string& title);
// subtree_height of every node from `node` down: 1 for a leaf, otherwise 1 +
// the largest height of its branches.
void SetSubtreeHeights(TreeNode& node);
// Estimated width of the widest line printing the branches of test node
// `node` would produce, indentation not counted.
int TreeTextWidth(const Problem& problem, const TreeNode& node);

}  // namespace trevik
