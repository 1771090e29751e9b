#include "app/DialogFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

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
    if (isDefaultFolder(folder, programDir) &&
        directoryWritable(QFile::encodeName(programDir).toStdString()) && QDir().mkpath(folder))
        return folder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

}  // namespace karvo
