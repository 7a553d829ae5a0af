/*
 * Runs the main window: it holds the located data set as folder_ and stem_, paints which of its
 * files exist and drives the commands that work on them. LocateStem sets the data set; StartRun
 * then gives a copy of the options to a job thread, whose end comes in two steps, FinishRun for
 * the outcome and ThreadEnded for the thread. Painting and command states share present_, so
 * RefreshFilePresence has to come before SetCommandStates. PlaceSecondaryWindow gives the other
 * windows their place and has it remembered. A close during a run waits until runs_ is empty.
 */
#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QIcon>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QProgressBar>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <exception>

#include "app/option_ranges.h"
#include "app/settings_file.h"
#include "platform/files.h"
#include "platform/large_stack.h"
#include "run/job.h"
#include "ui/desktop_memory.h"
#include "ui/help_page.h"
#include "ui/help_window.h"
#include "ui/import_dialog.h"
#include "ui/options_dialog.h"
#include "ui/pred_window.h"
#include "ui/qt_progress.h"
#include "ui/recent_data_sets.h"
#include "ui/res_window.h"
#include "ui/tree_picture_window.h"
#include "ui/window_placement.h"
#include "ui/xref_windows.h"

namespace trevik {

// The status bar with its three parts: the stage text, the place of the
// progress bar, and the counter. The parts end at 1/2, 5/6 and the right
// edge of the window.
class StatusBar : public QStatusBar {
 public:
  explicit StatusBar(QWidget* parent) : QStatusBar(parent) { setSizeGripEnabled(true); }
  void SetPartText(int part, const QString& text) {
    // A report that repeats the same text costs no repaint.
    if (texts_[part] == text) return;
    texts_[part] = text;
    update();
  }
  QString PartText(int part) const { return texts_[part]; }
  QSize sizeHint() const override {
    QSize hint = QStatusBar::sizeHint();
    // The window takes status_height_ from this hint and lays the progress bar out by it, so the
    // height must leave room for a line of text with its box.
    hint.setHeight(std::max(hint.height(), fontMetrics().height() + 8));
    return hint;
  }

 protected:
  // The base class is not called, so a text given to QStatusBar::showMessage would not appear;
  // texts go through SetPartText.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    std::array<int, 3> edges = StatusPartEdges(width());
    // A box starts at the edge of the part before it and stops 2 pixels short of its own. With
    // edges at 300, 500 and 600 the boxes start at 0, 300 and 500 and are 298, 198 and 98 wide.
    int left = 0;
    for (int part = 0; part < 3; ++part) {
      // Each part is a sunken box: darker above and left, lighter below and right.
      QRect box(left, 2, edges[part] - left - 2, height() - 4);
      painter.setPen(palette().color(QPalette::Mid));
      painter.drawLine(box.topLeft(), box.topRight());
      painter.drawLine(box.topLeft(), box.bottomLeft());
      painter.setPen(palette().color(QPalette::Light));
      painter.drawLine(box.bottomLeft(), box.bottomRight());
      painter.drawLine(box.topRight(), box.bottomRight());
      painter.setPen(palette().color(QPalette::WindowText));
      QRect inside = box.adjusted(4, 0, -4, 0);
      // Stage and counter texts are the program's own, drawn as plain text.
      painter.drawText(inside, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                       fontMetrics().elidedText(texts_[part], Qt::ElideRight, inside.width()));
      left = edges[part];
    }
  }

 private:
  std::array<QString, 3> texts_;
};

namespace {

constexpr int ToolbarImageSize = 24;
// Pixel positions for PaintFileList, with y counted from just under the menu bar. The rows of
// files start at 110, 134, 158 and so on.
constexpr int IconX = 40, IconY = 75;
constexpr int StemX = 90, StemHeight = 32;
constexpr int RowX = 120, RowY = 110, RowHeight = 24, RowWidth = 400;
const QColor StemColour(155, 0, 0);
const QColor PresentColour(0, 0, 127);
const QColor AbsentColour(155, 155, 155);

// The client area under the toolbar: paints the data set's file list.
class FileListView : public QWidget {
 public:
  explicit FileListView(MainWindow& window) : QWidget(&window), window_(window) {
    // PaintFileList draws no background, so Qt must fill it with the white set here before each
    // paint; otherwise old text would show through.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
  }

 protected:
  void paintEvent(QPaintEvent*) override { window_.PaintFileList(*this); }

