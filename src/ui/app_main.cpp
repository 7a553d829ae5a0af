// The desktop program: one main window, run until it closes.
#include <QApplication>
#include <QIcon>
#include <clocale>

#include "platform/memory.h"
#include "ui/main_window.h"
#include "ui/message_boxes.h"

int main(int argc, char** argv) {
  trevik::GiveLargeBlocksBack();
  QApplication app(argc, argv);
  // Qt takes the desktop's locale; reports, settings and data files are
  // read and written with '.' decimals whatever it is.
  std::setlocale(LC_NUMERIC, "C");
  QIcon icon;
  for (int size : {16, 32, 48, 64, 128, 256}) icon.addFile(QString(":/icons/trevik-%1.png").arg(size));
  QApplication::setWindowIcon(icon);
  app.setQuitOnLastWindowClosed(false);  // the main window alone ends the program

  trevik::QtMessageBoxes boxes;
  trevik::MainWindow window(boxes);
  QObject::connect(&window, &trevik::MainWindow::Closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
  window.show();
  return app.exec();
}
