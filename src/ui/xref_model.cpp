/*
 * Starts a cross-reference between a classifier and a case file, and keeps the contents of its two
 * linked panes. StartCrossReference loads the classifier and has ReadXRefCases fill the job; an
 * XRefModel built on such a job classifies the cases and makes the classifier lines and the case
 * list. The link runs both ways: a clicked line gives a leaf or rule that RecomputeCaseList
 * matches against the cases, and a clicked case becomes the filter for RebuildClassLines.
 * CaseBranch decides tree branches in both directions. Lines hold raw pointers into the job's
 * classifiers, so they end with ReleaseCrossReference.
 */
#include "ui/xref_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <utility>

#include "input/case_reader.h"
#include "input/item_reader.h"
#include "model/value_text.h"
#include "platform/files.h"
#include "rules/ruleset_text.h"
#include "run/tree_text.h"
#include "tree/classify.h"

namespace trevik {
namespace {

const std::string& ValueName(const Attribute& att, int v) {
  // Static, because the function returns a reference that must outlive the call when `v` is out of
  // range.
  static const std::string NoName;
  return v >= 0 && v < static_cast<int>(att.value_names.size()) ? att.value_names[v] : NoName;
}

const std::string& ClassNameOf(const Problem& problem, int c) {
  static const std::string NoName;
  const std::vector<std::string>& names = problem.ClassNames();
  return c >= 0 && c < static_cast<int>(names.size()) ? names[c] : NoName;
}

// "%-*s": `text` left-justified in `width` characters, never cut.
std::string PadRight(const std::string& text, int width) {
  std::string out = text;
  // The test also keeps the unsigned subtraction from wrapping when `text` is longer than `width`.
  if (static_cast<int>(out.size()) < width) out.append(static_cast<size_t>(width) - out.size(), ' ');
  return out;
}

bool CanRead(const std::string& path) { return IsReadableFile(path); }

// The window side of reading: the wait cursor and stage text go away on
// every way out.
class ReadingShown {
 public:
  explicit ReadingShown(XRefStartUi& ui) : ui_(ui) { ui_.ShowReading(true); }
  ~ReadingShown() { ui_.ShowReading(false); }

 private:
  XRefStartUi& ui_;
};

// The tree printer's text as pane lines: every line break of the report
// layout ends a line, a leaf's text gives its line the leaf as item, the
// first continuation of a value list is marked, and with a FilterCase the
// branches the case does not take end in " ...".
class ClassLinesOutput : public TreeTextOutput {
 public:
  ClassLinesOutput(std::vector<ClassLine>& lines, const Problem& problem, const AttValue* filter)
      : lines_(lines), problem_(problem), filter_(filter) {}

  void Text(const std::string& text) override { Current().text += text; }
  void NewLine() override {
    // Opens a line if none is open, so two breaks in a row give an empty line instead of being
    // merged.
    Current();
    open_ = false;
  }
  void LeafText(const TreeNode& leaf, const std::string& text) override {
    ClassLine& line = Current();
    line.text += text;
    line.item.leaf = &leaf;
  }
  std::string ContinuationUnit(bool first_continuation_line) override {
    return first_continuation_line ? ":1  " : ":   ";
  }
  bool ExpandsBranch(const TreeNode& node, int branch) override {
    if (filter_ == nullptr) return true;
    // 0 means no single branch, so all of them are printed. A subset value that no branch takes
    // gives forks + 1, which equals no branch number, so none is expanded.
    const int taken = CaseBranch(problem_, node, filter_);
    return taken == 0 || taken == branch;
  }

 private:
  ClassLine& Current() {
    // A line is added when something needs it, not at the break before it, so text ending in a
    // line break leaves no empty line behind. As open_ starts false, a new output object begins
    // its own line after those of earlier trials.
    if (!open_) {
      lines_.emplace_back();
      open_ = true;
    }
    return lines_.back();
  }

