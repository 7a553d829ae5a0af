// The main window's logic without its widgets: the file table, command
// states, progress percentages, counter texts, file-error messages, the
// text-editor search and the costs-file template.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace trevik {

// Rows of the file table, in the order the main window lists them.
enum FileRow { RowNames = 0, RowData, RowTest, RowCosts, RowTree, RowRules, RowOut, FileRowCount };

struct FileTableRow {
  const char* extension;    // without the dot
  const char* description;  // as the file list shows it
};

const FileTableRow& FileTableEntry(int row);

// "%s  (%s.%s)": description, FileStem, extension.
std::string FileRowText(int row, const std::string& stem);

using FilePresence = std::array<bool, FileRowCount>;

// Command numbers of the menu and toolbar.
enum Command {
  CommandLocateData = 1,
  CommandConstruct = 2,
  CommandUseClassifier = 4,
  CommandExit = 5,
  CommandStop = 6,
  CommandReviewOutput = 7,
  CommandCrossReference = 8,
  CommandTreePicture = 9,
  CommandHelp = 10,
  CommandAbout = 11,
  CommandEditNames = 20,
  CommandEditCosts = 21,
  CommandImportData = 30,  // enabled with Locate Data
};

// The six commands a pattern sets, in pattern order.
inline constexpr std::array<int, 6> PatternCommands = {CommandLocateData,    CommandConstruct,
                                                       CommandStop,          CommandReviewOutput,
                                                       CommandUseClassifier, CommandCrossReference};

// The four patterns of the main window's states.
inline constexpr const char* PatternNoData = "YNNNNN";
inline constexpr const char* PatternReady = "YYNYYY";
inline constexpr const char* PatternRunning = "NNYNNN";
inline constexpr const char* PatternStopping = "NNNNNN";

struct CommandStates {
  std::array<bool, 6> enabled{};  // in the order of PatternCommands
  bool edit_enabled = false;      // Edit names file / costs file
  bool picture_enabled = false;   // Tree Picture
  bool Enabled(int command) const;
};

// A pattern of six 'Y'/'N' characters (a shorter one leaves the rest
// disabled) refined by the files present: Review Output needs FileStem.out,
// Use Classifier and Cross-Reference need FileStem.tree or FileStem.rules.
// The Edit commands follow only whether a FileStem is set. Tree Picture
// follows Cross-Reference but needs FileStem.tree itself: a ruleset has no
// tree to draw.
CommandStates ComputeCommandStates(const std::string& pattern, const FilePresence& present, bool stem_set);

// The progress bar's count: whole percentages done, reported only when
// they change.
class ProgressCount {
 public:
  // units <= -1 starts a new count of -units; otherwise units more are
  // done. Returns the bar position (0 .. 100) when it differs from the one
  // reported last.
  std::optional<int> Add(float units);
  int position() const { return position_; }

 private:
  float total_ = 1;
  float done_ = 0;
  int position_ = 0;  // a new bar starts at 0
};

// The counter part of the status bar for ShowCounter(label, n): nothing
// (clear) for n < 0; "Fold %d  Trial %d" for a trial during
// cross-validation; "%s %d" otherwise. A "Fold" label sets `current_fold`.
std::optional<std::string> CounterText(const std::string& label, int n, bool cross_validate,
                                       int& current_fold);

// FileStem from the chosen file's name: a final ".data" (exact case) goes.
std::string StemFromDataFileName(const std::string& file_name);

enum class FileError {
  NamesMissing = 0,
  ClassifierMissing = 1,
  OutputInUse = 2,
  CannotWrite = 3,
  NoPreviousResults = 4,
};

// The message of a file-error box for `text` (FileStem or a file name).
std::string FileErrorText(FileError kind, const std::string& text);
inline constexpr const char* FileErrorCaption = "Error";

inline constexpr const char* ProgramCaption = "Trevik";
inline constexpr const char* MainWindowTitle = " Trevik";
std::string AboutText();
inline constexpr const char* MustLocateDataText = "Must first locate data.";
// The status bar's stage part after a run was stopped.
inline constexpr const char* StoppedStatusText = "Stopped";
inline constexpr const char* NoEditorText = "Cannot find a text editor";
// What the main window says before a data set is located.
inline constexpr const char* EmptyWindowHint =
    "Locate a data set: File > Locate Data, or drop a .data file here";
// After a classifier file's row when the report is from a later run that
// did not save a classifier (stopped, or ended by an error).
inline constexpr const char* EarlierRunNote = ", from an earlier run";
inline constexpr const char* StopAndCloseQuestion =
    "A classifier is being constructed.\nStop the run and close Trevik?";
inline constexpr const char* StopRunQuestion = "Stop constructing the classifier?";

// Graphical text editors tried in this order. Each is looked for only at
// an absolute path in EditorFolders, never through PATH or in the data
// folder, so a program planted beside the data is never run.
inline constexpr std::array<const char*, 8> EditorPrograms = {
    "gnome-text-editor", "gedit", "kate", "kwrite", "mousepad", "xed", "pluma", "leafpad"};
inline constexpr std::array<const char*, 2> EditorFolders = {"/usr/bin", "/usr/local/bin"};

// Absolute paths of the editors for which `is_program` holds, in the order
// to try them (program by program, each in /usr/bin before /usr/local/bin).
std::vector<std::string> FindEditors(const std::function<bool(const std::string&)>& is_program);
// Whether `path` is a regular file the process may execute.
bool IsExecutableFile(const std::string& path);

// The text of a new costs file: "| costs file for %s\n\n".
std::string CostsTemplate(const std::string& stem);

enum class CostsFileState { Existing, Created, CannotWrite };
// Makes sure the costs file at `path` exists before it goes to an editor.
// An existing file is never touched, even one that cannot be read: the
// template is written only into a file created here.
CostsFileState PrepareCostsFile(const std::string& path, const std::string& stem);

struct Size {
  int width;
  int height;
};
// Initial size of the output viewer and cross-reference windows from the
// right and bottom edges of the desktop work area: 3/4 of each, at most
// 800 x 600, truncated.
Size SecondaryWindowSizeFor(int work_right, int work_bottom);

// Right edges of the status bar's three parts for a client width.
std::array<int, 3> StatusPartEdges(int width);

struct Rect {
  int x, y, width, height;
};
// The progress bar over status part 1 when a run starts (client area
// right and bottom edges, status-bar height) and after a resize.
Rect ProgressBarAtStart(int client_left, int client_right, int client_bottom, int status_height);
Rect ProgressBarAfterResize(int width, int height, int status_height);

}  // namespace trevik