 private:
  MainWindow& window_;
};

// Looked up anew at each call, so an editor installed while the program runs is found the next
// time a file is opened.
std::vector<EditorCommand> InstalledEditors() {
  return FindEditorCommands(EditorEnvironment::FromProcess(), IsExecutableFile);
}

// The single local file of a drag, when it names a data set.
QString DroppedDataSetFile(const QMimeData* data) {
  // An empty result means that the drag is refused: no urls, several files, a remote file or a
  // name that is no data set's.
  if (data == nullptr || !data->hasUrls() || data->urls().size() != 1) return QString();
  const QUrl url = data->urls().front();
  if (!url.isLocalFile()) return QString();
  const QString path = url.toLocalFile();
  // The name is tested as file system bytes, the form in which stems are kept, but the path goes
  // back as a QString for OpenDataSetFile.
  return DataSetStemOf(QFile::encodeName(QFileInfo(path).fileName()).toStdString()) ? path : QString();
}

Rect RectOf(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

// The name under which a secondary window's place is remembered.
constexpr const char* PlaceProperty = "trevikPlace";

// F1 anywhere in the program opens the guide at the section of the window
// (or of the nearest owner) that names one.
class HelpKeyFilter final : public QObject {
 public:
  HelpKeyFilter(QObject* parent, std::function<void(const QString&)> show)
      : QObject(parent), show_(std::move(show)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // The keypad flag is ignored, so F1 counts with it as well, while Shift+F1 or Ctrl+F1 is left
    // to the window that has the focus.
    if (key->key() != Qt::Key_F1 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    const QString section = HelpSectionOf(static_cast<QWidget*>(watched));
    // Returning false lets the key travel on to its widget; true below ends it here, so the guide
    // is not opened a second time by a parent.
    if (section.isEmpty()) return false;
    show_(section);
    return true;
  }

 private:
  std::function<void(const QString&)> show_;
};

bool StartDetached(const QString& program, const QStringList& arguments) {
  // A program and its arguments, no shell: file names are passed unchanged.
  return QProcess::startDetached(program, arguments);
}

}  // namespace

MainWindow::MainWindow(MessageBoxes& boxes, QWidget* parent) : QMainWindow(parent), boxes_(boxes) {
  // Editors and dialogs are reached through these function members, so a caller that replaces one
  // decides what happens without a real program or dialog. The dialog functions return true for
  // OK, and ConstructClassifier goes on only then.
  launcher_ = {InstalledEditors, StartDetached};
  run_options_dialog_ = [](OptionsDialog& dialog) { return dialog.exec() == QDialog::Accepted; };
  run_import_dialog_ = [](ImportDialog& dialog) { return dialog.exec() == QDialog::Accepted; };
  setWindowTitle(MainWindowTitle);
  setContextMenuPolicy(Qt::PreventContextMenu);  // the toolbar stays
  setWindowIcon(QIcon(":/icons/trevik-32.png"));
  resize(600, 400);
  setCentralWidget(new FileListView(*this));
  // The menu comes first because it creates the actions; the toolbar looks them up with at(),
  // which throws for a command that is not there. SetCommandStates at the end needs the same
  // actions and the recent menu.
  BuildMenu();
  BuildToolBar();
  status_bar_ = new StatusBar(this);
  setStatusBar(status_bar_);
  status_height_ = status_bar_->sizeHint().height();
  setAcceptDrops(true);
  watcher_ = new QFileSystemWatcher(this);
  refresh_timer_ = new QTimer(this);
  refresh_timer_->setSingleShot(true);
  refresh_timer_->setInterval(100);  // a burst of changes is one refresh
  // Each change starts the 100 ms anew, so the refresh comes once the folder has been quiet for
  // that long: changes at 0, 60 and 120 ms give one refresh at 220 ms.
  connect(watcher_, &QFileSystemWatcher::directoryChanged, refresh_timer_, qOverload<>(&QTimer::start));
  connect(refresh_timer_, &QTimer::timeout, this, &MainWindow::FilesChanged);
  // Escape stops a run, after asking: it is pressed by accident too often.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &MainWindow::StopWithQuestion);
  SetHelpSection(this, HelpMainWindow);
  // Installed on the application, since keys pressed in other top-level windows do not pass
  // through this one. The filter is a child of the window and goes with it.
  qApp->installEventFilter(
      new HelpKeyFilter(this, [this](const QString& section) { ShowHelpSection(section); }));
  SetCommandStates(PatternNoData);
}

MainWindow::~MainWindow() {
  // The job's hand-overs need this thread: stop every run and keep serving
  // them until their threads have ended.
  close_pending_ = false;
  for (auto& run : runs_) run->stop = true;
  // The list is read afresh in each round, because processEvents can deliver a finished signal to
  // ThreadEnded, which erases that run from runs_.
  auto running = [this] {
    return std::any_of(runs_.begin(), runs_.end(),
                       [](const auto& run) { return !run->thread->isFinished(); });
  };
  while (running()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(1);
  }
  // What is left here are runs whose finished signal was not delivered yet. A QThread must have
  // ended before it is deleted, hence the wait.
  for (auto& run : runs_) {
    run->thread->wait();
    delete run->thread;
  }
  runs_.clear();
  if (output_viewer_) delete output_viewer_;
  // The tree picture and the help window are created without being given a parent, so they are
  // deleted here by hand.
  if (tree_picture_window) delete tree_picture_window;
  if (help_window_) delete help_window_;
}

// Registers the action under its command number, which is how the toolbar, the handlers and
// SetCommandStates find it. The window owns the action; the caller still has to put it in a menu.
QAction* MainWindow::AddCommand(int command, const QString& text) {
  auto* action = new QAction(text, this);
  actions_[command] = action;
  return action;
}

void MainWindow::BuildMenu() {
  QMenu* file = menuBar()->addMenu("&File");
  file->addAction(AddCommand(CommandLocateData, "&Locate Data"));
  file->addAction(AddCommand(CommandImportData, "&Import Data..."));
  recent_menu_ = file->addMenu("Recent &Data Sets");
  RebuildRecentMenu();
  file->addSeparator();
  file->addAction(AddCommand(CommandConstruct, "&Construct Classifier"));
  file->addAction(AddCommand(CommandStop, "&Stop"));
  file->addAction(AddCommand(CommandReviewOutput, "&Review Output"));
  file->addSeparator();
  file->addAction(AddCommand(CommandUseClassifier, "&Use Classifier"));
  file->addSeparator();
  file->addAction(AddCommand(CommandCrossReference, "&X-Reference"));
  file->addAction(AddCommand(CommandTreePicture, "&Tree Picture"));
  file->addSeparator();
  file->addAction(AddCommand(CommandExit, "&Exit"));
  QMenu* edit = menuBar()->addMenu("&Edit");
  edit->addAction(AddCommand(CommandEditNames, "&names file"));
  edit->addAction(AddCommand(CommandEditCosts, "&costs file"));
  QMenu* help = menuBar()->addMenu("&Help");
  help->addAction(AddCommand(CommandHelp, "&Help"));
  help->addAction(AddCommand(CommandAbout, "&About Trevik"));

  const std::pair<int, void (MainWindow::*)()> handlers[] = {
      {CommandLocateData, &MainWindow::LocateData},
      {CommandImportData, &MainWindow::ImportData},
      {CommandConstruct, &MainWindow::ConstructClassifier},
      {CommandStop, &MainWindow::StopJob},
      {CommandReviewOutput, &MainWindow::ReviewOutput},
      {CommandUseClassifier, &MainWindow::UseClassifier},
      {CommandCrossReference, &MainWindow::CrossReference},
      {CommandTreePicture, &MainWindow::TreePicture},
      {CommandEditNames, &MainWindow::EditNamesFile},
      {CommandEditCosts, &MainWindow::EditCostsFile},
      {CommandHelp, &MainWindow::ShowHelp},
      {CommandAbout, &MainWindow::ShowAbout},
  };
  for (auto [command, handler] : handlers) connect(actions_.at(command), &QAction::triggered, this, handler);
  // Exit goes through close(), so closeEvent asks about a run in progress just as it does for the
  // window's own close button.
  connect(actions_.at(CommandExit), &QAction::triggered, this, &QWidget::close);

  // The shortcuts a Linux desktop user expects.
  actions_.at(CommandLocateData)->setShortcut(QKeySequence::Open);
  actions_.at(CommandImportData)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
  actions_.at(CommandConstruct)->setShortcuts({QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_B)});
  actions_.at(CommandExit)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  actions_.at(CommandHelp)->setShortcut(QKeySequence(Qt::Key_F1));
  for (auto& [command, action] : actions_) action->setShortcutContext(Qt::WindowShortcut);
}

// Builds the menu again from recent_, so it has to be called after each change of that list.
// BuildMenu calls it too, while part of the commands do not exist yet, which is why the lookup
// below tests count() first.
void MainWindow::RebuildRecentMenu() {
  recent_menu_->clear();
  for (int i = 0; i < recent_.size(); ++i) {
    const QString path = recent_[i];
    QAction* entry =
        recent_menu_->addAction(Decoded(RecentMenuText(i, QFile::encodeName(path).toStdString())));
    entry->setData(path);
    // The path is captured by value: opening an entry can reorder recent_, and an index taken now
    // would then name another data set.
    connect(entry, &QAction::triggered, this, [this, path] { OpenRecent(path); });
  }
  if (!recent_.isEmpty()) {
    recent_menu_->addSeparator();
    connect(recent_menu_->addAction("&Clear Menu"), &QAction::triggered, this, [this] {
      recent_.clear();
      if (memory_ != nullptr) memory_->SetRecentDataSets(recent_);
      RebuildRecentMenu();
    });
  }
  // The same rule stands in SetCommandStates, for the case that the command changes and the list
  // does not.
  const bool locate = actions_.count(CommandLocateData) != 0 && actions_.at(CommandLocateData)->isEnabled();
  recent_menu_->menuAction()->setEnabled(locate && !recent_.isEmpty());
}

// The list is handled as file system bytes in WithRecentDataSet and as QString here, hence the
// conversion both ways. StartUp takes the front entry as the last data set, so the order that
// comes back matters.
void MainWindow::RememberDataSet(const QString& path) {
  std::vector<std::string> list;
  for (const QString& known : recent_) list.push_back(QFile::encodeName(known).toStdString());
  list = WithRecentDataSet(std::move(list), QFile::encodeName(path).toStdString());
  recent_.clear();
  for (const std::string& known : list) recent_.push_back(Decoded(known));
  if (memory_ != nullptr) memory_->SetRecentDataSets(recent_);
  RebuildRecentMenu();
}

void MainWindow::OpenRecent(const QString& path) {
  if (!QFileInfo(path).isFile()) {
    boxes_.Show(this, MessageIcon::Warning, ProgramCaption,
                "Cannot open the data set of " + path + ":\nthe file no longer exists.");
    // A path whose file is gone is dropped from the menu and from memory_, so the same warning
    // does not come up again at the next start.
    recent_.removeAll(path);
    if (memory_ != nullptr) memory_->SetRecentDataSets(recent_);
    RebuildRecentMenu();
    return;
  }
  const QFileInfo file(path);
  const std::string name = QFile::encodeName(file.fileName()).toStdString();
  // LocateDataSet accepts a file of any name, so the list can hold names DataSetStemOf does not
  // know. For those the stem is formed as it was when the file was located.
  LocateStem(file.absolutePath(), DataSetStemOf(name).value_or(StemFromDataFileName(name)), path);
}

// A null memory is allowed: the recent data sets then last as long as the window, and window
// places are not kept. Call this before StartUp, which reads both the geometry and the recent
// list.
void MainWindow::SetMemory(DesktopMemory* memory) {
  memory_ = memory;
  recent_ = memory_ != nullptr ? memory_->RecentDataSets() : QStringList();
  while (recent_.size() > RecentDataSetLimit) recent_.removeLast();
  RebuildRecentMenu();
}

void MainWindow::StartUp(const QStringList& arguments) {
  if (memory_ != nullptr) {
    // Restored before show(), so the window does not first appear at its default place and then
    // jump.
    const QByteArray geometry = memory_->Geometry("MainWindow");
    if (!geometry.isEmpty()) restoreGeometry(geometry);
  }
  show();
  // A file named on the command line takes precedence over the last data set, even when it turns
  // out that it cannot be opened. Further arguments are not looked at.
  if (!arguments.isEmpty()) {
    OpenDataSetFile(arguments.front());
    return;
  }
  // The last data set comes back when its files are still there.
  if (recent_.isEmpty()) return;
  const QFileInfo last(recent_.front());
  const std::string name = QFile::encodeName(last.fileName()).toStdString();
  const std::string stem = DataSetStemOf(name).value_or(StemFromDataFileName(name));
  // Both the remembered file and the names file must still exist. If one is missing the window
  // starts empty, without a message, as the user has not asked for anything yet.
  const QString names = last.absolutePath() + "/" + Decoded(stem) + ".names";
  if (last.isFile() && QFileInfo(names).isFile()) LocateStem(last.absolutePath(), stem, recent_.front());
}

// Tests the name first, then existence, then readability, and reports the first that fails in one
// message. The result is true when LocateStem has taken the data set over.
bool MainWindow::OpenDataSetFile(const QString& path) {
  const QFileInfo file(path);
  const std::string name = QFile::encodeName(file.fileName()).toStdString();
  std::optional<std::string> stem = DataSetStemOf(name);
  QString problem;
  if (!stem) {
    problem = "it is not a data set's .data or .names file.";
  } else if (!file.exists()) {
    problem = "the file does not exist.";
  } else if (!file.isFile() || !file.isReadable()) {
    problem = "the file cannot be read.";
  }
  if (!problem.isEmpty()) {
    boxes_.Show(this, MessageIcon::Warning, ProgramCaption,
                "Cannot open " + path + " as a data set:\n" + problem);
    return false;
  }
  if (!actions_.at(CommandLocateData)->isEnabled()) return false;  // a run or prediction is going on
  return LocateStem(file.absolutePath(), *stem, file.absoluteFilePath());
}

void MainWindow::BuildToolBar() {
  tool_bar_ = addToolBar("Commands");
  tool_bar_->setMovable(false);
  tool_bar_->setFloatable(false);
  tool_bar_->setIconSize(QSize(ToolbarImageSize, ToolbarImageSize));
  tool_bar_->toggleViewAction()->setVisible(false);
  QPixmap strip(":/images/toolbar.png");
  // Separators and buttons in order: button command, image in the strip, tooltip.
  struct Entry {
    int command;  // 0 for a separator
    int image;
    const char* tooltip;
  };
  const Entry entries[] = {
      {0, 0, nullptr},
      {CommandLocateData, 3, "Locate Data"},
      {0, 0, nullptr},
      {CommandConstruct, 5, "Construct Classifier"},
      {CommandStop, 2, "Stop"},
      {CommandReviewOutput, 4, "Review Output"},
      {0, 0, nullptr},
      {CommandUseClassifier, 6, "Use Classifier"},
      {0, 0, nullptr},
      {CommandCrossReference, 1, "Cross-Reference"},
      {CommandTreePicture, 7, "Tree Picture"},
  };
  for (const Entry& entry : entries) {
    if (entry.command == 0) {
      tool_bar_->addSeparator();
      continue;
    }
    // The menu and the toolbar share one action, so SetCommandStates greys both with a single
    // call.
    QAction* action = actions_.at(entry.command);
    // The strip holds square images side by side: image 3, for Locate Data, is cut from x = 72 to
    // 95.
    action->setIcon(QIcon(strip.copy(entry.image * ToolbarImageSize, 0, ToolbarImageSize, ToolbarImageSize)));
    action->setToolTip(entry.tooltip);
    tool_bar_->addAction(action);
  }
}

// Unlike actions_.at(), this answers an unknown command with null instead of an exception, so the
// caller has to test the result.
QAction* MainWindow::Action(int command) const {
  auto found = actions_.find(command);
  return found == actions_.end() ? nullptr : found->second;
}

QString MainWindow::StatusText(int part) const { return status_bar_->PartText(part); }

// Stems, folders and messages built from them are file system bytes; they pass through here before
// they are shown or given to Qt as a path.
QString MainWindow::Decoded(const std::string& bytes) const {
  return QFile::decodeName(QByteArray::fromStdString(bytes));
}

// The extension brings its own dot: folder "/data", stem "iris" and ".out" give "/data/iris.out".
// With no data set the stem is empty and the result names no useful file, so callers test stem_.
std::string MainWindow::StemPath(const std::string& extension) const {
  return folder_ + "/" + stem_ + extension;
}

// --- Operations for the secondary windows -----------------------------------

void MainWindow::SetCommandStates(const std::string& pattern) {
  // The pattern is kept so that FilesChanged and the paint can apply it again when files have come
  // or gone while the state of the run is the same.
  pattern_ = pattern;
  CommandStates states = ComputeCommandStates(pattern, present_, !stem_.empty());
  for (int command : PatternCommands) actions_.at(command)->setEnabled(states.Enabled(command));
  actions_.at(CommandImportData)->setEnabled(states.Enabled(CommandLocateData));
  actions_.at(CommandEditNames)->setEnabled(states.edit_enabled);
  actions_.at(CommandEditCosts)->setEnabled(states.edit_enabled);
  actions_.at(CommandTreePicture)->setEnabled(states.picture_enabled);
  // Remembers which files the commands were computed from. PaintFileList compares this with what
  // it finds and asks for new states only on a difference; without it the two could drift apart.
  states_presence_ = present_;
  recent_menu_->menuAction()->setEnabled(states.Enabled(CommandLocateData) && !recent_.isEmpty());
}

void MainWindow::RefreshFilePresence() {
  for (int row = 0; row < FileRowCount; ++row) {
    // A FIFO or folder of that name is no file of the data set, and is
    // never waited on.
    present_[row] =
        !stem_.empty() && IsReadableFile(StemPath(std::string(".") + FileTableEntry(row).extension));
  }
  // partial_report_since_ is valid after a run that replaced the report without completing. In
  // other cases, and for a file that is not there, the mark stays off.
  for (int row : {RowTree, RowRules}) {
    from_earlier_run_[row] = false;
    if (!present_[row] || !partial_report_since_.isValid()) continue;
    const QFileInfo file(Decoded(StemPath(std::string(".") + FileTableEntry(row).extension)));
    // If that run began at 10:00, a file last changed at 9:40 is marked as left from an earlier
    // run, and one saved at 10:02 is not.
    from_earlier_run_[row] = file.lastModified() < partial_report_since_;
  }
}

void MainWindow::ShowFileError(FileError kind, const std::string& text) {
  boxes_.Show(this, MessageIcon::Error, FileErrorCaption, Decoded(FileErrorText(kind, text)));
}

bool MainWindow::OpenInEditor(const std::string& file) {
  // An absolute path is used as it is; a bare name such as "iris.names" is taken from the data
  // set's folder.
  std::string path = !file.empty() && file[0] == '/' ? file : folder_ + "/" + file;
  // The editors are tried in the order given until one starts. Success means that the program was
  // started, not that it could open the file; the message appears when none of them starts.
  for (const EditorCommand& editor : launcher_.find_editors()) {
    QStringList arguments;
    for (const std::string& argument : EditorArguments(editor, path)) arguments.push_back(Decoded(argument));
    if (launcher_.start_detached(Decoded(editor.argv.front()), arguments)) return true;
  }
  boxes_.Show(this, MessageIcon::Warning, Decoded(file), QString::fromStdString(NoEditorMessage()));
  return false;
}

// --- Painting and layout --------------------------------------------------

void MainWindow::PaintFileList(QWidget& target) {
  if (stem_.empty()) {
    QPainter painter(&target);
    painter.setPen(AbsentColour);
    painter.drawText(target.rect().adjusted(IconX, 0, -IconX, 0), Qt::AlignCenter | Qt::TextWordWrap,
                     EmptyWindowHint);
    return;
  }
  // Positions are measured from the top of the client area, which the
  // toolbar covers; the view itself starts under the toolbar.
  int top = target.mapTo(this, QPoint(0, 0)).y() - (menuBar()->isVisible() ? menuBar()->height() : 0);
  QPainter painter(&target);
  // top is the height that lies between the menu bar and this view. With a toolbar of 36 pixels it
  // is 36, and the icon, meant for y = 75, is drawn at 39 in the view.
  painter.drawPixmap(IconX, IconY - top, QIcon(":/icons/trevik-32.png").pixmap(32, 32));
  const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
  painter.setPen(StemColour);
  painter.drawText(QRect(StemX, IconY - top, std::max(0, target.width() - StemX), StemHeight), flags,
                   Decoded(stem_));
  // The files are looked up at each paint, so the list shows the folder as it is now even if no
  // change was signalled.
  RefreshFilePresence();
  for (int row = 0; row < FileRowCount; ++row) {
    painter.setPen(present_[row] ? PresentColour : AbsentColour);
    QString text = Decoded(FileRowText(row, stem_));
    if (from_earlier_run_[row]) text += EarlierRunNote;
    // In a narrow window the row stays 400 wide and is cut off at the view's edge; in a wide one
    // it reaches to the edge, leaving room for long stems.
    const int width = std::max(RowWidth, target.width() - RowX);
    painter.drawText(QRect(RowX, RowY + RowHeight * row - top, width, RowHeight), flags, text);
  }
  painted_ = present_;
  // The commands follow what the paint found, once the paint is over.
  if (present_ != states_presence_) QTimer::singleShot(0, this, [this] { SetCommandStates(pattern_); });
}

void MainWindow::FilesChanged() {
  if (stem_.empty()) return;
  // A folder that was removed and made again is watched anew.
  const QString folder = Decoded(folder_);
  if (!watcher_->directories().contains(folder) && QFileInfo(folder).isDir()) watcher_->addPath(folder);
  // The presence must be fresh before SetCommandStates, which computes the commands from present_.
  RefreshFilePresence();
  SetCommandStates(pattern_);
  centralWidget()->update();
}

// Call this before the window is shown. The size passed in is the fallback; a remembered geometry
// replaces it, and with none, or one that cannot be restored, PlaceNewWindow works out a place
// from this window's frame and toolbar.
void MainWindow::PlaceSecondaryWindow(QWidget& window, const QString& name, QSize size) {
  window.resize(size);
  const QByteArray remembered = memory_ != nullptr ? memory_->Geometry(name) : QByteArray();
  if (remembered.isEmpty() || !window.restoreGeometry(remembered)) {
    QScreen* on = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    if (on != nullptr) {
      const QRect frame = frameGeometry(), client = geometry();
      // The widths of the window decoration, read off the main window because the new one has no
      // frame yet. A frame from x = 100 with its client area from 104 gives a left margin of 4.
      const FrameMargins margins{client.left() - frame.left(), client.top() - frame.top(),
                                 frame.right() - client.right(), frame.bottom() - client.bottom()};
      const int toolbar_bottom = tool_bar_->mapToGlobal(QPoint(0, tool_bar_->height())).y();
      const Rect at = PlaceNewWindow(RectOf(on->availableGeometry()), RectOf(frame), toolbar_bottom,
                                     {size.width(), size.height()}, margins);
      window.move(at.x, at.y);
      window.resize(at.width, at.height);
    }
  }
  // The name ties the window to its entry in memory_: eventFilter reads it when the window closes
  // and saves the geometry under it. A window without the property is not remembered.
  window.setProperty(PlaceProperty, name);
  window.installEventFilter(this);
}

// Sees the events of windows registered by PlaceSecondaryWindow. It only takes note of the close
// and passes the event on, so the window still handles it itself.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Close && memory_ != nullptr && watched->isWidgetType()) {
    const QString name = watched->property(PlaceProperty).toString();
    if (!name.isEmpty()) memory_->SetGeometry(name, static_cast<QWidget*>(watched)->saveGeometry());
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // Coming back to the window (activated, restored) shows the files as
  // they are now.
  if ((event->type() == QEvent::ActivationChange && isActiveWindow()) ||
      event->type() == QEvent::WindowStateChange) {
    FilesChanged();
  }
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  // Uses the same conditions as dropEvent, so the pointer shows beforehand whether a drop would be
  // taken.
  if (actions_.at(CommandLocateData)->isEnabled() && !DroppedDataSetFile(event->mimeData()).isEmpty()) {
    event->acceptProposedAction();
  }
}

