#include "ui/message_boxes.h"

#include <QApplication>
#include <QMessageBox>

#include "ui/dialog_title.h"

namespace trevik {

BoxAnswer QtMessageBoxes::Show(QWidget* owner, MessageIcon icon, const QString& caption, const QString& text,
                               BoxButtons buttons) {
  // A box without an owner would open behind the window the user works in.
  if (owner == nullptr) owner = QApplication::activeWindow();
  QMessageBox box(owner);
  // A close box and nothing else: a message is neither minimised nor maximised.
  box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  box.setWindowTitle(caption);
  box.setTextFormat(Qt::PlainText);  // texts carry file names and values
  box.setText(text);
  switch (icon) {
    case MessageIcon::Error:
      box.setIcon(QMessageBox::Critical);
      break;
    case MessageIcon::Warning:
      box.setIcon(QMessageBox::Warning);
      break;
    case MessageIcon::Information:
      box.setIcon(QMessageBox::Information);
      break;
  }
  if (buttons == BoxButtons::RetryCancel) {
    box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Retry);
  } else if (buttons == BoxButtons::YesNo) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
  } else {
    box.setStandardButtons(QMessageBox::Ok);
  }
  KeepTitleWhole(box);
  int pressed = box.exec();
  if (pressed == QMessageBox::Retry) return BoxAnswer::Retry;
  if (pressed == QMessageBox::Cancel) return BoxAnswer::Cancel;
  if (pressed == QMessageBox::Yes) return BoxAnswer::Yes;
  if (pressed == QMessageBox::No) return BoxAnswer::No;
  return BoxAnswer::Ok;
}

}  // namespace trevik
