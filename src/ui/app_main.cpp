// The desktop program: one main window, run until it closes. An argument
// names a data set to open (its .data or .names file).
#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <clocale>

#include "model/release.h"
#include "platform/memory.h"
#include "ui/desktop_memory.h"
#include "ui/main_window.h"
#include "ui/message_boxes.h"

int main(int argc, char** argv) {
  trevik::GiveLargeBlocksBack();
  QApplication app(argc, argv);
  QApplication::setApplicationName("trevik");
  QApplication::setApplicationVersion(trevik::Release);
  // Qt takes the desktop's locale; reports, settings and data files are
  // read and written with '.' decimals whatever it is.
  std::setlocale(LC_NUMERIC, "C");
  QCommandLineParser parser;
  parser.setApplicationDescription("Builds decision trees and rulesets from data sets, and applies them.");
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument("file", "A data set's .data or .names file to open.", "[file]");
  parser.process(app);

  QIcon icon;
  for (int size : {16, 32, 48, 64, 128, 256}) icon.addFile(QString(":/icons/trevik-%1.png").arg(size));
  QApplication::setWindowIcon(icon);
  app.setQuitOnLastWindowClosed(false);  // the main window alone ends the program

  trevik::QtMessageBoxes boxes;
  trevik::DesktopMemory memory(trevik::DesktopMemory::UserFile());
  trevik::MainWindow window(boxes);
  QObject::connect(&window, &trevik::MainWindow::Closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
  window.SetMemory(&memory);
  window.StartUp(parser.positionalArguments());
  return app.exec();
}
