#include "app/SettingsLocation.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace karvo {

bool directoryWritable(const QString& dir) {
    QTemporaryFile probe(QDir(dir).filePath("settings.ini.probe-XXXXXX"));
    return probe.open();
}

SettingsLocation locateSettings(const QString& programDir) {
    SettingsLocation location;
    const QString beside = programDir + "settings.ini";
    QFileInfo existing(beside);
    if (directoryWritable(programDir) && (!existing.exists() || existing.isWritable())) {
        location.path = location.readPath = beside;
        return location;
    }
    location.perUser = true;
    QString configDir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    location.path = QDir(configDir).filePath("settings.ini");
    // Until the user's own file exists, a file shipped beside the program
    // gives the first start its settings.
    location.readPath = QFileInfo::exists(location.path) || !existing.exists() ? location.path : beside;
    return location;
}

}  // namespace karvo
