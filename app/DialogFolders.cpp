#include "app/DialogFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "app/Installation.h"
#include "core/SettingsLocation.h"

namespace karvo {

namespace {

bool isDefaultFolder(const QString& folder, const QString& programDir) {
    const QString clean = QDir::cleanPath(folder);
    for (const char* name : {"results", "plots"})
        if (clean == QDir::cleanPath(programDir + name)) return true;
    return false;
}

}  // namespace

QString dialogStartFolder(const QString& folder, const QString& programDir) {
    if (QFileInfo(folder).isDir()) return folder;
    // An installed program's folder is no place for the user's files, even
    // for a user (root) who could write there.
    if (isDefaultFolder(folder, programDir) && installedDataDir(programDir).isEmpty() &&
        directoryWritable(QFile::encodeName(programDir).toStdString()) && QDir().mkpath(folder))
        return folder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

}  // namespace karvo
