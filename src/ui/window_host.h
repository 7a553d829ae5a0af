// What the prediction and cross-reference windows ask of the window that
// opens them: the data set and its options, the message boxes, the window
// to place themselves in, and the command states and status they change.
// The main window fills one in; the secondary windows see no more of it.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QSize>
#include <QString>
#include <functional>
#include <string>

#include "model/options.h"
#include "ui/main_window_logic.h"
#include "ui/message_boxes.h"

namespace trevik {

struct WindowHost {
  QMainWindow* window = nullptr;  // owns the secondary windows and their dialogs, placed in it
  MessageBoxes* boxes = nullptr;
  const std::string* file_stem = nullptr;    // FileStem, as the host holds it
  const std::string* data_folder = nullptr;  // the data set's folder
  ConstructionOptions* options = nullptr;    // the user's options
  const Size* secondary_size = nullptr;      // the size the secondary windows open with
  std::function<void(FileError kind, const std::string& text)> show_file_error;
  std::function<void(const std::string& pattern)> set_command_states;
  std::function<void()> refresh_file_presence;
  // Shows a stage's text in the status bar.
  std::function<void(int stage)> set_stage;
  // Gives a new secondary window of client size `size` its place: where it
  // was last time (by `name`), else inside the screen below the toolbar.
  std::function<void(QWidget& window, const QString& name, QSize size)> place_secondary_window;
  // Where the host keeps the secondary windows while they are open.
  QPointer<QWidget>* prediction_window = nullptr;
  QPointer<QWidget>* cross_reference_window = nullptr;
};

}  // namespace trevik
