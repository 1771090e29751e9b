#include "app/SettingsLocation.h"

#include <QFile>
#include <QStandardPaths>

#include "app/Installation.h"

namespace karvo {

SettingsLocation locateSettings(const QString& programDir) {
    const QString configDir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    // An installed program never writes beside itself, not even for a user
    // (root) who could.
    if (!installedDataDir(programDir).isEmpty()) {
        const std::string perUser = QFile::encodeName(configDir + "/settings.ini").toStdString();
        return {perUser, perUser, true};
    }
    return locateSettings(QFile::encodeName(programDir).toStdString(),
                          QFile::encodeName(configDir).toStdString());
}

}  // namespace karvo