  std::vector<ClassLine>& lines_;
  const Problem& problem_;
  const AttValue* filter_;
  bool open_ = false;  // text goes to the last line until a line break
};

// The report text of one rule. The rule writer prints into the report, and
// cross-reference has none open, so it lends the writer one in memory.
std::string RuleReportText(JobState& job, const Rule& rule) {
  job.report.OpenInMemory();
  WriteRule(job.RuleTextOf(), rule);
  // Taken before Close, while the report in memory is still open.
  std::string text = job.report.memory();
  job.report.Close();
  return text;
}

}  // namespace

// --- Starting ------------------------------------------------------------------

const char* XRefExtension(int file) {
  switch (file) {
    case XRefDataFile:
      return ".data";
    case XRefTestFile:
      return ".test";
    case XRefCasesFile:
      return ".cases";
    default:
      return "";
  }
}

XRefAvailable TestXRefFiles(JobState& job) {
  // The braces make all four entries false; entry 0 stays so, and AvailableCount leaves it out.
  XRefAvailable available{};
  for (int file = XRefDataFile; file <= XRefCasesFile; ++file) {
    available[file] = CanRead(job.StemPath(XRefExtension(file)));
  }
  return available;
}

// Run after the classifier is loaded, since the load decides whether SampleFraction is nonzero
// here. With a sample and only ".data" present, entries 1 and 2 are both true afterwards, so
// AvailableCount gives 2 and the user is asked. With only ".test" present the fraction becomes 0,
// and ReadXRefCases then opens the real ".test" file.
void AllowHoldOut(XRefAvailable& available, ConstructionOptions& options) {
  if (options.SampleFraction == 0) return;
  if (available[XRefDataFile]) {
    available[XRefTestFile] = true;
  } else {
    options.SampleFraction = 0;
  }
}

int FirstXRefChoice(int file_choice, const XRefAvailable& available) {
  // The range is tested before the index: the remembered choice is 0 after a cancelled dialog, and
  // entry 0 is not a file.
  if (file_choice >= XRefDataFile && file_choice <= XRefCasesFile && available[file_choice])
    return file_choice;
  for (int file = XRefDataFile; file <= XRefCasesFile; ++file) {
    if (available[file]) return file;
  }
  return XRefNoFile;
}

int AvailableCount(const XRefAvailable& available) {
  return static_cast<int>(std::count(available.begin() + 1, available.end(), true));
}

// Used when starting fails at any stage as well as by ~XRefModel, so the job may hold no
// classifier or cases yet. Leaf and rule pointers taken from the classifiers are invalid
// afterwards. The problem is replaced last, since FreeCases works on it.
void ReleaseCrossReference(JobState& job) {
  job.problem.FreeCases();
  job.classifiers = Classifiers{};
  job.costs = Costs{};
  job.classify = ClassifyState{};
  job.rule_classify = RuleClassifyState{};
  job.problem = Problem{};  // also stops keeping ignored texts
}

bool ReadXRefCases(JobState& job, int file, float user_fraction, XRefStartUi& ui) {
  InstallClassifyHooks(job.classify, job.rule_classify, nullptr);  // the standard walker and tester
  const bool training = file == XRefDataFile;
  std::string extension = XRefExtension(file);
  if (file == XRefCasesFile) {
    // A cases file is read whole, even for a classifier trained on a sample; the caller's fraction
    // comes back after the read.
    job.options.SampleFraction = 0;
  } else if (job.options.SampleFraction != 0 && file == XRefTestFile) {
    extension = ".data";  // the hold-out part of the sampled data
  }
  TextSource source;
  if (!source.OpenFile(job.StemPath(extension), &job.errors)) {
    // The failed open returns early, so the fraction has to be put back here too.
    job.options.SampleFraction = user_fraction;
    ui.ShowCannotOpen(job.file_stem + extension);
    return false;
  }
  {
    // Lives until the end of this block, so the wait display also goes away when ReadCases throws.
    ReadingShown reading(ui);
    if (job.options.SampleFraction != 0 && !training) {
      // The hold-out pass repeats the classifier's draws, and the second
      // generator starts afresh for every pass, so each cross-reference of
      // the hold-out part shows the same cases.
      job.DataRecordCount = CountRecords(source);
      job.holdout_random.Reset();
    }
    ReadCases(job.Reading(), source, training, file == XRefCasesFile);
    // Covers the normal end of reading. When ReadCases throws, this line is skipped and
    // StartCrossReference restores the fraction after its handlers.
    job.options.SampleFraction = user_fraction;
  }
  AllocateClassifyTables(job.classify, job.problem.ClassCount, job.options.Boost);
  return true;
}

bool StartCrossReference(JobState& job, int& file_choice, XRefStartUi& ui) {
  // Must be set before the names and cases are read, because CaseValueText later shows ignored
  // attributes by their kept texts.
  job.problem.keep_ignored_texts = true;
  XRefAvailable available = TestXRefFiles(job);
  if (AvailableCount(available) == 0) {
    ui.ShowNoFiles();
    ReleaseCrossReference(job);
    return false;
  }
  // Saved here because loading and choosing a file both work through the same option; each way out
  // below this point puts it back.
  const float user_fraction = job.options.SampleFraction;
  // No report: input errors are not shown.
  job.report.Close();
  job.errors.output = nullptr;
  // Cleared so that a nonzero fraction after LoadClassifier comes from the classifier and not from
  // the user's options.
  job.options.SampleFraction = 0;
  bool read = false;
  // A fatal error in the names or classifier file ends this activity with its
  // message, never the program.
  job.errors.fatal_ends_activity = true;
  try {
    const LoadResult loaded = LoadClassifier(job.ClassifierFile(), job.classifiers);
    // Limits the flag to the load. If the load throws, this line is skipped and the reset after
    // the handlers takes its place.
    job.errors.fatal_ends_activity = false;
    if (!loaded.loaded) {
      // An incompatible file has shown its own message (IncompatibleClassifier).
      if (loaded.failure != LoadFailure::BadClassifier) ui.ShowLoadFailure(loaded);
    } else {
      if (loaded.names_newer) ui.ShowWarning(NamesNewerText(job.file_stem, loaded.classifier_file));
      AllowHoldOut(available, job.options);
      file_choice = FirstXRefChoice(file_choice, available);
      // AllowHoldOut never lowers the count, so at least one file is left here. A single one is
      // taken without asking; a cancelled dialog gives 0, which skips reading and leads to the
      // release below.
      if (AvailableCount(available) > 1) file_choice = ui.ChooseFile(available, file_choice);
      if (file_choice != XRefNoFile) read = ReadXRefCases(job, file_choice, user_fraction, ui);
    }
  } catch (const std::bad_alloc&) {
    ui.ShowOutOfMemory();
  } catch (const JobEnded&) {
    // Exhausted memory or a file that cannot be read ends the activity; its
    // box is shown.
  }
  job.errors.fatal_ends_activity = false;
  job.options.SampleFraction = user_fraction;
  // Covers a failed load, a cancelled choice, a file that did not open and both exceptions, as
  // `read` is set by a completed ReadXRefCases alone.
  if (!read) ReleaseCrossReference(job);
  return read;
}

// --- Following a case through a tree ----------------------------------------------

int CaseBranch(const Problem& problem, const TreeNode& node, const AttValue* c) {
  if (node.IsLeaf()) return 0;
  const AttValue value = c[node.att];
  switch (node.type) {
    case ValueTest:
      // Branches are numbered like the attribute's values, so value 3 takes branch 3, and an
      // unknown value, numbered 0, takes no single branch.
      return ValueNumber(value);
    case ThresholdTest:
      if (IsUnknown(value)) return 0;
      // Tested before the comparisons, since "not applicable" is no number to compare; it has
      // branch 1 to itself. The class attribute is exempt, as in CaseValueText.
      if (IsNotApplicable(value) && node.att != problem.ClassAttribute) return 1;
      // With low 2.0 and high 3.0, a value of 1.5 takes branch 2, 3.5 takes branch 3, and 2.5
      // falls through to 0. When low equals high no value lies between them.
      if (value.continuous <= node.low) return 2;
      if (value.continuous >= node.high) return 3;
      return 0;  // inside the soft zone: both sides
    case SubsetTest: {
      const int v = ValueNumber(value);
      if (v == 0) return 0;
      for (int b = 1; b <= node.forks; ++b) {
        if (b < static_cast<int>(node.elts.size()) && InSet(node.elts[b], v)) return b;
      }
      // Not 0, so that callers can tell "no branch has this value" from "unknown": ExpandsBranch
      // then expands nothing, while CaseFollowsPath treats both alike.
      return node.forks + 1;
    }
    default:
      return 0;
  }
}

LeafPath FindLeafPath(const Classifiers& classifiers, int trials, const TreeNode* leaf) {
  LeafPath path;
  // The option may name more trials than there are pruned trees, so the smaller number bounds the
  // search.
  const int last = std::min(trials, static_cast<int>(classifiers.pruned.size()));
  for (int t = 0; t < last; ++t) {
    const TreeNode* root = classifiers.pruned[t].get();
    if (root == nullptr) continue;
    // Depth first without recursion: trees can be deep. Each entry holds a
    // node and the branch last entered below it.
    std::vector<std::pair<const TreeNode*, int>> stack{{root, 0}};
    while (!stack.empty()) {
      // These names refer to the entry inside the stack. The emplace_back below may move the
      // entries, so neither name may be used after it.
      auto& [node, branch] = stack.back();
      if (node == leaf) {
        path.trial = t;
        // The last entry is the leaf itself and has entered no branch, so it is left out. A leaf
        // reached by branch 2 and then branch 1 leaves the stack {root, 2}, {node, 1}, {leaf, 0}
        // and gives the path {2, 1}.
        for (size_t d = 0; d + 1 < stack.size(); ++d) path.branches.push_back(stack[d].second);
        return path;
      }
      if (node->IsLeaf() || branch >= node->forks) {
        stack.pop_back();
        continue;
      }
      // Advanced before the child is pushed, so that the search goes on with the next branch when
      // it comes back. Counting from 0, the first branch visited is 1.
      ++branch;
      const TreeNode* child = node->branches[branch].get();
      if (child != nullptr) stack.emplace_back(child, 0);
    }
  }
  return path;
}

bool CaseFollowsPath(const Problem& problem, const TreeNode& root, const LeafPath& path, const AttValue* c) {
  // An empty path skips the loop and returns true, so in a tree that is a single leaf every case
  // reaches it.
  const TreeNode* node = &root;
  for (int branch : path.branches) {
    if (node->IsLeaf() || branch < 1 || branch > node->forks) return false;
    const TreeNode* next = node->branches[branch].get();
    if (next == nullptr) return false;
    const int taken = CaseBranch(problem, *node, c);
    // Both 0 and forks + 1 fail this test and go on to the weight check. At a node with 3 forks
    // and path branch 2, a result of 3 ends the walk, while 0 or 4 continues if branch 2 held
    // enough training weight.
    if (taken >= 1 && taken <= node->forks) {
      if (taken != branch) return false;
    } else if (!(next->case_weight > 0.1)) {
      return false;  // the case goes down every branch, but too few training cases went this way
    }
    node = next;
  }
  return true;
}

// --- The classifier pane's lines -----------------------------------------------------

IndentedLine SplitIndentation(std::string_view text) {
  IndentedLine line;
  size_t p = 0;
  while (p < text.size()) {
    std::string_view rest = text.substr(p);
    // Four blanks are tried before one, so six leading blanks give Blank4, Blank, Blank and
    // text_start 6.
    if (rest.substr(0, 4) == "    ") {
      line.units.push_back(IndentUnit::Blank4);
    } else if (rest.substr(0, 4) == ":   ") {
      line.units.push_back(IndentUnit::Bar);
    } else if (rest.substr(0, 4) == ":1  ") {
      // A fork is known by its first two characters, so the length is tested separately: the step
      // of 4 below must not pass the end of the text.
      line.units.push_back(IndentUnit::FirstContinuation);
    } else if (rest.size() >= 4 && rest[0] == ':' && rest[1] == '.') {
      line.units.push_back(IndentUnit::Fork);
    } else if (rest[0] == ' ') {
      line.units.push_back(IndentUnit::Blank);
      ++p;
      continue;
    } else {
      break;
    }
    p += 4;
  }
  line.text_start = p;
  return line;
}

namespace {

bool EndsWith(const std::string& text, std::string_view end) {
  // The size test comes first because the subtraction is unsigned and would wrap for a text
  // shorter than `end`.
  return text.size() >= end.size() && std::string_view(text).substr(text.size() - end.size()) == end;
}

}  // namespace

LineColour ClassLineColour(const std::vector<ClassLine>& lines, int i) {
  const int count = static_cast<int>(lines.size());
  if (i < 0 || i >= count) return LineColour::Black;
  // A value list takes the colour of the line where it ends.
  while (i + 1 < count && EndsWith(lines[i].text, ",")) ++i;
  // `i` now stands on the line that ends the list, so a list whose last line ends in " ..." is
  // grey from its first line on. A list still ending in "," on the very last line stays black.
  const std::string& text = lines[i].text;
  if (EndsWith(text, " ...")) return LineColour::Grey;
  if (EndsWith(text, ":-")) return LineColour::Green;
  return LineColour::Black;
}

int ClassLineWidth(std::string_view text, int char_width,
                   const std::function<int(std::string_view)>& text_width) {
  // Ten leading blanks make 2 runs: 8 character widths, plus the measured width of the other two
  // blanks and the text.
  size_t runs = 0;
  while (text.substr(runs * 4, 4) == "    ") ++runs;
  return static_cast<int>(runs) * 4 * char_width + text_width(text.substr(runs * 4));
}

// --- Layout and scrolling -----------------------------------------------------------

int VerticalScrollMaximum(int line_count, int client_height, int line_height) {
  if (line_height <= 0) return 0;
  // The 2 lets the view scroll two lines past the end. For 100 lines of 20 pixels in a height of
  // 400 this is 102 - 20 = 82; 10 lines give a negative number and so 0.
  return std::max(0, line_count + 2 - client_height / line_height);
}

int HorizontalScrollMaximum(int content_width, int client_width, int char_width) {
  if (char_width <= 0) return 0;
  // Counts in characters, with two to spare: content of 1000 pixels in a width of 800 at 10 pixels
  // a character gives 20 + 2 = 22.
  return std::max(0, (content_width - client_width) / char_width + 2);
}

// 1000 cases give 3 + 2 = 5 and 10000 give 4 + 2 = 6, one more than the digits needed; the cast
// drops the fraction, so 5000 cases also give 5.
int CaseDigits(int case_count) {
  // log10(0) is minus infinity, so no cases give 5 digits.
  return static_cast<int>(std::max(5.0, std::log10(static_cast<double>(case_count)) + 2));
}

XRefLayout LayOutXRef(int width, int height, int char_width, int ascent, bool labelled, int widest_label,
                      int case_count, int widest_class) {
  XRefLayout layout;
  const int cw = char_width;
  int case_column = labelled ? widest_label : CaseDigits(case_count) * cw;
  // Labels and, below, class names count for at most 15 characters each, so long names cannot take
  // the classifier pane's room.
  case_column = std::min(case_column, 15 * cw);
  layout.case_column_width = case_column;
  // With 8-pixel characters, 1000 unlabelled cases and class names up to 50 pixels wide, the pane
  // is 40 + 96 + 50 = 186 pixels. `width` has to be larger than this for the classifier pane to
  // have any width; XRefMinimumWidth gives a suitable limit.
  const int pane = case_column + 12 * cw + std::min(widest_class, 15 * cw);
  layout.case_pane_width = pane;
  layout.class_pane = {0, 0, width - pane, height};
  layout.case_pane = {width - pane + 1, 0, pane, height - 2 * ascent};
  const int button_width = pane / 2 - 2;
  const int button_height = 14 * ascent / 8;
  // The buttons go in the strip that the case pane leaves free below it. With height 600 and
  // ascent 16 the pane ends at 568, and the buttons start at 570 and are 28 high. The products are
  // formed before the divisions to keep the integer rounding small.
  const int button_y = height - 30 * ascent / 16;
  layout.save = {width - pane + 2, button_y, button_width, button_height};
  layout.reset = {width - button_width - 1, button_y, button_width, button_height};
  return layout;
}

int XRefMinimumWidth(int case_pane_width, int char_width) {
  // A case pane of 186 pixels and 8-pixel characters need 186 + 24 * 8 = 378 pixels.
  return case_pane_width + XRefClassPaneMinimum * char_width;
}

// --- The case window -------------------------------------------------------------

std::string CaseValueText(const Problem& problem, const AttValue* c, int a) {
  const Attribute& att = problem.attributes[a];
  const AttValue value = c[a];
  // Comes before the other tests because an ignored attribute's slot stands for a kept text, not
  // for a value that could be unknown, discrete or a number.
  if (att.status & StatusIgnore) return problem.SlotText(value);
  if (IsUnknown(value)) return "?";
  if (IsNotApplicable(value) && a != problem.ClassAttribute) return "N/A";
  if (att.IsDiscrete()) return ValueName(att, ValueNumber(value));
  return FormatValue(value.continuous, problem, a);
}

std::string CaseValueSample(const Problem& problem, const AttValue* c, int a) {
  const Attribute& att = problem.attributes[a];
  if (att.status & StatusIgnore) return problem.SlotText(c[a]);
  if (att.IsDiscrete()) {
    const int v = ValueNumber(c[a]);
    // Discrete values are measured by their own name, so the sample differs from case to case; the
    // continuous kinds below use one fixed text each, whatever the case holds.
    return v == 0 ? "?" : ValueName(att, v);
  }
  if (att.status & StatusTimestamp) return "0000/00/00 00:00:00";
  if (att.status & StatusDate) return "0000/00/00";
  if (att.status & StatusTime) return "00:00:00";
  return "-123.456";
}

std::string PredictedClassText(const Problem& problem, int predicted) {
  return "    Predicted class: " + ClassNameOf(problem, predicted);
}

// --- The open cross-reference -------------------------------------------------

XRefModel::XRefModel(std::unique_ptr<JobState> job) : job_(std::move(job)) {
  JobState& state = *job_;
  // The tables have an unused entry 0, hence the + 1. ReadXRefCases has normally sized them
  // already; this allocates them for a job that came without.
  if (state.classify.class_prob.size() != static_cast<size_t>(state.problem.ClassCount) + 1) {
    AllocateClassifyTables(state.classify, state.problem.ClassCount, state.options.Boost);
  }
  const int count = state.problem.CaseCount;
  predicted_.resize(static_cast<size_t>(count));
  const VoteContext vote = state.Vote();
  // Has to follow the table allocation, and the hooks that ReadXRefCases installs must be in
  // place.
  for (int c = 0; c < count; ++c) predicted_[c] = ClassifyCase(vote, state.problem.cases[c]);
  RebuildClassLines();
  RecomputeCaseList();
}

// The body runs before the members are destroyed, so the job still exists while it is released.
XRefModel::~XRefModel() { ReleaseCrossReference(*job_); }

bool XRefModel::Misclassified(int case_no) const {
  return predicted_[case_no] != CaseClass(job_->problem.cases[case_no]);
}

XRefModel::Mark XRefModel::CaseMark(int case_no) const {
  // Tested first, because comparing a prediction with a class that is not known would mark the
  // case wrong. Slot 0 of a case holds its class.
  if (ValueNumber(job_->problem.cases[case_no][0]) == 0) return Mark::UnknownClass;
  return Misclassified(case_no) ? Mark::Wrong : Mark::Right;
}

void XRefModel::AddLine(std::string text, XRefItem item) { class_lines_.push_back({std::move(text), item}); }

void XRefModel::AddRuleLines(const Rule& rule) {
  const std::string text = RuleReportText(*job_, rule);
  // "\nRule ...\n" then the condition and class lines, each starting with a
  // tab: an empty line, the heading (the rule's item), then the rest.
  size_t start = 0;
  int index = 0;
  // A text that ends in a line break moves `start` to its size and stops, adding no empty line.
  // "\nRule 1:\n\tx > 3\n" gives three lines: an empty one, "Rule 1:" with the item, and the
  // condition.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // Eight blanks instead of the tab, so that SplitIndentation sees two four-character units.
    if (!line.empty() && line[0] == '\t') line.replace(0, 1, 8, ' ');
    XRefItem item;
    if (index == 1) item.rule = &rule;
    AddLine(std::move(line), item);
    ++index;
    start = end + 1;
  }
}