void MainWindow::dropEvent(QDropEvent* event) {
  const QString path = DroppedDataSetFile(event->mimeData());
  // Tested again, because the command may have been disabled between the start of the drag and the
  // drop.
  if (path.isEmpty() || !actions_.at(CommandLocateData)->isEnabled()) return;
  event->acceptProposedAction();
  OpenDataSetFile(path);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // The progress bar lies over the status bar as a plain child of the window, in no layout, so it
  // has to be moved by hand. Outside a run the pointer is null.
  if (progress_bar_ != nullptr) {
    Rect at = ProgressBarAfterResize(width(), height(), status_height_);
    progress_bar_->setGeometry(at.x, at.y, at.width, at.height);
  }
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  FilesChanged();
  if (secondary_size_known_) return;
  // The size for secondary windows is worked out once, at the first show, when the window's screen
  // is known; later shows keep it.
  secondary_size_known_ = true;
  QScreen* shown_on = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
  if (shown_on != nullptr) {
    QRect work = shown_on->availableGeometry();
    secondary_size_ = SecondaryWindowSizeFor(work.x() + work.width(), work.y() + work.height());
  }
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Asks only when a run is going on that has not been told to stop and no close is waiting
  // already, so the user answers the question once.
  if (current_run_ != nullptr && !current_run_->stop && !close_pending_) {
    if (boxes_.Show(this, MessageIcon::Warning, ProgramCaption, StopAndCloseQuestion, BoxButtons::YesNo) !=
        BoxAnswer::Yes) {
      event->ignore();
      return;
    }
    // The run may have ended while the question was open.
    if (current_run_ != nullptr && !current_run_->stop) StopJob();
  }
  // runs_ can still hold a thread on its way out after FinishRun has cleared current_run_. The
  // close is put off for it too, and ThreadEnded calls close() again when the last one is gone.
  if (current_run_ != nullptr || !runs_.empty()) {
    // A run ends through its clean-up, so the report is whole; the window
    // closes when the run's thread has ended.
    close_pending_ = true;
    event->ignore();
    return;
  }
  // Reached when no run is left, so the geometry is saved on the close that really happens and not
  // on one that was put off.
  if (memory_ != nullptr) memory_->SetGeometry("MainWindow", saveGeometry());
  CloseOutputViewer();
  CloseCrossReference();
  if (prediction_window) prediction_window->close();
  if (help_window_) help_window_->close();
  event->accept();
  emit Closed();
}

