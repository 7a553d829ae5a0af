/*
 * Widens dialogs whose window title needs more room than their content. The title is measured in a
 * bold copy of the application font, and the resulting width is applied to fixed-size dialogs
 * directly and to message boxes through their layout.
 */
#include "ui/dialog_title.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QScreen>
#include <QSpacerItem>

#include "ui/window_placement.h"

namespace trevik {
namespace {

// Window managers draw titles in a bold face of about the desktop's size.
QFont TitleFont() {
  QFont font = QApplication::font();
  font.setBold(true);
  return font;
}

}  // namespace

int TitleFitWidth(const QWidget& window, int content_width) {
  const QFontMetrics metrics(TitleFont());
  const QScreen* screen = window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
  // A screen with 1920 available pixels gives a limit of 1728; 1000 serves when there is no
  // screen.
  const int limit = screen != nullptr ? screen->availableGeometry().width() * 9 / 10 : 1000;
  return WidthForTitle(content_width, metrics.horizontalAdvance(window.windowTitle()), metrics.height(),
                       limit);
}

int FitFixedDialogToTitle(QWidget& dialog) {
  const int width = dialog.width();
  const int fitted = TitleFitWidth(dialog, width);
  if (fitted <= width) return 0;
  const int shift = (fitted - width) / 2;
  for (QWidget* child : dialog.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    // Children that are windows have screen positions of their own and stay put.
    if (!child->isWindow()) child->move(child->pos() + QPoint(shift, 0));
  }
  dialog.setFixedSize(fitted, dialog.height());
  return shift;
}

void KeepTitleWhole(QMessageBox& box) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (grid == nullptr) return;
  const QMargins margins = grid->contentsMargins();
  const int needed = TitleFitWidth(box, 0) - margins.left() - margins.right();
  if (needed <= 0) return;
  // A message box sizes itself from its layout, so a spacer of no height in a new bottom row
  // forces the width.
  grid->addItem(new QSpacerItem(needed, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                grid->columnCount());
}

}  // namespace trevik