void XRefModel::RebuildClassLines() {
  JobState& job = *job_;
  // Line numbers change from here on, so a caller must drop or renew selected_line_. The selected
  // item stays usable, as it points into the classifiers and not into the lines.
  class_lines_.clear();
  Case filter = filter_case_ >= 0 ? job.problem.cases[filter_case_] : nullptr;
  const int trials = job.options.Trials;
  for (int t = 0; t < trials; ++t) {
    if (trials > 1) {
      if (t > 0) AddLine("");
      AddLine("Trial " + std::to_string(t) + ":-");
    }
    if (job.options.RuleSets) {
      // A trial without a rule set keeps the heading added above and has no lines under it.
      if (t >= static_cast<int>(job.classifiers.rulesets.size()) || !job.classifiers.rulesets[t]) continue;
      const RuleSet& ruleset = *job.classifiers.rulesets[t];
      // Rules are numbered from 1, so entry 0 is passed over.
      for (int r = 1; r <= ruleset.RuleCount; ++r) {
        const Rule& rule = ruleset.Rules[r];
        if (filter == nullptr || RuleFires(job.RuleClassify(), rule, filter)) AddRuleLines(rule);
      }
    } else {
      if (t >= static_cast<int>(job.classifiers.pruned.size()) || !job.classifiers.pruned[t]) continue;
      ClassLinesOutput out(class_lines_, job.problem, filter);
      TreePrinter printer(job.problem, out);
      printer.WriteTree(*job.classifiers.pruned[t], nullptr);
    }
  }
}

