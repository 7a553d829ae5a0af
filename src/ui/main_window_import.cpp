// File > Import Data: the main window's side of importing a table file.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <ctime>
#include <optional>

#include "import/import_error.h"
#include "ui/import_dialog.h"
#include "ui/main_window.h"

namespace trevik {

void MainWindow::ImportData() {
  if (current_run_ != nullptr) return;
  QString start = located_before_ ? QString() : QDir::currentPath();
  QString path = QFileDialog::getOpenFileName(this, ImportDialogTitle, start, ImportFileFilter);
  if (path.isEmpty()) return;
  ImportDataFile(path);
}

bool MainWindow::ImportDataFile(const QString& path) {
  if (current_run_ != nullptr) return false;
  const std::string file = QFile::encodeName(path).toStdString();
  std::optional<ImportDialogModel> model;
  // Reading a large file takes a moment: the first of its two passes.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    model.emplace(ScanForDialog(file), file);
  } catch (const ImportError& e) {
    QApplication::restoreOverrideCursor();
    boxes_.Show(this, MessageIcon::Error, ImportDialogTitle, QString::fromStdString(e.what()));
    return false;
  } catch (const std::bad_alloc&) {
    QApplication::restoreOverrideCursor();
    boxes_.Show(this, MessageIcon::Error, ImportDialogTitle, "Out of memory reading the file.");
    return false;
  }
  QApplication::restoreOverrideCursor();

  ImportDialog dialog(this, *model);
  if (!run_import_dialog_(dialog)) return false;
  std::string data_path;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    // The hold-out's seed as a construction run draws its sample seed.
    data_path = model->Write(static_cast<uint32_t>(std::time(nullptr) & 0xFFF));
  } catch (const ImportError& e) {
    QApplication::restoreOverrideCursor();
    boxes_.Show(this, MessageIcon::Error, ImportDialogTitle, QString::fromStdString(e.what()));
    return false;
  }
  QApplication::restoreOverrideCursor();
  return LocateDataSet(QFile::decodeName(QByteArray::fromStdString(data_path)));
}

}  // namespace trevik