// --- Commands ----------------------------------------------------------------

void MainWindow::CloseOutputViewer() {
  // close() comes before delete because the close event is what makes eventFilter save the
  // window's place; deleting alone would send none.
  if (output_viewer_) {
    output_viewer_->close();
    delete output_viewer_;
  }
}

void MainWindow::CloseCrossReference() {
  if (cross_reference_window) {
    cross_reference_window->close();
    delete cross_reference_window;
  }
}

void MainWindow::LocateData() {
  CloseCrossReference();
  // The first dialog of a process starts in the current folder; later ones
  // start where the last data set was found.
  QString start = located_before_ ? QString() : QDir::currentPath();
  located_before_ = true;
  // When choose_data_file_ is set it answers in place of the file dialog. An empty path means
  // cancelled and leaves the current data set as it was.
  QString path = choose_data_file_
                     ? choose_data_file_(start)
                     : QFileDialog::getOpenFileName(this, QString(), start, "Data Files (*.data)");
  if (path.isEmpty()) return;
  LocateDataSet(path);
}

bool MainWindow::LocateDataSet(const QString& path) {
  QFileInfo chosen(path);
  QString name = chosen.fileName();
  // A path that ends in '/' has no file name and is refused. Other names are accepted without a
  // test that the file exists.
  if (name.isEmpty()) return false;
  return LocateStem(chosen.absolutePath(), StemFromDataFileName(QFile::encodeName(name).toStdString()),
                    chosen.absoluteFilePath());
}