void XRefModel::RecomputeCaseList() {
  JobState& job = *job_;
  const int count = job.problem.CaseCount;
  case_list_.clear();
  selected_path_ = LeafPath{};
  // Without a selection the list is the identity, row n showing case n; with one, the cases keep
  // their file order.
  if (selected_item_.empty()) {
    case_list_.resize(static_cast<size_t>(count));
    for (int c = 0; c < count; ++c) case_list_[c] = c;
    return;
  }
  if (selected_item_.rule != nullptr) {
    for (int c = 0; c < count; ++c) {
      if (RuleFires(job.RuleClassify(), *selected_item_.rule, job.problem.cases[c])) case_list_.push_back(c);
    }
    return;
  }
  selected_path_ = FindLeafPath(job.classifiers, job.options.Trials, selected_item_.leaf);
  if (selected_path_.trial < 0) return;
  // Safe to dereference, since FindLeafPath passes over trials without a tree and so never reports
  // one.
  const TreeNode& root = *job.classifiers.pruned[selected_path_.trial];
  for (int c = 0; c < count; ++c) {
    if (CaseFollowsPath(job.problem, root, selected_path_, job.problem.cases[c])) case_list_.push_back(c);
  }
}

bool XRefModel::ClickClassLine(int line) {
  const int count = static_cast<int>(class_lines_.size());
  if (line < 0 || line >= count) return false;
  int found = class_lines_[line].item.empty() ? -1 : line;
  for (int i = line - 1; found < 0 && i >= 1; --i) {
    if (!class_lines_[i].item.empty()) found = i;
  }
  for (int i = line + 1; found < 0 && i < count; ++i) {
    if (!class_lines_[i].item.empty()) found = i;
  }
  if (found < 0) return false;
  selected_item_ = class_lines_[found].item;
  selected_line_ = found;
  // The row belonged to the old case list. The filter case stays, so the classifier lines are not
  // rebuilt and `found` remains a valid line number.
  selected_case_row_ = -1;
  RecomputeCaseList();
  return true;
}

