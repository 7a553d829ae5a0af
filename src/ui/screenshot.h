// How the screenshot programs save a window: as the screen shows it, with
// the frame and title a window manager draws, when one runs
// (TREVIK_SCREENSHOT_SCREEN set); otherwise as the window draws itself,
// with `over` (a dialog or menu) painted on top where it stands.
#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace trevik {

inline void SettleFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

inline bool SaveWindowShot(QWidget& window, const QString& path, QWidget* over = nullptr) {
  SettleFor(300);  // painted, and framed by the manager
  bool saved = false;
  if (!qEnvironmentVariableIsEmpty("TREVIK_SCREENSHOT_SCREEN") && window.screen() != nullptr) {
    QRect area = window.frameGeometry();
    if (over != nullptr) area = area.united(over->frameGeometry());
    area.adjust(-6, -6, 6, 6);
    area = area.intersected(window.screen()->geometry());
    saved = window.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).save(path);
  } else {
    QImage shot = window.grab().toImage();
    if (over != nullptr) {
      QPainter painter(&shot);
      painter.drawPixmap(over->mapToGlobal(QPoint(0, 0)) - window.mapToGlobal(QPoint(0, 0)), over->grab());
    }
    saved = shot.save(path);
  }
  std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
  return saved;
}

}  // namespace trevik