// Makes a data set the current one. The change of folder comes first, so when it fails the former
// data set stays untouched. After that folder_ and stem_ must be set before the settings are read,
// since StemPath is built from them.
bool MainWindow::LocateStem(const QString& folder, const std::string& stem, const QString& opened) {
  // Every file of the data set is named from its folder, which becomes the
  // current directory as well.
  if (!QDir::setCurrent(folder)) return false;
  CloseCrossReference();
  const std::string folder_bytes = QFile::encodeName(folder).toStdString();
  // What an earlier run left says nothing about another data set.
  if (folder_bytes != folder_ || stem != stem_) partial_report_since_ = QDateTime();
  folder_ = folder_bytes;
  stem_ = stem;
  std::string settings_failure;
  if (!ReadSettings(StemPath(".set"), options_, &settings_failure)) {
    // Without the reset the options of the former data set, or part of a short file, would carry
    // over to this one.
    ResetOptions(options_);
    // A settings file that is missing or short means the defaults; one that
    // is there and cannot be read deserves a word.
    if (!settings_failure.empty()) {
      boxes_.Show(this, MessageIcon::Warning, ProgramCaption,
                  Decoded("Cannot read file " + stem_ + ".set: " + settings_failure +
                          "\nThe default options are used."));
    }
  }
  // The watcher follows one folder at a time. The test is there because removePaths complains
  // about an empty list.
  if (!watcher_->directories().isEmpty()) watcher_->removePaths(watcher_->directories());
  watcher_->addPath(folder);
  RememberDataSet(opened);
  RefreshFilePresence();
  // Sets the ready pattern whatever was set before, which would bring back the commands a run has
  // disabled. OpenDataSetFile therefore tests that Locate Data is enabled before it comes here.
  SetCommandStates(PatternReady);
  centralWidget()->update();
  return true;
}

