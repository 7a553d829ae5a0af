// The main window: locates a data set, lists its files, offers the
// commands, runs a construction job on a worker thread and shows its
// progress, and opens the other windows. It owns FileStem and the
// construction options; the secondary windows work through the WindowHost
// it hands them.
#pragma once

#include <QDateTime>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/options.h"
#include "run/progress.h"
#include "ui/editor_choice.h"
#include "ui/main_window_logic.h"
#include "ui/message_boxes.h"
#include "ui/window_host.h"

class QAction;
class QFileSystemWatcher;
class QMenu;
class QProgressBar;
class QTimer;
class QToolBar;

namespace trevik {

class ImportDialog;
class DesktopMemory;
class OptionsDialog;
class StatusBar;
struct RunningJob;

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  // How outside programs are found and started; tests replace it.
  struct Launcher {
    std::function<std::vector<EditorCommand>()> find_editors;
    // Starts `program` with `arguments` without waiting; false if it fails.
    std::function<bool(const QString& program, const QStringList& arguments)> start_detached;
  };
  // Runs the options dialog; true when it was closed with OK.
  using OptionsDialogRunner = std::function<bool(OptionsDialog&)>;
  // Runs the Import Data dialog; true when it was closed with OK.
  using ImportDialogRunner = std::function<bool(ImportDialog&)>;
  // Asks for a data set's .data file, starting in `folder` (empty: where
  // the last one was); empty when cancelled.
  using DataFileChooser = std::function<QString(const QString& folder)>;

  explicit MainWindow(MessageBoxes& boxes, QWidget* parent = nullptr);
  ~MainWindow() override;

  // --- For the secondary windows (interface thread only).
  void SetCommandStates(const std::string& pattern);
  void RefreshFilePresence();
  void ShowFileError(FileError kind, const std::string& text);
  // Opens the help window at the guide's section with that anchor.
  void ShowHelpSection(const QString& section);
  Size SecondaryWindowSize() const { return secondary_size_; }
  // What the prediction and cross-reference windows use of this window.
  WindowHost Host();
  // Starts a text editor on `file` (relative to the data set's folder, or
  // absolute) without waiting; a warning and false when none starts.
  bool OpenInEditor(const std::string& file);
  // Shows a stage's text in the status bar (the viewer's "Preparing results").
  void SetStage(int stage) { ShowStage(stage); }
  // Gives a new secondary window of client size `size` its place: where
  // it was last time (by `name`), else inside the screen below the
  // toolbar. Its place is remembered when it closes.
  void PlaceSecondaryWindow(QWidget& window, const QString& name, QSize size);

  const std::string& FileStem() const { return stem_; }
  const std::string& DataFolder() const { return folder_; }
  // Absolute path of FileStem + extension (e.g. ".names").
  std::string StemPath(const std::string& extension) const;
  ConstructionOptions& Options() { return options_; }
  const FilePresence& FilesPresent() const { return present_; }
  // Classifier files older than the report of a run that saved none.
  const FilePresence& FromEarlierRun() const { return from_earlier_run_; }
  MessageBoxes& Boxes() { return boxes_; }
  QWidget* OutputViewer() const { return output_viewer_; }
  QPointer<QWidget> prediction_window;       // the prediction window while open
  QPointer<QWidget> cross_reference_window;  // the cross-reference window while open
  QPointer<QWidget> tree_picture_window;     // the tree picture while open
  int cross_reference_file_choice = 1;       // the case file cross-reference offers first

  // --- Inspection (tests, screenshots).
  QAction* Action(int command) const;
  QToolBar* ToolBar() const { return tool_bar_; }
  QProgressBar* ProgressBar() const { return progress_bar_; }
  QString StatusText(int part) const;
  const std::string& CommandPattern() const { return pattern_; }
  bool JobRunning() const { return current_run_ != nullptr; }
  QWidget* HelpWindow() const { return help_window_; }
  void SetLauncher(Launcher launcher) { launcher_ = std::move(launcher); }
  void SetOptionsDialogRunner(OptionsDialogRunner runner) { run_options_dialog_ = std::move(runner); }
  void SetImportDialogRunner(ImportDialogRunner runner) { run_import_dialog_ = std::move(runner); }
  void SetDataFileChooser(DataFileChooser chooser) { choose_data_file_ = std::move(chooser); }
  // The presence of each file as the file list was painted last.
  const FilePresence& PaintedPresence() const { return painted_; }
  QMenu* RecentMenu() const { return recent_menu_; }
  const QStringList& RecentDataSets() const { return recent_; }

