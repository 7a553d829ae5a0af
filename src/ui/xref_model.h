// Cross-reference without its windows: choosing and reading the case file,
// the classifier text with its leaf and rule items, the cases that reach a
// leaf or fire a rule, the selections and clicks, and the export text.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "classifier_file/load_classifier.h"
#include "run/job_state.h"

namespace trevik {

// --- Starting ---------------------------------------------------------------

// The case files cross-reference can use; 0 is none.
enum XRefFile { XRefNoFile = 0, XRefDataFile = 1, XRefTestFile = 2, XRefCasesFile = 3 };
// ".data", ".test", ".cases" for 1 .. 3; "" otherwise.
const char* XRefExtension(int file);

// [1 .. 3]: whether each case file can be used; [0] unused.
using XRefAvailable = std::array<bool, 4>;

// What starting needs from the windows.
class XRefStartUi {
 public:
  virtual ~XRefStartUi() = default;
  // "No appropriate files found" under the caption "Error".
  virtual void ShowNoFiles() = 0;
  // LoadClassifier failed; its message (unless IncompatibleClassifier has shown it).
  virtual void ShowLoadFailure(const LoadResult& result) = 0;
  // A warning before going on (a names file newer than the classifier).
  virtual void ShowWarning(const std::string& text) = 0;
  // The chosen case file could not be opened after all.
  virtual void ShowCannotOpen(const std::string& file_name) = 0;
  // The file dialog over `available` with `file_choice` checked: the file
  // chosen, or 0 when cancelled.
  virtual int ChooseFile(const XRefAvailable& available, int file_choice) = 0;
  // The wait cursor and "Reading data" while the cases are read.
  virtual void ShowReading(bool reading) = 0;
  // Memory ran out while loading or reading.
  virtual void ShowOutOfMemory() = 0;
};

// Which of FileStem.data, .test and .cases can be opened for reading.
XRefAvailable TestXRefFiles(JobState& job);
// A classifier trained on a sample: ".test" then means the hold-out part of
// FileStem.data, which needs FileStem.data; without it the sample is dropped.
void AllowHoldOut(XRefAvailable& available, ConstructionOptions& options);
// The file to offer first: `file_choice` when usable, else ".data", else the
// first usable of ".test" and ".cases"; 0 when none is.
int FirstXRefChoice(int file_choice, const XRefAvailable& available);
int AvailableCount(const XRefAvailable& available);

// The X-Reference command on `job` (folder, file stem and the user's options
// set): keeps ignored texts, loads the classifier, lets the user choose the
// case file when more than one can be used and reads it. True when the cases
// are read; `file_choice` is remembered from one use to the next (0 after
// a cancelled choice). On false `job` has been released.
bool StartCrossReference(JobState& job, int& file_choice, XRefStartUi& ui);
// Reads case file `file` (1 .. 3) for a loaded classifier; false when it
// cannot be opened. `user_fraction` is the SampleFraction to put back.
bool ReadXRefCases(JobState& job, int file, float user_fraction, XRefStartUi& ui);
// Frees the cases, the trials, the costs, the classification tables and
// the names data, and stops keeping ignored texts.
void ReleaseCrossReference(JobState& job);

// --- Following a case through a tree -----------------------------------------

// The one branch case `c` follows at test node `node`, or 0 when it follows
// no single branch (unknown value, inside a soft zone, or a leaf). A subset
// test gives forks + 1 for a value that no branch takes.
int CaseBranch(const Problem& problem, const TreeNode& node, const AttValue* c);

// A leaf's place: the trial whose tree holds it and the branch taken at
// each depth from the root.
struct LeafPath {
  int trial = -1;
  std::vector<int> branches;
};
// Searches the trees of trials 0 .. trials - 1 in order, branches in order;
// trial -1 when no tree holds `leaf`.
LeafPath FindLeafPath(const Classifiers& classifiers, int trials, const TreeNode* leaf);
// Whether case `c` reaches the end of `path` from `root`: at each test it
// takes the path's branch, or takes no single branch there while the path's
// branch held more than 0.1 training cases.
bool CaseFollowsPath(const Problem& problem, const TreeNode& root, const LeafPath& path, const AttValue* c);

// --- The classifier pane's lines ----------------------------------------------

// A leaf whose text ends a line, or a rule whose heading a line is.
struct XRefItem {
  const TreeNode* leaf = nullptr;
  const Rule* rule = nullptr;
  bool empty() const { return leaf == nullptr && rule == nullptr; }
  bool operator==(const XRefItem& other) const { return leaf == other.leaf && rule == other.rule; }
};

struct ClassLine {
  std::string text;
  XRefItem item;
};

// Four-character indentation units at the start of a line, then single
// blanks. ":1  " stands for ":   " on the first continuation line of a
// wrapped value list.
enum class IndentUnit { Blank4, Bar, FirstContinuation, Fork, Blank };
struct IndentedLine {
  std::vector<IndentUnit> units;
  size_t text_start = 0;  // where the text proper begins
};
IndentedLine SplitIndentation(std::string_view text);

enum class LineColour { Black, Grey, Green };
// A line that ends in "," (a value list going on) takes the colour of the
// line that ends the list; " ..." (a branch not followed) is grey; ":-" (a
// trial heading) green.
LineColour ClassLineColour(const std::vector<ClassLine>& lines, int i);

// Width in pixels of a line as the pane lays it out: each run of four
// leading blanks is four character widths, the rest its text width.
int ClassLineWidth(std::string_view text, int char_width,
                   const std::function<int(std::string_view)>& text_width);

// --- Layout and scrolling ---------------------------------------------------

// The largest first visible line (or column) of a view; never below 0.
int VerticalScrollMaximum(int line_count, int client_height, int line_height);
int HorizontalScrollMaximum(int content_width, int client_width, int char_width);
// Digits of the case column without labels: max(5, log10(case_count) + 2).
int CaseDigits(int case_count);

struct XRefRect {
  int x = 0, y = 0, width = 0, height = 0;
};
struct XRefLayout {
  int case_column_width = 0;  // pixels
  int case_pane_width = 0;
  XRefRect class_pane, case_pane, save, reset;
};
// The window's layout for a W x H client area; `widest_label` is the widest
// case label in pixels (used only with a label attribute).
XRefLayout LayOutXRef(int width, int height, int char_width, int ascent, bool labelled, int widest_label,
                      int case_count, int widest_class);
// The narrowest client area that leaves the classifier pane beside a case
// pane `case_pane_width` wide a width of XRefClassPaneMinimum characters.
inline constexpr int XRefClassPaneMinimum = 24;
int XRefMinimumWidth(int case_pane_width, int char_width);

// --- The case window ----------------------------------------------------------

// The text of attribute a's value in case c.
std::string CaseValueText(const Problem& problem, const AttValue* c, int a);
// The text whose width stands for attribute a's values in the case window.
std::string CaseValueSample(const Problem& problem, const AttValue* c, int a);
// "    Predicted class: %s".
std::string PredictedClassText(const Problem& problem, int predicted);

// --- The open cross-reference -------------------------------------------------

// The loaded classifier and cases with both panes' contents and the
// selections. Owns the job state and releases it when destroyed.
class XRefModel {
 public:
  // `job` holds a loaded classifier and the cases read; every case is
  // classified here, once and in file order, and the result kept: boosted
  // ties draw random numbers, so classifying again could change a mark.
  explicit XRefModel(std::unique_ptr<JobState> job);
  ~XRefModel();
  XRefModel(const XRefModel&) = delete;
  XRefModel& operator=(const XRefModel&) = delete;