void MainWindow::ConstructClassifier() {
  // One run at a time: current_run_ is set from StartRun until FinishRun, so a new run may begin
  // while the former thread is still returning.
  if (current_run_ != nullptr) return;
  OptionsDialog dialog(this, options_, boxes_);
  if (!run_options_dialog_(dialog)) return;
  if (stem_.empty()) {
    boxes_.Show(this, MessageIcon::Warning, ProgramCaption, MustLocateDataText);
    return;
  }
  StartRun();
}

void MainWindow::StartRun() {
  CloseCrossReference();
  CloseOutputViewer();
  SetCommandStates(PatternRunning);

  RemoveProgressBar();
  Rect at = ProgressBarAtStart(0, width(), height(), status_height_);
  progress_bar_ = new QProgressBar(this);
  progress_bar_->setRange(0, 100);
  progress_bar_->setValue(0);
  progress_bar_->setTextVisible(false);
  progress_bar_->setGeometry(at.x, at.y, at.width, at.height);
  progress_bar_->show();
  progress_bar_->raise();

  WriteSettings(StemPath(".set"), options_);  // a settings file that cannot be written is skipped
  // FinishRun puts these three back, so the options dialog shows the user's own values again after
  // the run.
  saved_trials_ = options_.Trials;
  saved_folds_ = options_.Folds;
  saved_min_cases_ = options_.MinCases;
  run_started_ = QDateTime::currentDateTime();

  // runs_ owns the job until ThreadEnded erases it. The thread and the handlers use the plain
  // pointer, so the entry must outlive the thread.
  auto owned = std::make_unique<RunningJob>();
  RunningJob* run = owned.get();
  run->progress = std::make_unique<QtProgress>(*this, *run, options_.CrossValidate);
  // The thread works on copies of the options, folder and stem, as the window may change its own
  // while the run goes on. The thread count is set in the copy alone and so does not reach
  // options_ or the settings file.
  ConstructionOptions options = options_;
  options.Threads = DefaultThreads();
  std::string folder = folder_, stem = stem_;
  run->thread = QThread::create([run, options, folder, stem] {
    RunWithLargeStack([&] {
      try {
        RunConstructionJob(run->job, *run->progress, options, folder, stem);
      } catch (const std::exception&) {
        // Nothing may leave the thread; the window must still hear the end.
        if (!run->finish_handed_over) run->progress->FinishJob(JobOutcome::Failed);
      }
    });
  });
  // Connected before start(), so that even a very short run cannot end unheard. With the window as
  // receiver the handler runs in the window's thread.
  connect(run->thread, &QThread::finished, this, [this, run] { ThreadEnded(run); });
  // The run is entered in runs_ and current_run_ before the thread starts, so its first reports
  // already find it.
  runs_.push_back(std::move(owned));
  current_run_ = run;
  run->thread->start();
}

