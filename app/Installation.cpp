/*
 * Finds the data folder and the manual by testing the disk on each call, with nothing cached.
 */
#include "app/Installation.h"

#include <QDir>
#include <QFileInfo>

#ifndef KARVO_DATA_FROM_BIN
#define KARVO_DATA_FROM_BIN "../share/karvo"
#endif

namespace karvo {

QString installedDataDir(const QString& programDir) {
    // cleanPath resolves the ".." and drops a trailing slash, so the next line adds one:
    // "/opt/bin/" gives "/opt/share/karvo/".
    const QString dir = QDir::cleanPath(programDir + KARVO_DATA_FROM_BIN);
    return QFileInfo(dir).isDir() ? dir + '/' : QString();
}

QString manualPath(const QString& programDir) {
    const QString beside = programDir + "manual.pdf";
    if (QFileInfo::exists(beside)) return beside;
    const QString shared = installedDataDir(programDir);
    if (!shared.isEmpty() && QFileInfo::exists(shared + "manual.pdf")) return shared + "manual.pdf";
    return beside;
}

}  // namespace karvo
