#include "app/DialogFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "app/Installation.h"
#include "core/SettingsLocation.h"

namespace karvo {

namespace {

bool isFolderBesideProgram(const QString& folder, const QString& programDir, const char* name) {
    return QDir::cleanPath(folder) == QDir::cleanPath(programDir + name);
}

bool isDefaultSaveFolder(const QString& folder, const QString& programDir) {
    return isFolderBesideProgram(folder, programDir, "results") ||
           isFolderBesideProgram(folder, programDir, "plots");
}

}  // namespace

QString dialogStartFolder(const QString& folder, const QString& programDir) {
    if (QFileInfo(folder).isDir()) return folder;
    const QString installed = installedDataDir(programDir);
    // Installed, the data folder beside the program is the shared one with
    // the example series.
    if (!installed.isEmpty() && isFolderBesideProgram(folder, programDir, "data") &&
        QFileInfo(installed + "data").isDir())
        return installed + "data";
    // An installed program's folder is no place for the user's files, even
    // for a user (root) who could write there.
    if (isDefaultSaveFolder(folder, programDir) && installed.isEmpty() &&
        directoryWritable(QFile::encodeName(programDir).toStdString()) && QDir().mkpath(folder))
        return folder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

}  // namespace karvo