  JobState& job() { return *job_; }
  const Problem& problem() const { return job_->problem; }
  int CaseCount() const { return job_->problem.CaseCount; }
  int Predicted(int case_no) const { return predicted_[case_no]; }
  bool Misclassified(int case_no) const;
  // How the case pane marks a case: a case of unknown class (kept from
  // FileStem.cases) is neither right nor wrong.
  enum class Mark { Right, Wrong, UnknownClass };
  Mark CaseMark(int case_no) const;

  const std::vector<ClassLine>& class_lines() const { return class_lines_; }
  const std::vector<int>& case_list() const { return case_list_; }
  XRefItem selected_item() const { return selected_item_; }
  int selected_line() const { return selected_line_; }
  int filter_case() const { return filter_case_; }  // -1 for none
  int selected_case_row() const { return selected_case_row_; }
  // The trial and path of the selected leaf as found by the last
  // RecomputeCaseList (trial -1 without a leaf).
  const LeafPath& selected_path() const { return selected_path_; }

  // The classifier text for the current FilterCase.
  void RebuildClassLines();
  // The cases that match SelectedItem, all of them without one.
  void RecomputeCaseList();

  // A click on classifier line `line`: the item of that line, else of the
  // nearest line above with one (line 0 not looked at), else below. False
  // when nothing was selected.
  bool ClickClassLine(int line);
  // A click right of the mark of case row `row`: that case becomes the
  // FilterCase. False outside the list.
  bool ClickCaseRow(int row);
  // The case of row `row`, -1 outside the list.
  int CaseAtRow(int row) const;
  void Reset();

  // The case column of the export in characters: the longest label with a
  // label attribute, otherwise the digit count of the layout.
  int CaseTextWidth() const;
  // The longest class name in characters.
  int ClassNameLength() const;
  // The export: the classifier lines, a rule, and the case list.
  std::string ExportText() const;
  // "%s-xref.txt" from FileStem.
  std::string ExportFileName() const { return job_->file_stem + "-xref.txt"; }

 private:
  void AddLine(std::string text, XRefItem item = {});
  void AddRuleLines(const Rule& rule);

  std::unique_ptr<JobState> job_;
  std::vector<int> predicted_;  // [case number] the class ClassifyCase gave
  std::vector<ClassLine> class_lines_;
  std::vector<int> case_list_;
  XRefItem selected_item_;
  int selected_line_ = -1;
  int filter_case_ = -1;
  int selected_case_row_ = -1;
  LeafPath selected_path_;
};

}  // namespace trevik
