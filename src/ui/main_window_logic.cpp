/*
 * Works out the texts, command states, progress values and rectangles a window needs, from plain
 * values and without touching a widget. A command pattern and the files present go into
 * ComputeCommandStates, and Enabled then answers for one command at a time from the result.
 * ProgressCount keeps a running count between calls, while CounterText leaves its memory of the
 * current fold with the caller. IsExecutableFile and PrepareCostsFile are the functions here that
 * go to the file system themselves.
 */
#include "ui/main_window_logic.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "app/write_all.h"
#include "model/release.h"
#include "run/job.h"

namespace trevik {
namespace {

// A row number is an index into this table, so the order must agree with the Row constants used to
// index FilePresence.
const FileTableRow FileRows[FileRowCount] = {
    {"names", "class and attribute definitions"},
    {"data", "training cases to be analyzed"},
    {"test", "test cases"},
    {"costs", "misclassification costs"},
    {"tree", "decision tree classifier"},
    {"rules", "ruleset classifier"},
    {"out", "output file"},
};

}  // namespace

const FileTableRow& FileTableEntry(int row) { return FileRows[row]; }

// The row is not range-checked. With the stem "demo", the tree row gives "decision tree classifier
// (demo.tree)".
std::string FileRowText(int row, const std::string& stem) {
  const FileTableRow& entry = FileRows[row];
  return std::string(entry.description) + "  (" + stem + "." + entry.extension + ")";
}

bool CommandStates::Enabled(int command) const {
  for (size_t i = 0; i < PatternCommands.size(); ++i) {
    if (PatternCommands[i] == command) return enabled[i];
  }
  if (command == CommandEditNames || command == CommandEditCosts) return edit_enabled;
  if (command == CommandTreePicture) return picture_enabled;
  return true;  // Exit, Help and About are never disabled
}

// Pattern positions run parallel to PatternCommands, and a position past the pattern's end counts
// as off. A 'Y' is necessary but not always enough: with a ruleset but no tree, entries 4 and 5
// can be on while the tree picture stays off.
CommandStates ComputeCommandStates(const std::string& pattern, const FilePresence& present, bool stem_set) {
  CommandStates states;
  bool classifier = present[RowTree] || present[RowRules];
  for (size_t i = 0; i < PatternCommands.size(); ++i) {
    bool on = i < pattern.size() && pattern[i] == 'Y';
    if (i == 3) on = on && present[RowOut];
    if (i == 4 || i == 5) on = on && classifier;
    states.enabled[i] = on;
  }
  states.edit_enabled = stem_set;
  // Must follow the loop, since it builds on the final state of entry 5.
  states.picture_enabled = states.enabled[5] && present[RowTree];
  return states;
}

// Values of -1 or below announce a new total and restart the count; larger ones add to it. After
// Add(-200), Add(50) returns 25; a further Add(1) makes 25.5, which truncates to 25 again, so
// nothing is returned and no redraw is needed.
std::optional<int> ProgressCount::Add(float units) {
  if (units > -1) {
    done_ += units;
  } else {
    total_ = -units;
    done_ = 0;
  }
  // Computed in float as the count is kept; kept within the bar's range so
  // that the conversion to int is defined whatever the job reports.
  float percent = total_ > 0 ? done_ * 100 / total_ : 0;
  int position = percent >= 100 ? 100 : percent > 0 ? static_cast<int>(percent) : 0;
  if (position == position_) return std::nullopt;
  position_ = position;
  return position;
}

std::optional<std::string> CounterText(const std::string& label, int n, bool cross_validate,
                                       int& current_fold) {
  if (n < 0) return std::nullopt;
  // Kept even without cross-validation, because later "Trial" reports carry no fold number: fold 3
  // followed by trial 2 reads "Fold 3  Trial 2".
  if (label == "Fold") current_fold = n;
  char number[48];
  if (cross_validate && label == "Trial") {
    std::snprintf(number, sizeof number, "Fold %d  Trial %d", current_fold, n);
    return std::string(number);
  }
  std::snprintf(number, sizeof number, " %d", n);
  return label + number;
}

// Case-sensitive, and strips one extension at most: "a.data.data" becomes "a.data", and ".data"
// alone gives an empty stem.
std::string StemFromDataFileName(const std::string& file_name) {
  const std::string extension = ".data";
  if (file_name.size() >= extension.size() &&
      file_name.compare(file_name.size() - extension.size(), extension.size(), extension) == 0) {
    return file_name.substr(0, file_name.size() - extension.size());
  }
  return file_name;
}

std::string FileErrorText(FileError kind, const std::string& text) {
  switch (kind) {
    case FileError::NamesMissing:
      return "Cannot find names file for " + text + "\n";
    case FileError::ClassifierMissing:
      return "Cannot find classifier for " + text + "\n";
    case FileError::OutputInUse:
      return OutputFileRetryText(text, "");
    case FileError::CannotWrite:
      return "Cannot write to file " + text + "\n";
    case FileError::NoPreviousResults:
      return "Cannot open previous results for " + text + "\n";
  }
  return text;
}

std::string AboutText() { return std::string("Trevik Release ") + Release; }

// Results are grouped by program, in table order, and a program found in two folders is listed
// twice.
std::vector<std::string> FindEditors(const std::function<bool(const std::string&)>& is_program) {
  std::vector<std::string> found;
  for (const char* program : EditorPrograms) {
    for (const char* folder : EditorFolders) {
      std::string path = std::string(folder) + "/" + program;
      if (is_program(path)) found.push_back(path);
    }
  }
  return found;
}

bool IsExecutableFile(const std::string& path) {
  // The regular-file test matters because directories usually pass X_OK too, where it means search
  // permission.
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string CostsTemplate(const std::string& stem) { return "| costs file for " + stem + "\n\n"; }

CostsFileState PrepareCostsFile(const std::string& path, const std::string& stem) {
  // O_EXCL: a file that exists in any form (unreadable, a dangling link) is
  // left alone rather than truncated or created through the link.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno == EEXIST ? CostsFileState::Existing : CostsFileState::CannotWrite;
  bool written = WriteAll(fd, CostsTemplate(stem));
  // close comes first in the condition so that the descriptor is released even after a failed
  // write; its own failure also counts as not written.
  written = ::close(fd) == 0 && written;
  if (!written) {
    ::unlink(path.c_str());  // ours, just made: no half-written template stays
    return CostsFileState::CannotWrite;
  }
  return CostsFileState::Created;
}

// Three quarters of each dimension, capped separately: 1000 by 900 gives 750 by 600.
Size SecondaryWindowSizeFor(int work_right, int work_bottom) {
  double width = 0.75 * work_right;
  double height = 0.75 * work_bottom;
  return {width < 800 ? static_cast<int>(width) : 800, height < 600 ? static_cast<int>(height) : 600};
}

// Right edges of the three parts: a width of 600 gives 300, 500 and 600.
std::array<int, 3> StatusPartEdges(int width) { return {width / 2, width * 5 / 6, width}; }

// Fits the bar into the middle status part with a small inset: for a client area from 0 to 600 it
// starts at 302 and is 198 wide, ending at 500.
Rect ProgressBarAtStart(int client_left, int client_right, int client_bottom, int status_height) {
  return {(client_left + client_right) / 2 + 2, static_cast<int>(client_bottom - 0.85 * status_height),
          client_right / 3 - 2, static_cast<int>(0.8 * status_height)};
}

Rect ProgressBarAfterResize(int width, int height, int status_height) {
  return {width / 2, height - status_height, width / 3, status_height};
}

}  // namespace trevik