int XRefModel::CaseAtRow(int row) const {
  return row >= 0 && row < static_cast<int>(case_list_.size()) ? case_list_[row] : -1;
}

bool XRefModel::ClickCaseRow(int row) {
  const int c = CaseAtRow(row);
  if (c < 0) return false;
  selected_case_row_ = row;
  // The rebuild below renumbers the lines. The selected item and the case list are left alone, so
  // `row` still names the same case.
  selected_line_ = -1;
  filter_case_ = c;
  RebuildClassLines();
  return true;
}

void XRefModel::Reset() {
  // All selections are cleared before the two rebuilds, which read the filter and the item.
  selected_item_ = XRefItem{};
  filter_case_ = -1;
  selected_line_ = -1;
  selected_case_row_ = -1;
  RebuildClassLines();
  RecomputeCaseList();
}

int XRefModel::CaseTextWidth() const {
  const Problem& problem = job_->problem;
  return problem.LabelAttribute != 0 ? problem.MaxLabelLength : CaseDigits(problem.CaseCount);
}

int XRefModel::ClassNameLength() const {
  const Problem& problem = job_->problem;
  int longest = 0;
  // Classes are numbered from 1; 0 stands for an unknown class.
  for (int c = 1; c <= problem.ClassCount; ++c) {
    longest = std::max(longest, static_cast<int>(ClassNameOf(problem, c).size()));
  }
  return longest;
}