void MainWindow::ThreadEnded(RunningJob* run) {
  for (auto it = runs_.begin(); it != runs_.end(); ++it) {
    if (it->get() != run) continue;
    // finished is emitted shortly before the thread has really ended, and deleting a running
    // QThread is fatal; wait() covers the gap.
    run->thread->wait();
    delete run->thread;
    runs_.erase(it);
    break;
  }
  // Completes a close that closeEvent put off. With no run left, closeEvent now goes through
  // without a question.
  if (close_pending_ && current_run_ == nullptr && runs_.empty()) {
    close_pending_ = false;
    close();
  }
}

// The null pointer matters as much as the delete: ShowProgressPosition and resizeEvent take it to
// mean that there is no bar.
void MainWindow::RemoveProgressBar() {
  delete progress_bar_;
  progress_bar_ = nullptr;
}

void MainWindow::StopJob() {
  if (current_run_ == nullptr) return;
  SetCommandStates(PatternStopping);
  RemoveProgressBar();
  ShowCounterText(QString());
  // This is a request; the thread ends in its own time. current_run_ stays set until FinishRun, so
  // no second run can start while the first one is cleaning up.
  current_run_->stop = true;
}

void MainWindow::StopWithQuestion() {
  // A run that is already stopping is not asked about again, however often Escape is pressed.
  if (current_run_ == nullptr || current_run_->stop) return;
  if (boxes_.Show(this, MessageIcon::Warning, ProgramCaption, StopRunQuestion, BoxButtons::YesNo) !=
      BoxAnswer::Yes) {
    return;
  }
  StopJob();  // does nothing when the run ended meanwhile
}

void MainWindow::ReviewOutput() {
  RemoveProgressBar();
  QFile file(QFile::decodeName(QByteArray::fromStdString(StemPath(".out"))));
  // Opened here as a test, before the old viewer is closed, so a missing or unreadable report
  // leaves that viewer on screen. ResWindow::Open is then given the path, not this file.
  if (stem_.empty() || !file.open(QIODevice::ReadOnly)) {
    ShowFileError(FileError::NoPreviousResults, stem_);
  } else {
    CloseOutputViewer();
    ShowStage(StagePreparingResults);
    // The viewer opens files through OpenInEditor and is handed the window's own Tree Picture
    // action, whose enabled state SetCommandStates keeps up to date.
    ResWindowHooks hooks{[this](const std::string& path) { return OpenInEditor(path); }, nullptr, this,
                         &boxes_, actions_.at(CommandTreePicture)};
    const QSize size(secondary_size_.width, secondary_size_.height);
    ResWindow* viewer = ResWindow::Open(StemPath(".out"), stem_, size, hooks);
    if (viewer == nullptr) {
      ShowFileError(FileError::NoPreviousResults, stem_);
    } else {
      output_viewer_ = viewer;
      // Placed before show(), so the viewer appears at its remembered place at once.
      PlaceSecondaryWindow(*viewer, "OutputViewer", size);
      viewer->show();
    }
    ShowStage(StageIdle);
  }
  centralWidget()->update();
}

void MainWindow::TreePicture() {
  if (tree_picture_window) tree_picture_window->close();
  TreePictureSource source = LoadTreePicture(folder_, stem_);
  // A failure ends the command, with the usual file error text where file_error names one; a
  // warning is shown and the picture still opens.
  if (!source.failure.empty()) {
    if (source.file_error) {
      ShowFileError(*source.file_error, stem_);
    } else {
      boxes_.Show(this, MessageIcon::Error, "Cannot Load Classifier", Decoded(source.failure));
    }
    return;
  }
  if (!source.warning.empty()) boxes_.Show(this, MessageIcon::Warning, "Warning", Decoded(source.warning));
  const QSize size(secondary_size_.width, secondary_size_.height);
  auto* window = new TreePictureWindow(std::move(source.trials), stem_, Decoded(source.note), size);
  tree_picture_window = window;
  PlaceSecondaryWindow(*window, "TreePicture", size);
  window->show();
}

