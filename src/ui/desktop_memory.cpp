/*
 * Keeps the recent data sets and window geometries as keys of one INI file, each setter writing
 * its change out at once.
 */
#include "ui/desktop_memory.h"

#include <QStandardPaths>

namespace trevik {

DesktopMemory::DesktopMemory(const QString& file) : settings_(file, QSettings::IniFormat) {}

QString DesktopMemory::UserFile() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/trevik/trevik.conf";
}

QStringList DesktopMemory::RecentDataSets() const {
  // A missing key gives an empty list.
  return settings_.value("recent/dataSets").toStringList();
}

void DesktopMemory::SetRecentDataSets(const QStringList& paths) {
  settings_.setValue("recent/dataSets", paths);
  // QSettings may otherwise hold a change back for a while.
  settings_.sync();
}

QByteArray DesktopMemory::Geometry(const QString& window) const {
  return settings_.value("windows/" + window).toByteArray();
}

void DesktopMemory::SetGeometry(const QString& window, const QByteArray& geometry) {
  settings_.setValue("windows/" + window, geometry);
  settings_.sync();
}

}  // namespace trevik
