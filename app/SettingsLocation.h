#pragma once
// Where settings.ini lives: beside the program, or, when the program's
// directory cannot be written (an installed program), in the per-user
// configuration directory.

#include <QString>

namespace karvo {

struct SettingsLocation {
    QString path;          // the file read at start and written at close
    QString readPath;      // the file read at start (the shipped one until the user's exists)
    bool perUser = false;  // path is in the per-user configuration directory
};

/// `programDir` ends with a separator.
SettingsLocation locateSettings(const QString& programDir);

/// True when a file can be created in `dir` (tried, not guessed from modes).
bool directoryWritable(const QString& dir);

}  // namespace karvo