  // --- Start-up: what is remembered (not owned; null: nothing is kept),
  // then the window's place, the window shown, and the data set of the
  // first argument or else the last one located, when its files remain.
  void SetMemory(DesktopMemory* memory);
  void StartUp(const QStringList& arguments);

  // --- Commands.
  void LocateData();
  // Locate Data after its file dialog: `path` names the chosen .data file.
  bool LocateDataSet(const QString& path);
  // File > Import Data: a table file becomes a data set, which is then located.
  void ImportData();
  // Import Data after its file dialog: reads `path`, runs the dialog, writes
  // the data set and locates it; false when nothing was written.
  bool ImportDataFile(const QString& path);
  // Locates the data set whose .data or .names file is `path` (a program
  // argument, a dropped or a recent file); a box and false when it is none.
  bool OpenDataSetFile(const QString& path);
  void ConstructClassifier();
  void StopJob();
  // Stop, after asking (the Escape key).
  void StopWithQuestion();
  void ReviewOutput();
  void UseClassifier();
  void CrossReference();
  void TreePicture();
  void EditNamesFile();
  void EditCostsFile();
  void ShowHelp();
  void ShowAbout();

  // --- The job's reports, handed over from the worker thread.
  void ShowStage(int stage);
  void ShowProgressPosition(int position);
  void ShowCounterText(const QString& text);
  bool AskRetryOutputFile(const QString& message);
  void ShowJobMessage(const QString& text, const QString& caption, MessageIcon icon);
  void FinishRun(RunningJob& run, JobOutcome outcome);

  // Draws the file list (the central widget's paint event).
  void PaintFileList(QWidget& target);

 signals:
  void StageShown(int stage);
  void ProgressShown(int position);
  void RunFinished(int outcome);  // a JobOutcome
  // The window has closed for good; the program ends.
  void Closed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildMenu();
  void BuildToolBar();
  QAction* AddCommand(int command, const QString& text);
  void StartRun();
  void RemoveProgressBar();
  void ThreadEnded(RunningJob* run);
  void CloseOutputViewer();
  void CloseCrossReference();
  void ShowLaterFeature(const QString& feature);
  QString Decoded(const std::string& bytes) const;
  bool LocateStem(const QString& folder, const std::string& stem, const QString& opened);
  // Files may have come or gone: the list and the commands follow them.
  void FilesChanged();
  void RebuildRecentMenu();
  void RememberDataSet(const QString& path);
  void OpenRecent(const QString& path);

  MessageBoxes& boxes_;
  std::string stem_;    // FileStem, bytes as the file system holds them
  std::string folder_;  // absolute folder of the data set
  ConstructionOptions options_;
  FilePresence present_{};
  std::string pattern_;
  std::map<int, QAction*> actions_;
  QToolBar* tool_bar_ = nullptr;
  StatusBar* status_bar_ = nullptr;
  int status_height_ = 0;                 // measured once, when the window is made
  QProgressBar* progress_bar_ = nullptr;  // exists only while a run is shown
  Size secondary_size_{800, 600};
  bool secondary_size_known_ = false;
  bool located_before_ = false;  // the file dialog starts in the current folder only the first time
  QPointer<QWidget> output_viewer_;
  QPointer<QWidget> help_window_;

  // The run in progress (null when none) and every run whose thread has
  // not yet ended.
  RunningJob* current_run_ = nullptr;
  std::vector<std::unique_ptr<RunningJob>> runs_;
  // Trials, Folds and MinCases as the user set them, put back at the end of
  // a run whatever the run did.
  int saved_trials_ = 1;
  int saved_folds_ = 10;
  float saved_min_cases_ = 2;
  bool close_pending_ = false;  // closing waits for the run to end
  QDateTime run_started_;
  // Set when a run's report replaced FileStem.out without a classifier
  // being saved: when that run started.
  QDateTime partial_report_since_;
  FilePresence from_earlier_run_{};
  FilePresence painted_{};
  FilePresence states_presence_{};  // the presence the command states were set for
  QFileSystemWatcher* watcher_ = nullptr;
  QTimer* refresh_timer_ = nullptr;
  DesktopMemory* memory_ = nullptr;
  QStringList recent_;
  QMenu* recent_menu_ = nullptr;

  Launcher launcher_;
  OptionsDialogRunner run_options_dialog_;
  ImportDialogRunner run_import_dialog_;
  DataFileChooser choose_data_file_;
};

}  // namespace trevik