std::string XRefModel::ExportText() const {
  const Problem& problem = job_->problem;
  std::string out;
  for (size_t i = 0; i < class_lines_.size(); ++i) {
    std::string text = class_lines_[i].text;
    // The pane's own unit is an ordinary one in the file.
    const IndentedLine indented = SplitIndentation(text);
    size_t p = 0;
    for (IndentUnit unit : indented.units) {
      // Turns ":1  " into ":   ". The length stays the same, so the offsets counted from the units
      // still fit.
      if (unit == IndentUnit::FirstContinuation) text[p + 1] = ' ';
      p += unit == IndentUnit::Blank ? 1 : 4;
    }
    out += text;
    // Marks the selected line, which a text file cannot highlight; selected_line_ is -1 without
    // one and matches no line.
    if (static_cast<int>(i) == selected_line_) out += "  <<-";
    out += '\n';
  }
  out += "\n----------------------------------\n\n";
  const int case_width = CaseTextWidth();
  // At least 5, the length of the heading "Class", so that the heading and the names stay aligned
  // when all class names are short.
  const int name_length = std::max(ClassNameLength(), 5);
  out += PadRight("Case", case_width) + "   " + PadRight("Class", name_length) + "   [Predicted]\n\n";
  // Writes the cases now listed, so a selected leaf or rule narrows the export as it does the
  // pane.
  for (int c : case_list_) {
    out += PadRight(problem.CaseLabel(c), case_width) + "   " +
           PadRight(ClassNameOf(problem, CaseClass(problem.cases[c])), name_length);
    if (Misclassified(c)) out += "   [" + ClassNameOf(problem, predicted_[c]) + "]";
    out += '\n';
  }
  return out;
}

}  // namespace trevik
