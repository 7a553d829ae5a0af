// What the desktop program remembers from one start to the next, in one
// settings file of its own: the recent data sets and where its windows
// were. Tests give it a scratch file.
#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QStringList>

namespace trevik {

class DesktopMemory {
 public:
  // Keeps its settings in the INI file `file`.
  explicit DesktopMemory(const QString& file);
  // The user's file: trevik.conf in the desktop's configuration folder
  // (~/.config/trevik/ unless XDG_CONFIG_HOME says otherwise).
  static QString UserFile();

  // Files of the data sets located last (newest first).
  QStringList RecentDataSets() const;
  void SetRecentDataSets(const QStringList& paths);
  // A window's saved geometry (QWidget::saveGeometry), empty when none.
  QByteArray Geometry(const QString& window) const;
  void SetGeometry(const QString& window, const QByteArray& geometry);
  // Writes what has changed to the file.
  void Sync() { settings_.sync(); }

 private:
  QSettings settings_;
};

}  // namespace trevik