void MainWindow::ShowLaterFeature(const QString& feature) {
  boxes_.Show(this, MessageIcon::Information, ProgramCaption,
              feature + " is not available yet: it comes with a later version of Trevik.");
}

// Gives other windows access to this one through pointers to its members and functions that call
// it. What they change, such as options_, changes here, and the host must not be used after the
// window is gone.
WindowHost MainWindow::Host() {
  WindowHost host;
  host.window = this;
  host.boxes = &boxes_;
  host.file_stem = &stem_;
  host.data_folder = &folder_;
  host.options = &options_;
  host.secondary_size = &secondary_size_;
  host.show_file_error = [this](FileError kind, const std::string& text) { ShowFileError(kind, text); };
  host.set_command_states = [this](const std::string& pattern) { SetCommandStates(pattern); };
  host.refresh_file_presence = [this] { RefreshFilePresence(); };
  host.set_stage = [this](int stage) { ShowStage(stage); };
  host.place_secondary_window = [this](QWidget& window, const QString& name, QSize size) {
    PlaceSecondaryWindow(window, name, size);
  };
  host.prediction_window = &prediction_window;
  host.cross_reference_window = &cross_reference_window;
  return host;
}

void MainWindow::UseClassifier() {
  CloseCrossReference();
  float min_cases = options_.MinCases;  // loading a costs file may scale it
  RunUseClassifier(Host());
  // Without this the scaled value would stay in options_, and the next StartRun would use it and
  // write it to the settings file.
  options_.MinCases = min_cases;
}

void MainWindow::CrossReference() {
  CloseCrossReference();
  float min_cases = options_.MinCases;
  RunCrossReference(Host(), cross_reference_file_choice);
  // Restored for the same reason as in UseClassifier.
  options_.MinCases = min_cases;
}

void MainWindow::EditNamesFile() {
  if (stem_.empty()) return;
  OpenInEditor(stem_ + ".names");
}

void MainWindow::EditCostsFile() {
  if (stem_.empty()) return;
  std::string name = stem_ + ".costs";
  // Only CannotWrite stops here; with the other outcomes the file goes to the editor.
  if (PrepareCostsFile(StemPath(".costs"), stem_) == CostsFileState::CannotWrite) {
    ShowFileError(FileError::CannotWrite, name);
    return;
  }
  OpenInEditor(name);
}

void MainWindow::ShowHelp() {
  // The prediction window lives inside this one: its help is its own.
  ShowHelpSection(prediction_window && prediction_window->isVisible() ? HelpPrediction : HelpMainWindow);
}

void MainWindow::ShowHelpSection(const QString& section) {
  auto* help = qobject_cast<trevik::HelpWindow*>(help_window_.data());
  // One help window serves the whole program. It is created at the first request, or again when
  // the former one has been deleted, and otherwise just turns to the new section.
  if (help == nullptr) {
    const QSize size(secondary_size_.width, secondary_size_.height);
    help = new trevik::HelpWindow(size);
    help_window_ = help;
    PlaceSecondaryWindow(*help, "Help", size);
  }
  // F1 also works in a modal dialog, which would normally block input to other windows; the help
  // window is told of it, or gets null when there is none.
  help->StayUsableOver(QApplication::activeModalWidget());
  help->show();
  help->raise();
  help->activateWindow();
  help->ShowSection(section);
}

void MainWindow::ShowAbout() {
  boxes_.Show(this, MessageIcon::Information, ProgramCaption, QString::fromStdString(AboutText()));
}

// --- The job's reports ---------------------------------------------------------

void MainWindow::ShowStage(int stage) {
  status_bar_->SetPartText(0, StageText(stage));
  emit StageShown(stage);
}

void MainWindow::ShowProgressPosition(int position) {
  // After Stop the bar is gone and late reports have no effect.
  if (progress_bar_ == nullptr) return;
  progress_bar_->setValue(position);
  emit ProgressShown(position);
}

void MainWindow::ShowCounterText(const QString& text) { status_bar_->SetPartText(2, text); }

bool MainWindow::AskRetryOutputFile(const QString& message) {
  return boxes_.Show(this, MessageIcon::Error, FileErrorCaption, message, BoxButtons::RetryCancel) ==
         BoxAnswer::Retry;
}

void MainWindow::ShowJobMessage(const QString& text, const QString& caption, MessageIcon icon) {
  boxes_.Show(nullptr, icon, caption, text);
}

void MainWindow::FinishRun(RunningJob& run, JobOutcome outcome) {
  // From here the run is over for the window, though its thread is still
  // returning; a new run may start.
  if (current_run_ == &run) current_run_ = nullptr;
  ShowCounterText(QString());
  options_.Trials = saved_trials_;
  options_.Folds = saved_folds_;
  options_.MinCases = saved_min_cases_;
  options_.SampleSeed = run.job.options.SampleSeed;  // the seed of this run stays
  // A run that replaced the report but saved no classifier leaves the
  // classifier files of an earlier run, which the file list then marks.
  if (!run.report_refused) {
    // Has to be set before RefreshFilePresence below, which compares file times with it. A
    // completed run clears the mark; a stopped or failed one sets it to the time of its start. A
    // refused report was not replaced, so the former value stays.
    partial_report_since_ = outcome == JobOutcome::Completed ? QDateTime() : run_started_;
  }
  RefreshFilePresence();
  SetCommandStates(PatternReady);
  // Cancel at the report's retry box is a stop before the run began.
  if (!run.stop && !run.report_refused) ReviewOutput();
  // ReviewOutput can show a message box, and while that is open the user may already have started
  // a new run. Its progress bar and stage text must then be left alone.
  if (current_run_ == nullptr) {
    RemoveProgressBar();
    ShowStage(StageIdle);
    // Nothing else says that the run ended early, and with what.
    if (outcome == JobOutcome::Stopped) status_bar_->SetPartText(0, StoppedStatusText);
  }
  centralWidget()->update();
  // Sent last, so that whoever listens finds the window in its final state for this run.
  emit RunFinished(static_cast<int>(outcome));
}

}  // namespace trevik
