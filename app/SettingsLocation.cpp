#include "app/SettingsLocation.h"

#include <QFile>
#include <QStandardPaths>

namespace karvo {

SettingsLocation locateSettings(const QString& programDir) {
    const QString configDir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return locateSettings(QFile::encodeName(programDir).toStdString(),
                          QFile::encodeName(configDir).toStdString());
}

}  // namespace karvo
